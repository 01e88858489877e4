// The profile text editor in memory, on any text and one or two entries.
//
// Reading never crashes and never gives more than 255 characters. A refusal
// names the first entry that would not read back, each before it being one
// that would. An edit of one entry keeps and makes what
// ProfileExpectations.h says, and reads of other keys see the same before and
// after it; two entries are the first one's edit, then the second one's. An
// edit made again changes nothing, unless the value is empty or starts with a
// blank: the blanks after "=" are no part of the value read, and those the
// first edit leaves may go with the second.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "ProfileExpectations.h"
#include "platform/IniText.h"

namespace {

constexpr const char* kTarget = "fuzz_ini_text";
using namespace fuzz;

std::optional<std::string> Found(std::string_view text, std::string_view section, std::string_view key)
{
    std::string value = "untouched";
    if (platform::FindIniValue(text, section, key, value)) {
        FUZZ_CHECK(kTarget, value.size() <= platform::ProfileValueMax, "a value read too long");
        return value;
    }
    FUZZ_CHECK(kTarget, value == "untouched", "a read that found nothing changed the value");
    return std::nullopt;
}

std::string Edited(std::string_view text, std::string_view section, const platform::TProfileEntry& entry)
{
    std::string out;
    FUZZ_CHECK(kTarget, platform::SetIniValues(text, section, {&entry, 1}, out) == 0, "an entry accepted refused");
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const sections[] = {"Zemtar", "zemtar", " Zemtar ", "Other", ""};
    static const char* const keys[] = {"Left", "Top", "ShowHints", "TextMarks", "left", " Top\t", ""};
    static const char* const values[] = {"1", "-1", "0x20", "", "  7  ", "abc", "'7'", "\"7'"};

    TInput in(data, size);
    const std::string section = Name(in, sections, 5);
    std::string names[2], texts[2];
    const int count = in.Bool() ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        names[i] = Name(in, keys, 7);
        texts[i] = in.Bool() ? std::string(values[in.InRange(0, 7)]) : in.Text(400);
    }
    const platform::TProfileEntry entries[2] = {{names[0], texts[0]}, {names[1], texts[1]}};
    const std::span<const platform::TProfileEntry> given(entries, count);
    const std::string before = in.Rest();
    const std::string what =
        Escaped(section) + " " + Escaped(names[0]) + "=" + Escaped(texts[0]) + " in " + Escaped(before);

    std::optional<std::string> readBefore[4];
    for (int i = 0; i < 4; ++i)
        readBefore[i] = Found(before, "Zemtar", keys[i]);

    std::string after = "kept";
    const int refused = platform::SetIniValues(before, section, given, after);
    FUZZ_CHECK(kTarget, refused == platform::FirstRefusedIniEntry(section, given), what);
    if (refused != 0) {
        FUZZ_CHECK(kTarget, refused <= count && after == "kept", what);
        for (int i = 0; i < refused; ++i)
            FUZZ_CHECK(kTarget, platform::FirstRefusedIniEntry(section, {&entries[i], 1}) == (i + 1 == refused), what);
        return 0;
    }

    if (count == 2) {
        FUZZ_CHECK(kTarget, after == Edited(Edited(before, section, entries[0]), section, entries[1]), what);
        const std::optional<std::string> second = Found(after, section, names[1]);
        FUZZ_CHECK(kTarget, second && *second == AsRead(texts[1]), what + " then " + Escaped(names[1]));
        return 0;
    }

    const std::optional<std::string> back = Found(after, section, names[0]);
    FUZZ_CHECK(kTarget, back && *back == AsRead(texts[0]), what + " read back from " + Escaped(after));
    CheckOtherLinesSurvive(kTarget, before, after);
    for (int i = 0; i < 4; ++i)
        if (!(SameIniName(section, "zemtar") && SameIniName(names[0], keys[i])))
            FUZZ_CHECK(kTarget, Found(after, "Zemtar", keys[i]) == readBefore[i],
                       std::string("key ") + keys[i] + " changed: " + Escaped(before) + " became " + Escaped(after));
    if (!texts[0].empty() && !IsBlank(texts[0].front()))
        FUZZ_CHECK(kTarget, Edited(after, section, entries[0]) == after, "made again: " + what);
    return 0;
}
