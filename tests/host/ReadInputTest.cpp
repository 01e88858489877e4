// A malformed document or script stops the host before the library loads,
// with the file, the line, the setting or command and what is wrong.
#include <string>

#include <gtest/gtest.h>

#include "Document.h"
#include "ScriptText.h"

namespace {

using namespace std::string_literals;

struct TDocumentCase {
    const char* Name;
    std::string Text;
    std::string Error; // empty: read
    int Frames = 0;
};

void PrintTo(const TDocumentCase& c, std::ostream* os) { *os << c.Name; }

class DocumentRead : public ::testing::TestWithParam<TDocumentCase> {};

TEST_P(DocumentRead, NamesTheLineAndWhatIsWrong)
{
    const TDocumentCase& c = GetParam();
    THostDocument doc;
    std::string error;
    const bool read = ParseDocument(c.Text, "doc.frames", doc, error);
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(read, c.Error.empty());
    if (read) {
        EXPECT_EQ(static_cast<int>(doc.Frames.size()), c.Frames);
    }
}

const TDocumentCase DocumentCases[] = {
    {"LfLines", "unit 1\nframe \"A\"\n  wrap 1\n", "", 1},
    {"CrLfLines", "unit 1\r\nframe \"A\"\r\n  wrap 1\r\n", "", 1},
    // Two lines, not one "unit" with three values.
    {"LoneCrLines", "unit 1\rframe \"A\"\r  wrap 1\r", "", 1},
    {"LoneCrCountsALine", "unit 1\rframe \"A\"\r  wrap x\n",
     "doc.frames:3: \"wrap\" takes a whole number from -32768 to 32767"},
    {"UnitOutOfRange", "unit 65535\n", "doc.frames:1: \"unit\" takes a whole number from -32768 to 32767"},
    {"UnitNotANumber", "unit cm\n", "doc.frames:1: \"unit\" takes a whole number from -32768 to 32767"},
    {"UnitAtTheEdge", "unit -32768\n", "", 0},
    {"NulInAValue", "unit 1\nframe \"A\0B\"\n"s, "doc.frames:2: \"frame\" holds a NUL byte at column 9"},
    {"NulAlone", "unit 1\n\0\nframe \"A\"\n"s, "doc.frames:2: a NUL byte at column 1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DocumentRead, ::testing::ValuesIn(DocumentCases),
                         [](const auto& info) { return info.param.Name; });

TEST(ScriptText, ANulByteIsNamedWithItsLineAndCommand)
{
    EXPECT_EQ(ScriptTextError("click BtnApply\r\nkey Esc\n", "s.script"), "");
    EXPECT_EQ(ScriptTextError("click BtnApply\n  key \0Esc\n"s, "s.script"),
              "s.script:2: \"key\" holds a NUL byte at column 7");
    EXPECT_EQ(ScriptTextError("click BtnApply\rkey Esc\r\0"s, "s.script"), "s.script:3: a NUL byte at column 1");
}

} // namespace
