#pragma once
// The About box's pictures, drawn in source.
#include "vcl/Graphics.h"

namespace about {

vcl::TBitmap Emblem(); // 32 x 32, 16 colours: a framed block with sizing handles among lines of text
vcl::TBitmap CheckMark(); // 36 x 18: a green check mark, then its greyed form

} // namespace about
