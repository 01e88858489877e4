// The forms through the host's add-in calls, and a load after an unload.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"

#if !defined(_WIN32)
#include <chrono>

#include "support/FileLockHolder.h"
#endif

namespace {

using namespace exports_test;

TEST_F(Exports, FormsFollowTheHostsAddInCalls)
{
    EXPECT_EQ(lib.DialogState(), 0);
    EXPECT_EQ(lib.AboutState(), 0);
    EXPECT_EQ(FileNames(dir.Path()), (std::set<std::string>{kLibraryName})) << "loading wrote a file";

    // Written after the load, read by WDAUTOOPEN.
    WriteBytes(dir.Path() / "ZEMTAR.INI", "[Zemtar]\nTextMarks=1\n");
    ASSERT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), kOpenDialog);
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    EXPECT_EQ(lib.Out()[13], "1");

    lib.AutoRemove();
    EXPECT_EQ(lib.DialogState(), kExists | kWindow | kMainForm) << "destroyed before the host dispatched";
    EXPECT_EQ(lib.AboutState(), kExists | kWindow) << "a never shown About box gets its window to be released";

    lib.Dispatch();
    EXPECT_EQ(lib.DialogState(), 0);
    EXPECT_EQ(lib.AboutState(), 0);

    WriteBytes(dir.Path() / "ZEMTAR.INI", "[Zemtar]\nTextMarks=0\n");
    ASSERT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), kOpenDialog);
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    EXPECT_EQ(lib.Out()[13], "0");
    EXPECT_EQ(lib.Show("click BtnApply"), ZemtarResultApply);
}

#if !defined(_WIN32)
// Another program keeps the settings file locked for the whole session: the
// open reads it once and waits once (five seconds, not one wait per value),
// and Exit's write waits once and fails whole with one error box.
TEST_F(Exports, ASettingsFileLockedByAnotherProgramCostsTheSessionOneWaitToReadAndOneToWrite)
{
    const fs::path ini = dir.Path() / "ZEMTAR.INI";
    const std::string settings = "[Zemtar]\nTextMarks=1\nShowHints=0\nLeft=10\nTop=20\n";
    WriteBytes(ini, settings);
    zemtar_test::TFileLockHolder holder(ini.string());
    ASSERT_TRUE(holder.Held());
    using TClock = std::chrono::steady_clock;
    auto seconds = [](TClock::time_point since) {
        return std::chrono::duration<double>(TClock::now() - since).count();
    };

    const TClock::time_point start = TClock::now();
    ASSERT_EQ(lib.AutoOpen(0), 1);
    const double opening = seconds(start);
    lib.In(Frame{});
    EXPECT_EQ(lib.Show("expect TextMarksCB.checked true\nexpect HintsCB.checked false\n"
                       "expect ZemtarDlg.left 10\nexpect ZemtarDlg.top 20\nclick BtnExit\n"
                       "expect message \"Error\" \"Unable to write to ${MODULEDIR}ZEMTAR.INI.\"\nkey Enter\n"),
              ZemtarResultExit);
    const double session = seconds(start);
    EXPECT_EQ(zemtar_test::ReadBytes(ini.string()), settings);
    // One wait is five seconds.
    EXPECT_LT(opening, 8.0) << "seconds for WDAUTOOPEN";
    EXPECT_LT(session, 13.0) << "seconds for the open and a showing left with Exit";
}
#endif

TEST(ExportsAutoOpen, IgnoresTheValueItIsPassed)
{
    // Zero, both signs and the two ends of the 16-bit range, 32767 and -32768; each gets its own
    // directory and library, so no forms carry over from the value before.
    for (int16_t value : {int16_t{0}, int16_t{1}, int16_t{-1}, int16_t{0x7FFF}, int16_t{-0x8000}}) {
        SCOPED_TRACE("WDAUTOOPEN(" + std::to_string(value) + ")");
        TTempDir dir;
        Library lib(dir);
        EXPECT_EQ(lib.AutoOpen(value), 1);
        EXPECT_EQ(lib.DialogState(), kOpenDialog);
        EXPECT_EQ(lib.AboutState(), kOpenAbout);
        lib.In(Frame{.wrap = 1});
        EXPECT_EQ(lib.Show("expect TextWrapCB.checked true\nclick BtnApply"), ZemtarResultApply);
    }
}

TEST_F(Exports, StateDoesNotOutliveAnUnload)
{
    OpenForms();
    lib.In(Frame{
        .unit = 2, .wrap = 1, .widthRule = 1, .width = "100 pt", .horzPos = "1.5", .vertRel = 2, .move = 1, .lock = 1});
    // Leaves marks ticked, the number editor open and its value changed, so each could leak into
    // the next load.
    ASSERT_EQ(lib.Show("click TextMarksCB\nclick WidthBtn\nspin NumSB1 up\nclick BtnNext"), ZemtarResultNextFrame);
    lib.Close();

    lib.Reopen();
    EXPECT_EQ(lib.DialogState(), 0);
    EXPECT_EQ(lib.AboutState(), 0);
    // Checked before WDAUTOOPEN, while no form exists, so these are the library's own stored
    // settings.
    EXPECT_EQ(lib.Out(), kLoadState);
    ASSERT_EQ(lib.AutoOpen(0), 1);
    lib.In(Frame{.unit = 7, .widthRule = 0});
    // With the flag 1 an editor left over from the last load would show and
    // Apply would write into the width.
    EXPECT_EQ(lib.Show(R"(expect NumBox.visible false
expect TextMarksCB.checked false
expect HorzPosDDB.items "Left" "Right" "Center" "Inside" "Outside" "Exact"
click BtnApply)",
                       1),
              ZemtarResultApply);
    const TTexts out = lib.Out();
    EXPECT_EQ(out[2], "0.00") << "the unit of the last load is still in force";
    EXPECT_EQ(out[13], "0");
}

} // namespace
