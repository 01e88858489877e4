/*
 * Checks texts of fixed capacity, TMeasureText with 7 characters and TShortString with 255, which
 * cut what does not fit instead of failing. Construction, assignment, appending and copying
 * between the two types all follow that rule and keep the text zero-terminated. Comparison works
 * on the text as stored, so a cut text differs from its longer source. The remaining cases cover
 * the edges: null pointers, unterminated input, sources inside the text itself, indexes past the
 * end and host buffers of any size.
 */
#include "frame/BoundedText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "TextPrinting.h"

// Texts made from characters leave the rest of their store unwritten at run
// time; they must still be usable as constants.
constexpr TMeasureText ConstantText("Paragraph");
// Evaluated by the compiler: of nine characters seven are kept, and index 7 holds the terminator.
static_assert(ConstantText == "Paragra" && ConstantText.Data()[7] == '\0');
constexpr TShortString ConstantCopy(ConstantText);
static_assert(ConstantCopy == std::string_view("Paragra"));

TEST(BoundedText, KeepsTheFirstCharactersOfALongerText)
{
    TMeasureText fromView(std::string_view("Paragraph"));
    TMeasureText fromPointer("Paragraph");
    EXPECT_EQ(fromView, "Paragra");
    EXPECT_EQ(fromPointer, "Paragra");
    EXPECT_EQ(fromView.Length(), 7u);
    // The cut text must stay zero-terminated for host buffers.
    EXPECT_EQ(std::strlen(fromView.Data()), 7u);

    TShortString longText(std::string(300, 'x'));
    EXPECT_EQ(longText.Length(), 255u);

    // A full text is overwritten by a shorter one, so strlen would reveal a terminator left at
    // index 7 instead of 2.
    TMeasureText shrunk("1234567");
    shrunk = "ab";
    EXPECT_EQ(shrunk, "ab");
    EXPECT_EQ(std::strlen(shrunk.Data()), 2u);
}

TEST(BoundedText, ReadsNoMoreOfAnUnterminatedTextThanItKeeps)
{
    // No zero follows these bytes; the sanitizers catch a read past them.
    const char raw[7] = {'1', '2', '3', '4', '5', '6', '7'};
    TMeasureText text(raw);
    EXPECT_EQ(text, "1234567");
    TMeasureText assigned;
    assigned = raw;
    EXPECT_EQ(assigned, "1234567");
}

TEST(BoundedText, NullPointerIsEmpty)
{
    TMeasureText text("abc");
    // The cast selects the assignment from a character pointer. The old "abc" must be gone, not
    // just hidden by the length.
    text = static_cast<const char*>(nullptr);
    EXPECT_TRUE(text.Empty());
    EXPECT_EQ(text.Data()[0], '\0');
}

TEST(BoundedText, AppendingCutsAtTheCapacity)
{
    TMeasureText text("= ");
    text += "3.81";
    EXPECT_EQ(text, "= 3.81");
    // Six characters are in use, so only the first of these two fits; the append after it finds
    // the text full and changes nothing.
    text += "cm";
    EXPECT_EQ(text, "= 3.81c");
    text += "more";
    EXPECT_EQ(text, "= 3.81c");
    EXPECT_EQ(std::strlen(text.Data()), 7u);

    TShortString doubled("abc");
    // Source and target share one store, so the append must not chase its own growing end.
    doubled += doubled;
    EXPECT_EQ(doubled, "abcabc");
}

TEST(BoundedText, AssigningPartOfItselfWorks)
{
    TShortString text("  1.50");
    // The view points into the store being written, two characters ahead of the target, so the
    // copy overlaps itself.
    text = text.View().substr(2);
    EXPECT_EQ(text, "1.50");
}

TEST(BoundedText, ComparesWithTextsOfAnyKind)
{
    const TMeasureText measure("1.50");
    const TShortString shortText("1.50");
    EXPECT_TRUE(measure == shortText);
    EXPECT_TRUE(shortText == measure);
    EXPECT_TRUE(measure == std::string_view("1.50"));
    EXPECT_TRUE(std::string_view("1.50") == measure);
    EXPECT_TRUE(measure == std::string("1.50"));
    EXPECT_FALSE(measure == "1.5");
    EXPECT_FALSE(measure == "1.500");
    // A literal longer than the capacity must not compare equal to its cut.
    EXPECT_FALSE(TMeasureText("Paragraph") == "Paragraph");
    EXPECT_TRUE(TMeasureText("Paragraph") == "Paragra");

    // Copies between capacities cut to the smaller one.
    TMeasureText cut = TShortString("Outside!");
    EXPECT_EQ(cut, "Outside");
    cut = TShortString("Left");
    EXPECT_EQ(cut, "Left");
    TShortString widened = cut;
    EXPECT_EQ(widened, "Left");
}

TEST(BoundedText, IndexBeyondTheLengthReadsZero)
{
    const TMeasureText text("ab");
    EXPECT_EQ(text[0], 'a');
    EXPECT_EQ(text[1], 'b');
    // Index 2 equals the length, while 100 lies far outside the capacity; both must give zero
    // without reading foreign memory.
    EXPECT_EQ(text[2], '\0');
    EXPECT_EQ(text[100], '\0');
}

TEST(BoundedText, CopyToWritesNoMoreThanTheBuffer)
{
    const TMeasureText text("1584.00");
    struct TCase {
        std::size_t Size;
        const char* Expected;
    };
    // The size includes the terminator: 7 leaves room for six characters, 8 is the first that
    // holds all seven, and 1 holds the terminator alone.
    const TCase cases[] = {{1, ""}, {2, "1"}, {7, "1584.0"}, {8, "1584.00"}, {12, "1584.00"}};
    for (const TCase& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        text.CopyTo(buffer, c.Size);
        EXPECT_STREQ(buffer, c.Expected) << "size " << c.Size;
        // Starts at the given size, not at the text's end, so the bytes between terminator and
        // size are left unchecked.
        for (std::size_t i = c.Size; i < sizeof buffer; ++i) {
            EXPECT_EQ(buffer[i], '#') << "size " << c.Size << ", byte " << i;
        }
    }

    char untouched = '#';
    // With size 0 not even a terminator may be written.
    text.CopyTo(&untouched, 0);
    EXPECT_EQ(untouched, '#');
    // Passes if it returns: a null buffer must be left alone even with a non-zero size.
    text.CopyTo(nullptr, 8);
}
