// The one guard of the exports: whatever the body throws, the host gets the
// export's fallback, and a failing error record is no way out either; with
// its row of the admission table it refuses the calls that the library's
// state cannot take, and asks the toolkit no sooner than it must.
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "GuardedExport.h"

namespace {

// The bodies that only throw spell out their return type, since it would otherwise be deduced as
// void and not match the fallback. The last call has no fallback: it must simply return, and ran
// proves that the body was entered.
TEST(GuardedExport, GivesTheBodysResultOrTheFallbackWhateverIsThrown)
{
    EXPECT_EQ(GuardedExport(-1, [] { return 7; }), 7);
    EXPECT_EQ(GuardedExport(-1, []() -> int { throw std::runtime_error("no"); }), -1);
    EXPECT_EQ(GuardedExport(-1, []() -> int { throw 42; }), -1);
    EXPECT_STREQ(GuardedExport("fallback", []() -> const char* { throw std::bad_alloc(); }), "fallback");
    bool ran = false;
    GuardedExport([&] {
        ran = true;
        throw 1;
    });
    EXPECT_TRUE(ran);
}

TEST(GuardedExport, RecordsTheMessageOfAStandardExceptionOnly)
{
    std::string recorded = "none";
    auto record = [&](const char* what) { recorded = what; };
    EXPECT_EQ(GuardedExport(
                  1, []() -> int { throw std::runtime_error("script failed"); }, record),
              1);
    EXPECT_EQ(recorded, "script failed");
    // Reset, so that the message of the call before cannot hide a wrong record for the thrown int,
    // which has no what() to pass on.
    recorded = "none";
    EXPECT_EQ(GuardedExport(
                  1, []() -> int { throw 3; }, record),
              1);
    EXPECT_EQ(recorded, "none");
    EXPECT_EQ(GuardedExport(
                  1, [] { return 0; }, record),
              0);
    EXPECT_EQ(recorded, "none");
}

TEST(GuardedExport, ARecordThatThrowsStillGivesTheFallback)
{
    // This runs while the first exception is being handled; its own bad_alloc must not replace the
    // fallback -1 or reach the caller.
    auto failingRecord = [](const char*) { throw std::bad_alloc(); };
    EXPECT_EQ(GuardedExport(
                  -1, []() -> int { throw std::runtime_error("x"); }, failingRecord),
              -1);
}

} // namespace

namespace {

// The library's state as the guard asks it, each answer set by the test; it
// counts the questions about the toolkit, whose answer may make a back-end.
struct TFakeState {
    bool OwnThread = true, Exited = false, Busy = false, Toolkit = true;
    int ToolkitAsked = 0;
    bool OnOwnThread() const { return OwnThread; }
    bool HasExited() const { return Exited; }
    bool IsBusy() const { return Busy; }
    bool ToolkitUsable()
    {
        ++ToolkitAsked;
        return Toolkit;
    }
};

struct TCondition {
    const char* Name;
    TNeed Need;
    void (*Break)(TFakeState&);
};

const TCondition kConditions[] = {
    {"another thread", NeedOwnThread, [](TFakeState& s) { s.OwnThread = false; }},
    {"after the exit", NeedNotExited, [](TFakeState& s) { s.Exited = true; }},
    {"under a running loop", NeedIdle, [](TFakeState& s) { s.Busy = true; }},
    {"a toolkit another thread owns", NeedToolkit, [](TFakeState& s) { s.Toolkit = false; }},
};

// Which exports each condition refuses, by the host interface's tables.
const std::set<std::string> kRefusedBy[] = {
    {"WDAUTOOPEN", "WDAUTOREMOVE", "WEP", "ODZEMTARPARAMSIN", "ODZEMTARDLG", "ODZEMTARPARAMSOUT",
     "zemtar_automation_start", "zemtar_automation_finish", "zemtar_automation_error", "zemtar_dispatch_messages",
     "zemtar_form_state", "zemtar_fail_next_form", "zemtar_set_host_window"},
    {"WDAUTOOPEN", "zemtar_automation_start", "zemtar_dispatch_messages", "zemtar_form_state", "zemtar_fail_next_form",
     "zemtar_set_host_window"},
    {"WDAUTOOPEN", "zemtar_automation_start", "zemtar_dispatch_messages"},
    {"WDAUTOOPEN", "ODZEMTARPARAMSIN", "ODZEMTARDLG", "zemtar_dispatch_messages"},
};

template <TExport E>
void CheckRow(const TAdmission& row)
{
    for (std::size_t c = 0; c < std::size(kConditions); ++c) {
        const TCondition& condition = kConditions[c];
        SCOPED_TRACE(std::string(row.Name) + " " + condition.Name);
        const bool refused = kRefusedBy[c].count(row.Name) != 0;
        TFakeState state;
        condition.Break(state);
        int ran = 0;
        TNeed seen{};
        const int result = AdmittedExport<E>(
            state, -1, [&] { return ++ran; },
            [&](TNeed unmet) {
                seen = unmet;
                return -2;
            });
        EXPECT_EQ(result, refused ? -2 : 1);
        EXPECT_EQ(ran, refused ? 0 : 1);
        EXPECT_EQ(seen, refused ? condition.Need : TNeed{});
        // Only an export that goes on to use the toolkit asks for it, and only
        // once every other need is met and the library has not exited.
        const bool asks = (row.Needs & NeedToolkit) && (condition.Need == NeedToolkit || !refused) && !state.Exited;
        EXPECT_EQ(state.ToolkitAsked, asks ? 1 : 0);

        // Nothing that the body or the refusal throws crosses.
        EXPECT_EQ(AdmittedExport<E>(
                      state, -1, []() -> int { throw std::runtime_error("body"); },
                      [](TNeed) -> int { throw std::bad_alloc(); }),
                  -1);
        bool voidRan = false;
        AdmittedExport<E>(state, [&] {
            voidRan = true;
            throw 1;
        });
        EXPECT_EQ(voidRan, !refused);
    }
}

template <std::size_t... I>
void CheckRows(std::index_sequence<I...>)
{
    (CheckRow<static_cast<TExport>(I)>(kAdmissions[I]), ...);
}

TEST(AdmissionTable, EachConditionRefusesTheExportsThatNeedIt)
{
    CheckRows(std::make_index_sequence<std::size(kAdmissions)>{});
}

TEST(AdmissionTable, ARefusedCallGivesTheFallbackWhereNoRefusalIsGiven)
{
    TFakeState state;
    state.OwnThread = false;
    EXPECT_EQ(AdmittedExport<TExport::ScriptError>(state, "fallback", [] { return "served"; }),
              std::string("fallback"));
    std::string recorded = "none";
    EXPECT_EQ(AdmittedExport<TExport::ScriptStart>(
                  state, -1, [] { return 0; }, TRefusedAsFailed{}, [&](const char* what) { recorded = what; }),
              -1);
    EXPECT_EQ(recorded, "none");
    state.OwnThread = true;
    EXPECT_EQ(AdmittedExport<TExport::ScriptStart>(
                  state, -1, []() -> int { throw std::runtime_error("script failed"); }, TRefusedAsFailed{},
                  [&](const char* what) { recorded = what; }),
              -1);
    EXPECT_EQ(recorded, "script failed");
}

} // namespace
