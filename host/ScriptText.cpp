#include "ScriptText.h"

#include "words/Words.h"

std::string ScriptTextError(std::string_view text, const std::string& name)
{
    int number = 0;
    for (const std::string_view line : words::Lines(text)) {
        ++number;
        if (const std::string why = words::NulByteIn(line); !why.empty())
            return name + ":" + std::to_string(number) + ": " + why;
    }
    return {};
}
