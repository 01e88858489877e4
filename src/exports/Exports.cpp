// The library's exports, each one run through AdmittedExport: the guard that
// lets no exception out, with the export's row of kAdmissions.
#include "zemtar/Zemtar.h"

#include <atomic>
#include <string>
#include <type_traits>
#include <vector>

#include "GuardedExport.h"
#include "about/About.h"
#include "platform/HelpEngine.h"
#include "platform/LibraryUnload.h"
#include "platform/Thread.h"
#include "automation/Script.h"
#include "dialog/MainDlg.h"
#include "dialog/ParamExchange.h"
#include "dialog/ShownParams.h"
#include "settings/Settings.h"
#include "vcl/Driver.h"
#include "vcl/EventLoop.h"
#include "vcl/Forms.h"
#include "vcl/Robot.h"

using namespace vcl;

namespace {

// Everything the library keeps of its session but the script's error text.
// Plain values and plain pointers only, with no destructor: the library's
// exit may run from the unloading, after static objects with destructors of
// their own have gone, and must find all of this alive.
struct TLibraryState {
    // The thread that the library belongs to: the first one that called it.
    // The forms' windows and the message loop are that thread's.
    std::atomic<std::uintptr_t> Thread{0};
    bool Exited = false;
    // How deep the library's thread is in calls that run the message loop (a
    // showing, a script, a dispatch of messages). From there a host's callback
    // or window procedure may call in again, while forms and the script are
    // in use further down; what cannot happen then waits for the outermost
    // call to end.
    int Busy = 0;
    bool RemoveDeferred = false;
    bool ExitDeferred = false;
    automation::TScript* Script = nullptr;

    // What the guard asks of kAdmissions' needs. The first call of all claims
    // the thread.
    bool OnOwnThread()
    {
        const std::uintptr_t self = platform::CurrentThreadId();
        std::uintptr_t owner = 0;
        return Thread.compare_exchange_strong(owner, self) || owner == self;
    }
    bool HasExited() const { return Exited; }
    bool IsBusy() const { return Busy != 0; }
    // A toolkit whose main loop another thread of the host's owns (a desktop
    // back-end) may not be touched from this one. Asking makes the back-end
    // where there is none yet (see NeedToolkit).
    bool ToolkitUsable() { return EventDriver().UsableHere(); }
};
static_assert(std::is_trivially_destructible_v<TLibraryState>);

// Made at compile time as it has no destructor: alive for a call however
// early and for the exit however late.
constinit TLibraryState library;
// Kept from one script export to the next; nothing of the exit touches it.
std::string scriptError;

constexpr const char* kOtherThread = "the library was called from a thread other than its own";

void DropScript()
{
    automation::TScript* old = library.Script;
    library.Script = nullptr;
    delete old;
}

// The library's exit: whatever the application still owns goes, once.
void LibraryExit()
{
    if (library.Exited)
        return;
    library.Exited = true;
    library.RemoveDeferred = library.ExitDeferred = false;
    ZemtarDlg = nullptr;
    AboutBox = nullptr;
    if (ApplicationExists())
        DestroyApplication();
    DropScript();
    ShutdownDrivers();
    platform::ClearHelpRequests();
}

// Unloading without WEP still destroys what is left.
[[maybe_unused]] const bool unloadHandlerSet = (platform::SetLibraryUnloadHandler(LibraryExit), true);

// Both forms are asked to release themselves; late calls see that they are gone.
void ReleaseForms()
{
    try {
        if (ZemtarDlg)
            ZemtarDlg->Release();
        if (AboutBox)
            AboutBox->Release();
    } catch (...) {
    }
    ZemtarDlg = nullptr;
    AboutBox = nullptr;
}

void RunDeferred()
{
    if (library.ExitDeferred)
        LibraryExit();
    else if (library.RemoveDeferred) {
        library.RemoveDeferred = false;
        ReleaseForms();
    }
}

// Marks a call that runs the message loop for as long as it lasts.
class TBusy {
public:
    TBusy() { ++library.Busy; }
    ~TBusy()
    {
        if (--library.Busy == 0) {
            try {
                RunDeferred();
            } catch (...) {
            }
        }
    }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
};

template <class T>
void DestroyNow(T*& reference)
{
    if (reference)
        if (TComponent* owner = reference->Owner())
            owner->DestroyComponent(reference);
    reference = nullptr;
}

// Forms whose release requests were not delivered yet go before new ones come.
void DestroyStaleForms()
{
    DestroyNow(ZemtarDlg);
    DestroyNow(AboutBox);
    for (auto* f : std::vector<TForm*>(Screen().Forms()))
        if (dynamic_cast<TZemtarDlg*>(f) || dynamic_cast<TAboutBox*>(f))
            Application().DestroyComponent(f);
}

// A finished script plays the user no more: a showing after it is a
// person's again, with a person's time, pointer, help viewer and screen.
// Its error stays until the next script starts.
void EndScript()
{
    platform::SetHelpViewerEnabled(true);
    if (!DriversExist())
        return;
    EventLoop().SetUserInputSource(nullptr);
    Robot().Reset();
}

// What a standard exception of a script export says is kept for zemtar_automation_error.
void RecordScriptError(const char* what) { scriptError = what; }

} // namespace

