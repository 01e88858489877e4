#pragma once
// Which calls the library takes: what each export needs of the library's state
// before its body may run, in one table. A call that finds a need unmet is
// refused; what each export gives then is in docs/host-interface.md.
#include <cstddef>
#include <cstdint>
#include <iterator>

// Checked in this order; the first one unmet refuses the call.
enum TNeed : std::uint8_t {
    // Called on the library's thread, which the first call of all claims.
    NeedOwnThread = 1 << 0,
    // The library's exit has not run.
    NeedNotExited = 1 << 1,
    // No call that runs the message loop is under way further down (a showing,
    // a script, a dispatch), whose forms and script are in use.
    NeedIdle = 1 << 2,
    // The back-end's toolkit may be used from this thread now. Asked last, and
    // only while the library has not exited: asking makes the back-end where
    // there is none yet, which is where the library's thread picks its
    // back-end, so only the exports that go on to use the toolkit need it.
    NeedToolkit = 1 << 3,
};

enum class TExport : std::uint8_t {
    WdAutoOpen,
    WdAutoRemove,
    Wep,
    ParamsIn,
    Dlg,
    ParamsOut,
    ScriptStart,
    ScriptFinish,
    ScriptError,
    DispatchMessages,
    FormState,
    FailNextForm,
    SetHostWindow,
};

struct TAdmission {
    TExport Export;
    const char* Name;
    std::uint8_t Needs;
};

// An export that lacks NeedIdle and is called while the loop runs does what
// its body says: WDAUTOREMOVE and WEP put their work off to the outermost
// call's end, ODZEMTARDLG brings the running showing to the front, and
// zemtar_automation_finish refuses once it has found a script to finish.
constexpr TAdmission kAdmissions[] = {
    {TExport::WdAutoOpen, "WDAUTOOPEN", NeedOwnThread | NeedNotExited | NeedIdle | NeedToolkit},
    {TExport::WdAutoRemove, "WDAUTOREMOVE", NeedOwnThread},
    // From another thread the exit is left to the unloading.
    {TExport::Wep, "WEP", NeedOwnThread},
    {TExport::ParamsIn, "ODZEMTARPARAMSIN", NeedOwnThread | NeedToolkit},
    {TExport::Dlg, "ODZEMTARDLG", NeedOwnThread | NeedToolkit},
    {TExport::ParamsOut, "ODZEMTARPARAMSOUT", NeedOwnThread},
    // After the exit nothing may be made again that no exit would end.
    {TExport::ScriptStart, "zemtar_automation_start", NeedOwnThread | NeedNotExited | NeedIdle},
    {TExport::ScriptFinish, "zemtar_automation_finish", NeedOwnThread},
    {TExport::ScriptError, "zemtar_automation_error", NeedOwnThread},
    {TExport::DispatchMessages, "zemtar_dispatch_messages", NeedOwnThread | NeedNotExited | NeedIdle | NeedToolkit},
    {TExport::FormState, "zemtar_form_state", NeedOwnThread | NeedNotExited},
    {TExport::FailNextForm, "zemtar_fail_next_form", NeedOwnThread | NeedNotExited},
    {TExport::SetHostWindow, "zemtar_set_host_window", NeedOwnThread | NeedNotExited},
};

constexpr bool AdmissionsInOrder()
{
    for (std::size_t i = 0; i < std::size(kAdmissions); ++i)
        if (static_cast<std::size_t>(kAdmissions[i].Export) != i)
            return false;
    return true;
}
static_assert(AdmissionsInOrder(), "one row for each export, in the order of TExport");

constexpr std::uint8_t NeedsOf(TExport e) { return kAdmissions[static_cast<std::size_t>(e)].Needs; }

// The first of needs that state leaves unmet, or 0 when the call is taken.
// State answers OnOwnThread(), HasExited(), IsBusy() and ToolkitUsable(); each
// is asked only when the needs before it are met.
template <class State>
std::uint8_t FirstUnmetNeed(std::uint8_t needs, State& state)
{
    if ((needs & NeedOwnThread) && !state.OnOwnThread())
        return NeedOwnThread;
    if ((needs & NeedNotExited) && state.HasExited())
        return NeedNotExited;
    if ((needs & NeedIdle) && state.IsBusy())
        return NeedIdle;
    if ((needs & NeedToolkit) && !state.HasExited() && !state.ToolkitUsable())
        return NeedToolkit;
    return 0;
}
