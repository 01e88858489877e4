#pragma once

#include <string_view>

#include "frame/BoundedText.h"

// The one way numbers are read from texts and written into them. Decimal
// separators are always a point, whatever the locale, and nothing here
// allocates.

// Reads the whole text as a number: leading blanks, an optional sign, digits
// with an optional point, an optional exponent, and nothing after. Anything
// else, and a value too large for a double, reads as 0; a value too small
// for a double reads as 0 too.
double ParseNumber(std::string_view text);

// Fixed-point text of the value: its magnitude first taken to 18 significant
// digits, then rounded to the given decimals with halves away from zero.
// Magnitudes of 1e36 and more are written in scientific form. The text is
// padded with blanks in front up to the width, never cut to it, and cut to
// maxLength last.
TShortString FormatNumber(double value, int width, int decimals, int maxLength);

TShortString TrimLeading(std::string_view text);
TShortString LeftChars(std::string_view text, int n);

// The value with two decimals and no blanks, in at most 7 characters.
TMeasureText FormatMeasure(double value);

// Normalises a measurement text from the host: its number, if it has one
// that is positive or starts with "0", is rewritten by FormatMeasure; words,
// negative numbers and texts that are no number are kept as they came, cut
// before a double quote or blank. Reads at most 255 bytes of the host's
// text, which need not be terminated within them. A null pointer reads as
// an empty text.
TMeasureText CleanMeasure(const char* hostText);

// The text that stands in for a size whose rule is Auto, from the current
// unit's smallest size and decimals.
TShortString DefaultSizeText();