extern "C" {

ZEMTAR_EXPORT uint8_t ZEMTAR_API WDAUTOOPEN(int16_t)
{
    // The failing form's reference is empty again; the host carries on.
    // Below a running showing the forms are in use: they stay.
    return AdmittedExport<TExport::WdAutoOpen, uint8_t>(library, 1, [] {
        DestroyStaleForms();
        Application().CreateForm(ZemtarDlg);
        Application().CreateForm(AboutBox);
        return 1;
    });
}

ZEMTAR_EXPORT void ZEMTAR_API WDAUTOREMOVE(void)
{
    AdmittedExport<TExport::WdAutoRemove>(library, [] {
        if (library.IsBusy())
            library.RemoveDeferred = true;
        else
            ReleaseForms();
    });
}

ZEMTAR_EXPORT int16_t ZEMTAR_API WEP(int16_t)
{
    return AdmittedExport<TExport::Wep, int16_t>(library, 1, [] {
        if (library.IsBusy())
            library.ExitDeferred = true;
        else
            LibraryExit();
        return 1;
    });
}

ZEMTAR_EXPORT void ZEMTAR_API ODZEMTARPARAMSIN(int16_t unitCode, int16_t wrap, int16_t widthRule, const char* width,
                                               int16_t heightRule, const char* height, const char* horzPos,
                                               int16_t horzRel, const char* horzGap, const char* vertPos,
                                               int16_t vertRel, const char* vertGap, int16_t moveWithText,
                                               int16_t lockAnchor)
{
    AdmittedExport<TExport::ParamsIn>(library, [&] {
        FrameParamsIn(unitCode, wrap, widthRule, width, heightRule, height, horzPos, horzRel, horzGap, vertPos, vertRel,
                      vertGap, moveWithText, lockAnchor);
    });
}

ZEMTAR_EXPORT int16_t ZEMTAR_API ODZEMTARDLG(int16_t keepEditor)
{
    return AdmittedExport<TExport::Dlg, int16_t>(library, 0, [&]() -> int16_t {
        if (library.IsBusy()) {
            // Asked again while the dialog shows (the host's menu used from
            // another window): no second showing, but the one running comes
            // to the front, with whichever of its windows is active.
            if (ZemtarDlg && ZemtarDlg->Modal())
                if (TForm* active = Screen().ActiveForm())
                    active->Changed(TProp::Active);
            return 0;
        }
        TBusy scope;
        return RunFrameDialog(keepEditor);
    });
}

ZEMTAR_EXPORT void ZEMTAR_API ODZEMTARPARAMSOUT(char* wrap, char* widthRule, char* width, char* heightRule,
                                                char* height, char* horzPos, char* horzRel, char* horzGap,
                                                char* vertPos, char* vertRel, char* vertGap, char* moveWithText,
                                                char* lockAnchor, char* marksState)
{
    char* const buffers[14] = {wrap,    widthRule, width,   heightRule, height,       horzPos,    horzRel,
                               horzGap, vertPos,   vertRel, vertGap,    moveWithText, lockAnchor, marksState};
    AdmittedExport<TExport::ParamsOut>(
        library, [&] { FrameParamsOut(buffers); },
        [&](TNeed) {
            // The settings are the other thread's; the host still gets texts.
            for (char* b : buffers)
                if (b)
                    b[0] = '\0';
        });
}

ZEMTAR_EXPORT int zemtar_automation_start(const char* scriptText, const char* scriptName, ZemtarPrintFn print,
                                          void* context)
{
    return AdmittedExport<TExport::ScriptStart>(
        library, -1,
        [&] {
            TBusy scope;
            // What the back-end showed before is of no use to the new script,
            // which reads only what comes after its start: without this the
            // records of message boxes and help requests grew for as long as the
            // library stayed loaded.
            EventLoop().SetUserInputSource(nullptr);
            DropScript();
            platform::ClearHelpRequests();
            Application().ShownMessages.clear();
            automation::TScript* script = library.Script = new automation::TScript;
            if (print)
                script->SetPrint([print, context](const std::string& line) { print(context, line.c_str()); });
            script->SetModuleDir(DirectoryOf(Application().ExeName()));
            script->SetShownCheck(ShownParamsMismatch);
            // A script plays the user: no help viewer may open for it.
            platform::SetHelpViewerEnabled(false);
            bool ok = script->Load(scriptText ? scriptText : "", scriptName ? scriptName : "script");
            scriptError = script->Error();
            EventLoop().SetUserInputSource(ok ? script : nullptr);
            return ok ? 0 : -1;
        },
        [](TNeed unmet) {
            if (unmet == NeedNotExited)
                scriptError = "the library has exited";
            // The script playing now is in use further down.
            else if (unmet == NeedIdle)
                scriptError = "a script cannot start while the library runs one";
            return -1;
        },
        RecordScriptError);
}

ZEMTAR_EXPORT int zemtar_automation_finish(void)
{
    return AdmittedExport<TExport::ScriptFinish>(
        library, 1,
        [] {
            automation::TScript* script = library.Script;
            if (!script)
                return 0;
            if (library.IsBusy()) {
                scriptError = "a script cannot be finished while the library runs it";
                return 1;
            }
            TBusy scope;
            bool ok = script->Finish();
            scriptError = script->Error();
            EndScript();
            return ok ? 0 : 1;
        },
        TRefusedAsFailed{}, RecordScriptError);
}

ZEMTAR_EXPORT const char* zemtar_automation_error(void)
{
    // The fallback: the copy of the script's error could not be made.
    return AdmittedExport<TExport::ScriptError>(
        library, "Out of memory",
        []() -> const char* {
            if (library.Script && !library.Script->Error().empty())
                scriptError = library.Script->Error();
            return scriptError.c_str();
        },
        [](TNeed) { return kOtherThread; });
}

ZEMTAR_EXPORT void zemtar_dispatch_messages(void)
{
    AdmittedExport<TExport::DispatchMessages>(library, [] {
        TBusy scope;
        EventLoop().DispatchMessages();
    });
}

ZEMTAR_EXPORT int zemtar_form_state(const char* formName)
{
    return AdmittedExport<TExport::FormState>(library, 0, [&] {
        if (!formName || !ApplicationExists())
            return 0;
        std::string name = formName;
        for (auto* f : Screen().Forms()) {
            if (f->Name != name)
                continue;
            int state = 1;
            if (f->HandleAllocated())
                state |= 2;
            if (f->Visible())
                state |= 4;
            if (Application().MainForm() == f)
                state |= 8;
            if (f == ZemtarDlg || f == AboutBox)
                state |= 16;
            return state;
        }
        return 0;
    });
}

ZEMTAR_EXPORT void zemtar_fail_next_form(void)
{
    AdmittedExport<TExport::FailNextForm>(library, [] { Application().FailNextCreateForm(); });
}

ZEMTAR_EXPORT void zemtar_set_host_window(uintptr_t window)
{
    AdmittedExport<TExport::SetHostWindow>(library, [&] { Application().HostWindow = window; });
}

} // extern "C"
