// Calls the host should not make: the exports without a dialog, a failed
// construction, opening and removing twice.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"

namespace {

using namespace exports_test;

// Without a live dialog the exports store and hand back settings, no handler
// runs, and nothing is shown.
TEST(ExportsWithoutDialog, StoreAndHandBackTheSettings)
{
    struct Case {
        const char* what;
        void (*setup)(Library&);
        int dialogState, aboutState;
    };
    const Case cases[] = {
        {"before WDAUTOOPEN", [](Library&) {}, 0, 0},
        {"after WDAUTOREMOVE",
         [](Library& l) {
             l.AutoOpen(0);
             l.AutoRemove();
         },
         kExists | kWindow | kMainForm, kExists | kWindow},
        {"after the release was delivered",
         [](Library& l) {
             l.AutoOpen(0);
             l.AutoRemove();
             l.Dispatch();
         },
         0, 0},
        {"after a failed construction",
         [](Library& l) {
             l.FailNextForm();
             EXPECT_EQ(l.AutoOpen(0), 1);
         },
         0, 0},
        {"after WEP",
         [](Library& l) {
             l.AutoOpen(0);
             EXPECT_EQ(l.Wep(0), 1);
             EXPECT_EQ(l.AutoOpen(0), 1);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        // A live dialog would tick its Marks box from here.
        WriteBytes(dir.Path() / "ZEMTAR.INI", "[Zemtar]\nTextMarks=1\n");
        Library lib(dir);
        c.setup(lib);
        lib.In(Frame{.wrap = -1, .widthRule = 1, .width = "3.81 cm", .move = 1, .lock = -1});
        // A dialog that showed would take this click and return 1. After the
        // library's exit no script is taken at all.
        if (std::string(c.what) == "after WEP")
            EXPECT_EQ(lib.ScriptStart("click BtnApply", "exports", nullptr, nullptr), -1);
        else
            lib.StartScript("click BtnApply");
        EXPECT_EQ(lib.Dlg(0), ZemtarResultNone);
        EXPECT_EQ(lib.Out(),
                  (TTexts{"-1", "1", "3.81", "0", "1.00", "Left", "0", "0.13", "Top", "0", "0.00", "1", "-1", "0"}));
        EXPECT_EQ(lib.DialogState(), c.dialogState);
        EXPECT_EQ(lib.AboutState(), c.aboutState);
    }
}

TEST_F(Exports, AFailedConstructionIsMadeGoodByTheNextOpen)
{
    lib.FailNextForm();
    EXPECT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), 0);
    EXPECT_EQ(lib.Dlg(0), ZemtarResultNone);
    EXPECT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), kOpenDialog);
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    lib.In(Frame{});
    EXPECT_EQ(lib.Show("click BtnApply"), ZemtarResultApply);
}

TEST_F(Exports, OpeningTwiceReplacesThePair)
{
    OpenForms();
    lib.In(Frame{});
    ASSERT_EQ(lib.Show("click TextMarksCB\nclick BtnApply"), ZemtarResultApply);
    ASSERT_EQ(lib.Out()[13], "1");

    EXPECT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), kOpenDialog);
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    EXPECT_EQ(lib.Out()[13], "0") << "the old dialog still answers";
    EXPECT_EQ(lib.Show("expect TextMarksCB.checked false\nclick BtnApply"), ZemtarResultApply);

    // No form of the first pair may be left behind.
    lib.AutoRemove();
    lib.Dispatch();
    EXPECT_EQ(lib.DialogState(), 0);
    EXPECT_EQ(lib.AboutState(), 0);
}

TEST_F(Exports, OpeningBeforeTheReleaseWasDeliveredKeepsTheNewPair)
{
    OpenForms();
    lib.AutoRemove();
    EXPECT_EQ(lib.AutoOpen(0), 1);
    lib.Dispatch();
    EXPECT_EQ(lib.DialogState(), kOpenDialog) << "the old release request took the new dialog";
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    lib.In(Frame{});
    EXPECT_EQ(lib.Show("click BtnApply"), ZemtarResultApply);
}

TEST_F(Exports, RemovingTwiceDoesNoMore)
{
    OpenForms();
    lib.AutoRemove();
    lib.AutoRemove();
    EXPECT_EQ(lib.DialogState(), kExists | kWindow | kMainForm);
    lib.Dispatch();
    EXPECT_EQ(lib.DialogState(), 0);
    EXPECT_EQ(lib.AboutState(), 0);
    lib.AutoRemove();
    lib.Dispatch();

    EXPECT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), kOpenDialog);
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    lib.In(Frame{});
    EXPECT_EQ(lib.Show("click BtnApply"), ZemtarResultApply);
}

} // namespace
