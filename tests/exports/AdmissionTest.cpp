// Every export under each condition that may refuse it: all met, a call from
// another thread, a call after WEP, a call from under a showing. What the
// call gives the host and what the host sees after it on the library's
// thread, per cell; no cell may bring a fault into the host. (A toolkit owned
// by another thread needs a desktop back-end: the GTK host tests make it.)
#include <array>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"

namespace {

using namespace exports_test;

enum TCondition { Met, OtherThread, Exited, UnderShowing, ConditionCount };

constexpr const char* kConditionNames[] = {"Met", "OtherThread", "Exited", "UnderShowing"};

struct TAdmissionRow {
    const char* Export;
    // The call as the condition makes it, and what it gives.
    std::string (*Call)(TExportsLibrary&);
    // What the host sees afterwards, on the library's thread, the showing over.
    std::string (*After)(TExportsLibrary&);
    std::array<const char*, ConditionCount> Expected;
};

std::string Nothing(TExportsLibrary&) { return "-"; }
std::string Width(TExportsLibrary& lib) { return lib.Out()[2]; }
std::string DialogState(TExportsLibrary& lib) { return std::to_string(lib.FormState("ZemtarDlg")); }

const std::string kOpen = std::to_string(kOpenDialog);
const std::string kReleased = std::to_string(kExists | kWindow | kMainForm);

// "call / after" for each condition.
const TAdmissionRow kRows[] = {
    {"WDAUTOOPEN",
     [](TExportsLibrary& lib) { return std::to_string(lib.AutoOpen(0)); },
     DialogState,
     {"1 / 27", "1 / 27", "1 / 0", "1 / 27"}},
    {"WDAUTOREMOVE",
     [](TExportsLibrary& lib) {
         lib.AutoRemove();
         return std::string("-");
     },
     DialogState,
     {"- / 11", "- / 27", "- / 0", "- / 11"}},
    {"WEP",
     [](TExportsLibrary& lib) { return std::to_string(lib.Wep(0)); },
     [](TExportsLibrary& lib) { return std::to_string(lib.Start("print WidthLabel.caption")); },
     {"1 / -1", "1 / 0", "1 / -1", "1 / -1"}},
    {"ODZEMTARPARAMSIN",
     [](TExportsLibrary& lib) {
         lib.In("2\"");
         return std::string("-");
     },
     Width,
     {"- / 2.00", "- / 1.50", "- / 2.00", "- / 2.00"}},
    {"ODZEMTARDLG",
     [](TExportsLibrary& lib) {
         lib.Start("click BtnApply");
         const int shown = lib.Dlg(0);
         lib.ScriptFinish();
         return std::to_string(shown);
     },
     DialogState,
     {"1 / 27", "0 / 27", "0 / 0", "0 / 27"}},
    {"ODZEMTARPARAMSOUT", Width, Nothing, {"1.50 / -", " / -", "1.50 / -", "1.50 / -"}},
    {"zemtar_automation_start",
     [](TExportsLibrary& lib) {
         const int started = lib.ScriptStart("print WidthLabel.caption", "cell", nullptr, nullptr);
         return std::to_string(started) + " " + lib.ScriptError();
     },
     Nothing,
     {"0  / -", "-1 the library was called from a thread other than its own / -", "-1 the library has exited / -",
      "-1 a script cannot start while the library runs one / -"}},
    {"zemtar_automation_finish",
     [](TExportsLibrary& lib) { return std::to_string(lib.ScriptFinish()); },
     Nothing,
     {"0 / -", "1 / -", "0 / -", "1 / -"}},
    {"zemtar_automation_error",
     [](TExportsLibrary& lib) { return std::string(lib.ScriptError()); },
     Nothing,
     {" / -", "the library was called from a thread other than its own / -", " / -", " / -"}},
    {"zemtar_dispatch_messages",
     [](TExportsLibrary& lib) {
         lib.Dispatch();
         return std::string("-");
     },
     DialogState,
     {"- / 27", "- / 27", "- / 0", "- / 27"}},
    {"zemtar_form_state", DialogState, Nothing, {"27 / -", "0 / -", "0 / -", "31 / -"}},
    {"zemtar_fail_next_form",
     [](TExportsLibrary& lib) {
         reinterpret_cast<decltype(&zemtar_fail_next_form)>(lib.Symbol("zemtar_fail_next_form"))();
         return std::string("-");
     },
     // The failure falls on the next form made.
     [](TExportsLibrary& lib) {
         lib.AutoOpen(0);
         return DialogState(lib);
     },
     {"- / 0", "- / 27", "- / 0", "- / 0"}},
    {"zemtar_set_host_window",
     [](TExportsLibrary& lib) {
         lib.SetHostWindow(0);
         return std::string("-");
     },
     DialogState,
     {"- / 27", "- / 27", "- / 0", "- / 27"}},
};

// One cell: a fresh library with its forms open and a frame loaded on this
// thread, the condition made, the call, then what the host sees.
std::string Cell(const TAdmissionRow& row, TCondition condition)
{
    TExportsLibrary lib;
    EXPECT_EQ(lib.AutoOpen(0), 1);
    lib.In();
    std::string call;
    switch (condition) {
    case Met:
        call = row.Call(lib);
        break;
    case OtherThread:
        std::thread([&] { call = row.Call(lib); }).join();
        break;
    case Exited:
        lib.Wep(0);
        call = row.Call(lib);
        break;
    case UnderShowing: {
        int calls = 0;
        lib.OnLine = [&](const std::string& line) {
            if (line == "    > expect ZemtarDlg.visible true" && calls++ == 0)
                call = row.Call(lib);
        };
        EXPECT_EQ(lib.Show("expect ZemtarDlg.visible true\nclick BtnApply"), ZemtarResultApply) << lib.Transcript;
        lib.OnLine = [](const std::string&) {};
        EXPECT_EQ(calls, 1) << lib.Transcript;
        break;
    }
    case ConditionCount:
        break;
    }
    return call + " / " + row.After(lib);
}

TEST(Admission, EachExportUnderEachCondition)
{
    for (const TAdmissionRow& row : kRows)
        for (int c = 0; c < ConditionCount; ++c) {
            SCOPED_TRACE(std::string(row.Export) + " " + kConditionNames[c]);
            EXPECT_EQ(Cell(row, static_cast<TCondition>(c)), row.Expected[c]);
        }
}

} // namespace
