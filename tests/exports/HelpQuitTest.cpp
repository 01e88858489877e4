// WinHelp's rule: a window that asked for help tells the help engine, with
// HELP_QUIT, when it goes, so that the engine may close the file; a window
// that never asked says nothing. The script's tail, played once the dialog
// is gone, reads what reached the engine.
#include <string>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"

namespace {

using namespace exports_test;

constexpr const char* kQuit = "expect help HELP_QUIT 0 \"${MODULEDIR}ZEMTAR.HLP\"\n";

struct THelpCase {
    const char* What;
    const char* Showing; // opens help, or not, and ends the showing
    bool Opened;
};

const THelpCase kHelpCases[] = {
    {"the Help button",
     "tab TabSet1 4\nclick HelpBtn\nexpect help HELP_CONTENTS 0 \"${MODULEDIR}ZEMTAR.HLP\"\nclick BtnExit", true},
    {"F1 on the width list",
     "pick WidthDDB 1\nkey F1\nexpect help HELP_CONTEXT 301 \"${MODULEDIR}ZEMTAR.HLP\"\n"
     "click BtnApply",
     true},
    {"the confirmation's Help button",
     "click BtnRemove\nclick MessageDlg.Help\nexpect help HELP_CONTEXT 206 \"${MODULEDIR}ZEMTAR.HLP\"\n"
     "click MessageDlg.No\nclick BtnApply",
     true},
    {"F1 and the Help button, one file",
     "pick WidthDDB 1\nkey F1\ntab TabSet1 4\nclick HelpBtn\nexpect help HELP_CONTEXT 301 \"${MODULEDIR}ZEMTAR.HLP\"\n"
     "expect help HELP_CONTENTS 0 \"${MODULEDIR}ZEMTAR.HLP\"\nclick BtnExit",
     true},
    {"no help", "tab TabSet1 4\nclick AboutBtn\nclick AboutBox.OKButton\nclick BtnExit", false},
};

struct TGoing {
    const char* What;
    void (*Go)(TExportsLibrary&);
};

const TGoing kGoings[] = {
    {"WDAUTOREMOVE and a dispatch",
     [](TExportsLibrary& lib) {
         lib.AutoRemove();
         lib.Dispatch();
     }},
    {"a second WDAUTOOPEN", [](TExportsLibrary& lib) { lib.AutoOpen(0); }},
};

TEST(HelpQuit, GoesToTheEngineWhenTheDialogThatOpenedHelpGoes)
{
    for (const TGoing& going : kGoings)
        for (const THelpCase& c : kHelpCases) {
            SCOPED_TRACE(std::string(c.What) + ", then " + going.What);
            TExportsLibrary lib;
            ASSERT_EQ(lib.AutoOpen(0), 1);
            lib.In();
            const std::string tail = std::string(c.Opened ? kQuit : "") + "expect help none";
            ASSERT_EQ(lib.Start(std::string(c.Showing) + "\n" + tail), 0) << lib.ScriptError();
            EXPECT_NE(lib.Dlg(0), ZemtarResultNone) << lib.Transcript;
            // The showing is over and the dialog still there: nothing yet.
            EXPECT_EQ(lib.FormState("ZemtarDlg"), kOpenDialog);
            going.Go(lib);
            EXPECT_EQ(lib.ScriptFinish(), 0) << lib.ScriptError() << "\n" << lib.Transcript;
        }
}

} // namespace
