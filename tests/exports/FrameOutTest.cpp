// How ODZEMTARPARAMSOUT hands the settings back into the host's buffers.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"

namespace {

using namespace exports_test;

// Seven characters and the terminating zero fit into a buffer, so "Paragraph" is cut to "Paragra"
// and "-1.23456" to "-1.2345". The second round, into freshly filled buffers, shows that handing
// the settings back does not alter them.
TEST_F(Exports, WritesAtMostEightBytesIntoEachBuffer)
{
    OpenForms();
    const std::string longWord(300, 'x');
    lib.In(Frame{.widthRule = 1,
                 .width = "1234567",
                 .heightRule = 1,
                 .height = "7654321",
                 .horzPos = "Paragraph",
                 .horzGap = longWord.c_str(),
                 .vertPos = "-1.23456",
                 .vertGap = "Outside!"});
    const TTexts expected = {"0",       "1",       "1234567", "1",       "7654321", "Paragra", "0",
                             "xxxxxxx", "-1.2345", "0",       "Outside", "0",       "0",       "0"};
    constexpr std::size_t kRoom = 32;
    // Not zero, so that even a stray terminator written past the eighth byte is noticed. The spare
    // room of each row, bytes 9 to 32, catches the overrun before it reaches the next buffer.
    constexpr char kSentinel = '\xA5';
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        char b[ZEMTAR_OUT_BUFFERS][kRoom];
        std::memset(b, kSentinel, sizeof b);
        lib.ParamsOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
        for (int i = 0; i < ZEMTAR_OUT_BUFFERS; ++i) {
            SCOPED_TRACE("buffer " + std::to_string(i + 1));
            // strnlen stops after 8 bytes; with no zero among them it returns 8, and the assertion
            // below ends the test.
            const std::size_t length = strnlen(b[i], ZEMTAR_OUT_BUFFER_SIZE);
            ASSERT_LT(length, std::size_t{ZEMTAR_OUT_BUFFER_SIZE}) << "not terminated within 8 bytes";
            EXPECT_EQ(std::string(b[i], length), expected[i]);
            for (std::size_t k = ZEMTAR_OUT_BUFFER_SIZE; k < kRoom; ++k)
                ASSERT_EQ(b[i][k], kSentinel) << "byte " << k + 1 << " written";
        }
    }
}

// The first, the seventh and the last buffer are null. The others must still get their own texts,
// so a skipped buffer must not shift those after it.
TEST_F(Exports, SkipsANullBufferAndWritesTheOthers)
{
    OpenForms();
    lib.In(Frame{.wrap = 1, .horzRel = 2, .lock = 1});
    const TTexts expected = lib.Out();
    char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE] = {};
    lib.ParamsOut(nullptr, b[1], b[2], b[3], b[4], b[5], nullptr, b[7], b[8], b[9], b[10], b[11], b[12], nullptr);
    for (int i : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12})
        EXPECT_EQ(std::string(b[i]), expected[i]) << "buffer " << i + 1;
}

TEST_F(Exports, ReadsANullTextAsEmpty)
{
    OpenForms();
    // Both size rules are 1, because Auto would put the unit's default size in place of the
    // missing text and hide how it was read.
    lib.ParamsIn(0, 0, 1, nullptr, 1, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(lib.Show(R"(expect WidthLabel.caption "= "
expect HeightLabel.caption "= "
expect HorzPosDDB.itemindex -1
expect VertPosDDB.itemindex -1
click BtnApply)"),
              ZemtarResultApply);
    EXPECT_EQ(lib.Out(), (TTexts{"0", "1", "", "1", "", "", "0", "", "", "0", "", "0", "0", "0"}));
}

} // namespace
