// The automation script parser on any text: no crash, and either the script
// is well-formed or the error names the script and a line that exists.
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "automation/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string error = automation::TScript::Check(text, "fuzz");
    if (error.empty())
        return 0;
    FUZZ_CHECK("fuzz_script", error.starts_with("fuzz:"), error);
    const std::size_t colon = error.find(':', 5);
    FUZZ_CHECK("fuzz_script", colon != std::string::npos && colon > 5, error);
    const long line = std::stol(error.substr(5, colon - 5));
    // A line ends at LF, CR LF or a lone CR.
    long lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    FUZZ_CHECK("fuzz_script", line >= 1 && line <= lines, error);
    return 0;
}
