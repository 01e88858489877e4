#include "vcl/IniFile.h"

#include <exception>
#include <utility>
#include <vector>

#include "platform/ProfileFile.h"

namespace vcl {

struct TIniFile::TReading {
    platform::TProfileSnapshot Snapshot;
};

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

TIniFile::~TIniFile() = default;

const std::string& TIniFile::FileName() const { return fileName_; }

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    // Reading cannot fail: a file too big for the memory left reads as missing.
    try {
        std::string value(def);
        if (reading_)
            reading_->Snapshot.Find(section, key, value);
        else
            platform::ReadProfileString(section, key, fileName_, value);
        return value;
    } catch (const std::exception&) {
        return std::string(def);
    }
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    return StrToIntDef(ReadString(section, key, ""), def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    // The default travels as 1 or 0. A word such as "true" is no number and so gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::BeginRead()
{
    // A file too big for the memory left is read value by value, and each
    // read of it gives the default.
    try {
        reading_ = std::make_unique<TReading>(TReading{platform::TProfileSnapshot(fileName_)});
    } catch (const std::exception&) {
        reading_.reset();
    }
}

void TIniFile::EndRead() { reading_.reset(); }

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (!platform::WriteProfileString(section, key, value, fileName_))
        throw EIniFileException("Unable to write to " + fileName_);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteIntegers(std::string_view section,
                             std::initializer_list<std::pair<std::string_view, std::int32_t>> values)
{
    std::vector<std::string> texts;
    std::vector<platform::TProfileEntry> entries;
    texts.reserve(values.size());
    for (const auto& [key, value] : values)
        texts.push_back(std::to_string(value));
    for (std::size_t i = 0; i < values.size(); ++i)
        entries.push_back({values.begin()[i].first, texts[i]});
    if (!platform::WriteProfileStrings(section, entries, fileName_))
        throw EIniFileException("Unable to write to " + fileName_);
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t def)
{
    std::string normalised;
    // Only the very start of the text is looked at, so "-0x10" and " 0x10" stop at the 'x' and
    // give def. normalised is declared outside this block because text goes on viewing it.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        normalised = "$";
        normalised.append(text.substr(2));
        text = normalised;
    }

    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const bool hex = pos < text.size() && text[pos] == '$';
    if (hex)
        ++pos;
    if (pos == text.size())
        return def;

    // The decimal limit is one above the largest positive number, to let "-2147483648" through.
    const std::uint64_t base = hex ? 16 : 10;
    // Past this the number is out of range whatever its sign.
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : 0x80000000u;
    std::uint64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return def;
        magnitude = magnitude * base + digit;
        // Testing after each digit keeps magnitude below 2^36, so the 64-bit product cannot
        // overflow however long the text is.
        if (magnitude > limit)
            return def;
    }

    if (hex) {
        // Negation is done unsigned, where it wraps: 0 - 0x10 is 0xFFFFFFF0, which reads as -16.
        const auto pattern = static_cast<std::uint32_t>(magnitude);
        return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
    }
    // Catches 2147483648 without a minus, which the limit above admits.
    if (!negative && magnitude > 0x7FFFFFFFu)
        return def;
    // Widened first, since 2147483648 has to be held before it is negated.
    const auto number = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -number : number);
}

} // namespace vcl
