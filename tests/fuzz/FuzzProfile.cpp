// The private profile reader and writer on any file and any names and value.
//
// Reading never crashes. A write that succeeds keeps and makes what
// ProfileExpectations.h says. A write that fails leaves the file as it was.
// No temporary file is ever left behind.
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "FuzzRun.h"
#include "ProfileExpectations.h"
#include "platform/ProfileFile.h"
#include "support/Files.h"

namespace {

constexpr const char* kTarget = "fuzz_profile";
namespace fs = std::filesystem;
using namespace fuzz;
using zemtar_test::ReadBytes;
using zemtar_test::WriteBytes;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const sections[] = {"Zemtar", "zemtar", " Zemtar ", "Other", ""};
    static const char* const keys[] = {"Left", "Top", "ShowHints", "TextMarks", "left", " Top\t", ""};
    static const char* const values[] = {"1", "-1", "0x20", "", "  7  ", "abc"};

    fuzz::TInput in(data, size);
    const std::string section = Name(in, sections, 5);
    const std::string key = Name(in, keys, 7);
    const std::string value = in.Bool() ? std::string(values[in.InRange(0, 5)]) : in.Text(400);
    const std::string before = in.Rest();

    const std::string file = fuzz::RunDirectory(kTarget) + "/ZEMTAR.INI";
    WriteBytes(file, before);

    // Reads of other names see the same before and after a write of this one.
    std::string readBefore[4];
    bool foundBefore[4];
    for (int i = 0; i < 4; ++i)
        foundBefore[i] = platform::ReadProfileString("Zemtar", keys[i], file, readBefore[i]);

    const bool written = platform::WriteProfileString(section, key, value, file);
    const std::string after = ReadBytes(file);
    if (!written) {
        FUZZ_CHECK(kTarget, after == before, "a failed write changed the file");
    } else {
        std::string back = "untouched";
        FUZZ_CHECK(kTarget, platform::ReadProfileString(section, key, file, back),
                   "written " + Escaped(section) + " " + Escaped(key) + " not found in " + Escaped(after));
        const std::string_view expected = AsRead(value);
        FUZZ_CHECK(kTarget, back == expected,
                   Escaped(key) + "=" + Escaped(value) + " read back as " + Escaped(back) + " from " + Escaped(after));
        CheckOtherLinesSurvive(kTarget, before, after);
        for (int i = 0; i < 4; ++i) {
            const bool same = SameIniName(section, "zemtar") && SameIniName(key, keys[i]);
            if (same)
                continue;
            std::string now;
            const bool found = platform::ReadProfileString("Zemtar", keys[i], file, now);
            FUZZ_CHECK(kTarget, found == foundBefore[i] && (!found || now == readBefore[i]),
                       std::string("key ") + keys[i] + " changed: " + Escaped(before) + " became " + Escaped(after));
        }
    }
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(fuzz::RunDirectory(kTarget))) {
        (void)entry;
        ++entries;
    }
    FUZZ_CHECK(kTarget, entries == 1, "a temporary file was left behind");
    return 0;
}
