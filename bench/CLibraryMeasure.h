#pragma once
// What CleanMeasure does, done with the C library, for the baselines of the
// text benchmarks and of the exchange pair.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

// The same steps with the C library: bounded copy, trim, cut at the quote
// and the blank, strtod over the whole rest, "%.2f", first 7 characters.
inline void CleanMeasureWithCLibrary(const char* host, char* out)
{
    char text[256];
    std::size_t length = 0;
    while (length < 255 && host[length] != '\0') {
        text[length] = host[length];
        ++length;
    }
    text[length] = '\0';
    char* rest = text;
    while (*rest == ' ') {
        ++rest;
    }
    if (char* quote = std::strchr(rest, '"')) {
        *quote = '\0';
    }
    if (char* blank = std::strchr(rest, ' ')) {
        *blank = '\0';
    }
    char* end = nullptr;
    double number = std::strtod(rest, &end);
    if (end == rest || *end != '\0') {
        number = 0;
    }
    char formatted[320];
    if (number > 0 || rest[0] == '0') {
        std::snprintf(formatted, sizeof formatted, "%.2f", number);
        rest = formatted;
    }
    const std::size_t kept = std::strlen(rest) < 7 ? std::strlen(rest) : 7;
    std::memcpy(out, rest, kept);
    out[kept] = '\0';
}

} // namespace bench
