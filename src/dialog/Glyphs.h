#pragma once
// The small pictures of the frame dialog, drawn in source.
#include "vcl/Graphics.h"

namespace glyphs {

vcl::TBitmap Arrow(); // 9 x 9: a small black triangle pointing right
vcl::TBitmap Frame(); // 36 x 14: a frame outline with eight sizing handles, then its greyed form
vcl::TBitmap Tick(); // 16 x 14: a tick in a box
vcl::TBitmap Up(); // 11 x 7: a black triangle pointing up
vcl::TBitmap Down(); // 11 x 7: a black triangle pointing down
vcl::TBitmap Bin(); // 11 x 14: a waste bin
vcl::TBitmap Question(); // 13 x 12: a question mark
vcl::TBitmap Page(); // 12 x 14: a page of text
vcl::TBitmap SpinUp(); // 9 x 6: a small triangle pointing up
vcl::TBitmap SpinDown(); // 9 x 6: a small triangle pointing down
vcl::TBitmap DialogIcon(); // 32 x 32, 16 colours: the dialog's icon

} // namespace glyphs
