#pragma once

#include <ostream>

#include "frame/BoundedText.h"

// Lets failed expectations show bounded texts as quoted text.
template <std::size_t N>
void PrintTo(const TBoundedText<N>& text, std::ostream* out)
{
    *out << '"' << text.View() << '"';
}
