#pragma once
// The settings-file object. It holds the file name and, between BeginRead
// and EndRead, one reading of the file: every other read and every write
// goes straight to the file through the platform's private profile
// functions, so changes made by others are seen at the next read.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "vcl/Exception.h"

namespace vcl {

// Raised when a settings file cannot be written.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    ~TIniFile();

    const std::string& FileName() const;

    // Each read gives def when the file, the section or the key is missing.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Also gives def when the value is not a whole number (see StrToIntDef).
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    // True for any number other than 0.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Until EndRead every read comes from one reading of the file, made now:
    // a file that another program keeps locked costs one wait, not one per
    // value, and the values read belong together.
    void BeginRead();
    void EndRead();

    // Each write throws EIniFileException when the file cannot be written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    // Every value as one change of the file, which no other writer's change
    // comes between.
    void WriteIntegers(std::string_view section,
                       std::initializer_list<std::pair<std::string_view, std::int32_t>> values);

private:
    struct TReading;
    std::string fileName_;
    std::unique_ptr<TReading> reading_;
};

// The value of text as a signed 32-bit number, or def when it is none.
//
// A leading "0x" (either case) stands for "$". Leading spaces are skipped and
// one "+" or "-" is allowed; then come decimal digits, or hexadecimal digits
// (either case) behind "$". Anything else, including trailing blanks, gives
// def. A decimal number must lie in the signed 32-bit range; a hexadecimal one
// must fit in 32 bits and is taken as a bit pattern, so "$FFFFFFFF" is -1. A
// sign before "$" negates that pattern: "-$10" is -16 and "-$FFFFFFFF" is 1.
// "$", "+" and "-" without digits give def.
std::int32_t StrToIntDef(std::string_view text, std::int32_t def);

} // namespace vcl
