// The library's exports. Each one catches everything: no exception may ever
// cross into the host, whose unsaved document would go with it.
#include "zemtar/Zemtar.h"

#include <memory>
#include <string>

#include "about/About.h"
#include "platform/HelpEngine.h"
#include "automation/Script.h"
#include "dialog/MainDlg.h"
#include "dialog/ParamExchange.h"
#include "dialog/ShownParams.h"
#include "settings/Settings.h"
#include "vcl/Forms.h"

using namespace vcl;

namespace {

bool libraryExited = false;
std::unique_ptr<automation::TScript> script;
std::string scriptError;

// The library's exit: whatever the application still owns goes, once.
void LibraryExit()
{
    if (libraryExited)
        return;
    libraryExited = true;
    ZemtarDlg = nullptr;
    AboutBox = nullptr;
    if (ApplicationExists())
        DestroyApplication();
    script.reset();
    ShutdownDrivers();
}

#if !defined(_WIN32)
// Unloading without WEP still destroys what is left.
struct TExitGuard {
    ~TExitGuard() { LibraryExit(); }
} exitGuard;
#endif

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

} // namespace

extern "C" {

ZEMTAR_EXPORT uint8_t ZEMTAR_API WDAUTOOPEN(int16_t)
{
    try {
        if (libraryExited)
            return 1;
        DestroyStaleForms();
        Application().CreateForm(ZemtarDlg);
        Application().CreateForm(AboutBox);
    } catch (...) {
        // The failing form's reference is empty again; the host carries on.
    }
    return 1;
}

ZEMTAR_EXPORT void ZEMTAR_API WDAUTOREMOVE(void)
{
    try {
        if (ZemtarDlg)
            ZemtarDlg->Release();
        if (AboutBox)
            AboutBox->Release();
    } catch (...) {
    }
    // Late calls see that the forms are gone.
    ZemtarDlg = nullptr;
    AboutBox = nullptr;
}

ZEMTAR_EXPORT int16_t ZEMTAR_API WEP(int16_t)
{
    try {
        LibraryExit();
    } catch (...) {
    }
    return 1;
}

ZEMTAR_EXPORT void ZEMTAR_API ODZEMTARPARAMSIN(int16_t unitCode, int16_t wrap, int16_t widthRule, const char* width,
                                               int16_t heightRule, const char* height, const char* horzPos,
                                               int16_t horzRel, const char* horzGap, const char* vertPos,
                                               int16_t vertRel, const char* vertGap, int16_t moveWithText,
                                               int16_t lockAnchor)
{
    try {
        FrameParamsIn(unitCode, wrap, widthRule, width, heightRule, height, horzPos, horzRel, horzGap, vertPos,
                      vertRel, vertGap, moveWithText, lockAnchor);
    } catch (...) {
    }
}

ZEMTAR_EXPORT int16_t ZEMTAR_API ODZEMTARDLG(int16_t keepEditor)
{
    try {
        return RunFrameDialog(keepEditor);
    } catch (...) {
        return 0;
    }
}

ZEMTAR_EXPORT void ZEMTAR_API ODZEMTARPARAMSOUT(char* wrap, char* widthRule, char* width, char* heightRule,
                                                char* height, char* horzPos, char* horzRel, char* horzGap,
                                                char* vertPos, char* vertRel, char* vertGap, char* moveWithText,
                                                char* lockAnchor, char* marksState)
{
    try {
        char* const buffers[14] = {wrap,    widthRule, width,   heightRule,   height,     horzPos,   horzRel,
                                   horzGap, vertPos,   vertRel, vertGap,      moveWithText, lockAnchor, marksState};
        FrameParamsOut(buffers);
    } catch (...) {
    }
}

ZEMTAR_EXPORT int zemtar_automation_start(const char* scriptText, const char* scriptName, ZemtarPrintFn print,
                                          void* context)
{
    try {
        // After the library's exit nothing may be made again that no exit would end.
        if (libraryExited) {
            scriptError = "the library has exited";
            return -1;
        }
        // What the back-end showed before is of no use to the new script,
        // which reads only what comes after its start: without this the
        // records of message boxes and help requests grew for as long as the
        // library stayed loaded.
        MessageDriver().SetUserInputSource(nullptr);
        script.reset();
        platform::ClearHelpRequests();
        Application().ShownMessages.clear();
        script = std::make_unique<automation::TScript>();
        if (print)
            script->SetPrint([print, context](const std::string& line) { print(context, line.c_str()); });
        script->SetModuleDir(DirectoryOf(Application().ExeName()));
        script->SetShownCheck(ShownParamsMismatch);
        // A script plays the user: no help viewer may open for it.
        platform::SetHelpViewerEnabled(false);
        bool ok = script->Load(scriptText ? scriptText : "", scriptName ? scriptName : "script");
        scriptError = script->Error();
        MessageDriver().SetUserInputSource(ok ? script.get() : nullptr);
        return ok ? 0 : -1;
    } catch (const std::exception& e) {
        scriptError = e.what();
        return -1;
    }
}

ZEMTAR_EXPORT int zemtar_automation_finish(void)
{
    try {
        if (!script)
            return 0;
        bool ok = script->Finish();
        scriptError = script->Error();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        scriptError = e.what();
        return 1;
    }
}

ZEMTAR_EXPORT const char* zemtar_automation_error(void)
{
    if (script && !script->Error().empty())
        scriptError = script->Error();
    return scriptError.c_str();
}

ZEMTAR_EXPORT void zemtar_dispatch_messages(void)
{
    try {
        if (!libraryExited)
            MessageDriver().DispatchMessages();
    } catch (...) {
    }
}

ZEMTAR_EXPORT int zemtar_form_state(const char* formName)
{
    try {
        if (!formName || libraryExited || !ApplicationExists())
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
    } catch (...) {
    }
    return 0;
}

ZEMTAR_EXPORT void zemtar_fail_next_form(void)
{
    try {
        if (!libraryExited)
            Application().FailNextCreateForm();
    } catch (...) {
    }
}

} // extern "C"

#if defined(_WIN32)
#include <windows.h>

// The loader calls this with its lock held. Freeing the library runs the exit
// that WEP would have run; at process exit nothing is touched, since the
// process takes everything with it and the loader forbids the rest.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        try {
            LibraryExit();
        } catch (...) {
        }
    }
    return TRUE;
}
#endif
