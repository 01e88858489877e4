#pragma once
// Texts of profile files and what reading and writing them gives, run both in
// memory and through files.
#include <optional>
#include <ostream>
#include <string>

namespace platform_test {

struct ReadCase {
    const char* Name;
    std::string Contents;
    const char* Section;
    const char* Key;
    std::optional<std::string> Expected;
};

inline void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

inline const ReadCase ReadCases[] = {
    {"CaseOfNamesIgnored", "[ZeMtAr]\nLEFT=5\n", "zemtar", "left", "5"},
    {"CaseOfValueKept", "[Zemtar]\nLeft=AbC\n", "Zemtar", "Left", "AbC"},
    {"BlanksAroundNamesAndValue", "  [ Zemtar ]  \n \tLeft \t=  5 7 \t\n", "Zemtar", "Left", "5 7"},
    {"BlanksAroundQueryNames", "[Zemtar]\nLeft=5\n", " Zemtar ", " Left ", "5"},
    {"CrLfLines", "[Zemtar]\r\nLeft=5\r\nTop=6\r\n", "Zemtar", "Left", "5"},
    {"LoneCrLines", "[Other]\rLeft=1\r[Zemtar]\rLeft=5\rTop=6", "Zemtar", "Left", "5"},
    {"MixedLineEnds", "[Zemtar]\rLeft=5\r\n\nTop=6\n", "Zemtar", "Top", "6"},
    {"UnterminatedLastLine", "[Zemtar]\nLeft=5", "Zemtar", "Left", "5"},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[Zemtar]\nLeft=5\n", "Zemtar", "Left", "5"},
    {"EmptyValue", "[Zemtar]\nLeft=\n", "Zemtar", "Left", ""},
    {"EqualsInsideValue", "[Zemtar]\nLeft=a=b\n", "Zemtar", "Left", "a=b"},
    {"NonAsciiBytesKept", "[Zemtar]\nName=\xE4\xF6\n", "Zemtar", "Name", "\xE4\xF6"},
    {"FirstDuplicateKeyWins", "[Zemtar]\nLeft=1\nleft=2\n", "Zemtar", "Left", "1"},
    {"FirstDuplicateSectionWins", "[Zemtar]\nLeft=1\n[zemtar]\nLeft=2\nTop=3\n", "Zemtar", "Left", "1"},
    {"LaterDuplicateSectionIgnored", "[Zemtar]\nLeft=1\n[zemtar]\nTop=3\n", "Zemtar", "Top", std::nullopt},
    {"KeysBeforeAnySectionBelongToNone", "Left=1\n[Zemtar]\nTop=2\n", "Zemtar", "Left", std::nullopt},
    {"KeyOfAnotherSection", "[Zemtar]\nTop=2\n[Other]\nLeft=1\n", "Zemtar", "Left", std::nullopt},
    {"MissingSection", "[Other]\nLeft=1\n", "Zemtar", "Left", std::nullopt},
    {"KeyIsNotAPrefix", "[Zemtar]\nLeftX=1\nLef=2\n", "Zemtar", "Left", std::nullopt},
    {"SectionIsNotAPrefix", "[ZemtarX]\nLeft=1\n", "Zemtar", "Left", std::nullopt},
    {"CommentLineIsNoKey", "[Zemtar]\n;Left=1\n", "Zemtar", "Left", std::nullopt},
    {"LineWithoutEqualsIsNoKey", "[Zemtar]\nLeft\n", "Zemtar", "Left", std::nullopt},
    {"EmptyFile", "", "Zemtar", "Left", std::nullopt},
};

// Every case writes Top=7 into [Zemtar].
struct WriteCase {
    const char* Name;
    std::string Before;
    std::string After;
};

inline void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.Name; }

inline const WriteCase WriteCases[] = {
    {"RewritesTheValueInPlace",
     "\xEF\xBB\xBF; note\r\nTop=0\r\n[Other]\rTop=1\r[zemtar]\r\n  top = 5  \r\nLeft=2\n[Zemtar]\nTop=9",
     "\xEF\xBB\xBF; note\r\nTop=0\r\n[Other]\rTop=1\r[zemtar]\r\n  top = 7\r\nLeft=2\n[Zemtar]\nTop=9"},
    {"RewritesAnEmptyValue", "[Zemtar]\nTop=\nLeft=1\n", "[Zemtar]\nTop=7\nLeft=1\n"},
    {"RewritesOnlyTheFirstDuplicate", "[Zemtar]\nTop=1\nTop=1\n", "[Zemtar]\nTop=7\nTop=1\n"},
    {"AppendsKeyBehindLastFilledLineOfSection", "[Zemtar]\r\nLeft=1\r\n\r\n[Other]\r\nx=1\r\n",
     "[Zemtar]\r\nLeft=1\r\nTop=7\r\n\r\n[Other]\r\nx=1\r\n"},
    {"AppendsKeyToFirstOfDuplicateSections", "[Zemtar]\nLeft=1\n[Zemtar]\nTop=1\n",
     "[Zemtar]\nLeft=1\nTop=7\n[Zemtar]\nTop=1\n"},
    {"AppendsKeyBehindUnterminatedLastLine", "[Zemtar]\r\nLeft=1", "[Zemtar]\r\nLeft=1\r\nTop=7\r\n"},
    {"AppendsKeyToEmptySection", "[Zemtar]\n[Other]\n", "[Zemtar]\nTop=7\n[Other]\n"},
    {"AppendsSectionAtEnd", "[Other]\nx=1\n\n", "[Other]\nx=1\n\n[Zemtar]\nTop=7\n"},
    {"AppendsSectionBehindUnterminatedLastLine", "[Other]\rx=1", "[Other]\rx=1\r[Zemtar]\rTop=7\r"},
    // Found by fuzzing: the file's lone CR line end, put in front of the LF of
    // the blank line that follows, made one CR LF of them and lost that line.
    {"InsertedKeyKeepsTheBlankLineAfterIt", "\r[Zemtar]\nLeft=1\n\n[Other]\n",
     "\r[Zemtar]\nLeft=1\nTop=7\r\n\n[Other]\n"},
    {"KeysBeforeAnySectionAreNotRewritten", "Top=1\n", "Top=1\n[Zemtar]\nTop=7\n"},
    {"FillsAnEmptyFile", "", "[Zemtar]\nTop=7\n"},
    {"KeepsAByteOrderMarkAlone", "\xEF\xBB\xBF", "\xEF\xBB\xBF[Zemtar]\nTop=7\n"},
};

} // namespace platform_test
