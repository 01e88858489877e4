#pragma once
// How one frame's settings come in from the host, how the dialog is run for
// it, and how the settings go back.
#include <cstdint>

// Stores the host's settings and loads the dialog's controls from them. Small
// numbers keep their low 8 bits; a null text reads as an empty one.
void FrameParamsIn(std::int16_t unitCode, std::int16_t wrap, std::int16_t widthRule, const char* width,
                   std::int16_t heightRule, const char* height, const char* horzPos, std::int16_t horzRel,
                   const char* horzGap, const char* vertPos, std::int16_t vertRel, const char* vertGap,
                   std::int16_t moveWithText, std::int16_t lockAnchor);

// Shows the dialog modally; 0 for the keep-editor flag first ends an edit
// left open, unconfirmed: its target keeps the text it had before the edit,
// or the one the host has passed since. Returns the dialog's result, or 0
// when there is no dialog.
std::int16_t RunFrameDialog(std::int16_t keepEditor);

// Writes the 14 texts into the host's buffers of 8 bytes each; a null buffer
// is skipped.
void FrameParamsOut(char* const buffers[14]);
