// The frame dialog and the About box have no close box: no script may click
// one, and on the native back-end no window message closes them (the window
// menu's Close, Alt+F4, WM_CLOSE). A message box has one and keeps it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"
#include "support/ShownWindow.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace exports_test;

struct TCloseCase {
    const char* Script;
    const char* Error; // the script's failure, empty when it plays through
    int Result;
};

const TCloseCase kCloseCases[] = {
    {"close ZemtarDlg", "exports:1: ZemtarDlg has no close box", ZemtarResultNone},
    {"tab TabSet1 4\nclick AboutBtn\nclose AboutBox", "exports:3: AboutBox has no close box", ZemtarResultNone},
    {"click BtnRemove\nclose MessageDlg\nexpect active ZemtarDlg\nclick BtnApply", "", ZemtarResultApply},
};

TEST(CloseBox, OnlyAFormThatHasOneCanBeClosedByIt)
{
    for (const TCloseCase& c : kCloseCases) {
        SCOPED_TRACE(c.Script);
        TExportsLibrary lib;
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In();
        EXPECT_EQ(lib.Show(c.Script), c.Result) << lib.Transcript;
        EXPECT_EQ(lib.Error, c.Error);
        // Nothing left the dialog as Exit would: no settings were written.
        EXPECT_FALSE(std::filesystem::exists(lib.Dir() / "ZEMTAR.INI"));
        EXPECT_EQ(lib.FormState("ZemtarDlg"), kOpenDialog);
        EXPECT_EQ(lib.Show("expect ZemtarDlg.visible true\ntab TabSet1 0\nclick BtnNext"), ZemtarResultNextFrame)
            << lib.Error;
    }
}

#if defined(_WIN32)
using zemtar_test::ShownWindow;

// Alt+F4 as the keyboard sends it: the context bit says Alt is down.
constexpr LPARAM kAltF4 = 1 | (0x3E << 16) | (1 << 29);
#endif

// Real window messages, sent and posted while the dialog waits for the user.
TEST(CloseBox, NoWindowMessageClosesAFormWithoutOne)
{
#if !defined(_WIN32)
    GTEST_SKIP() << "window messages are the native back-end's";
#else
    TExportsLibrary lib;
    ASSERT_EQ(lib.AutoOpen(0), 1);
    lib.In();
    HWND dialog = nullptr, confirmation = nullptr;
    lib.OnLine = [&](const std::string& line) {
        if (line == "    > expect active ZemtarDlg" && !dialog) {
            dialog = ShownWindow("Ondrik Zemtar");
            if (!dialog)
                return;
            EXPECT_FALSE(GetWindowLongA(dialog, GWL_STYLE) & WS_SYSMENU);
            SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            SendMessageA(dialog, WM_SYSKEYDOWN, VK_F4, kAltF4);
            PostMessageA(dialog, WM_SYSKEYDOWN, VK_F4, kAltF4);
            PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            PostMessageA(dialog, WM_CLOSE, 0, 0);
        } else if (line == "    > expect active MessageDlg" && !confirmation) {
            // The confirmation has a close box, which answers as Cancel.
            confirmation = ShownWindow("Confirm");
            if (confirmation)
                SendMessageA(confirmation, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    };
    EXPECT_EQ(lib.Show("expect active ZemtarDlg\nwait 50\nexpect ZemtarDlg.visible true\nexpect active ZemtarDlg\n"
                       "click BtnRemove\nexpect active MessageDlg\nexpect active ZemtarDlg\nclick BtnApply"),
              ZemtarResultApply)
        << lib.Transcript;
    EXPECT_EQ(lib.Error, "");
    EXPECT_NE(dialog, nullptr) << "the dialog's window was not found";
    EXPECT_NE(confirmation, nullptr) << "the confirmation's window was not found";
    EXPECT_FALSE(std::filesystem::exists(lib.Dir() / "ZEMTAR.INI"));
#endif
}

} // namespace
