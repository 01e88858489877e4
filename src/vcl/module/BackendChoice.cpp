// Which back-end serves the Linux library: the GTK module beside the library
// when a display can be opened, the headless one otherwise. The choice is
// made when the layer first makes its drivers and holds until they are shut
// down at library exit; the module stays loaded (libgtk-3 cannot be loaded
// twice in one process), and the next start chooses again.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ModuleFile.h"
#include "vcl/EventLoop.h"
#include "vcl/UserInput.h"
#include "vcl/VirtualClock.h"
#include "vcl/headless/HeadlessBackend.h"
#include "vcl/module/BackendModule.h"

namespace vcl {

namespace {

const char kModuleName[] = "ZEMTAR-gtk.so";

// The layer as the module reaches it. It holds nothing, so it never ends: a
// module's late call during the library's exit still finds it.
class TModuleHost final : public IBackendHost {
public:
    constexpr TModuleHost() = default;

    TForm* ParentForm(const TControl& c) override { return c.ParentForm(); }
    TFont FontOf(const TControl& c) override { return c.Font(); }
    TBitBtn* DialogButton(const TForm& form, bool cancel) override { return form.FindDialogButton(cancel); }
    TAccessibleFacts AccessibleFactsOf(const TControl& c) override { return AccessibleFacts(c); }
    std::vector<TForm*> Forms() override { return ApplicationExists() ? Screen().Forms() : std::vector<TForm*>(); }
    TForm* ActiveForm() override { return ApplicationExists() ? Screen().ActiveForm() : nullptr; }
    bool TaskDisabled(const TForm& form) override { return form.TaskDisabled; }
    bool Automated() override { return DriversExist() && EventLoop().Automated(); }
    std::uintptr_t HostWindow() override { return ApplicationExists() ? Application().HostWindow : 0; }

    void UserClick(TControl& c) override
    {
        UserInput([&] { c.UserClick(); });
    }
    void UserKey(TForm& form, TKey key, TShiftState shift, char letter) override
    {
        UserInput([&] { form.UserKey(key, shift, letter); });
    }
    void UserChar(TForm& form, char c) override
    {
        UserInput([&] { form.UserChar(c); });
    }
    void UserPick(TComboBox& box, int index) override
    {
        UserInput([&] {
            box.SetFocus();
            box.UserPick(index);
        });
    }
    void UserSpinPress(TSpinButton& spin, bool up) override
    {
        UserInput([&] { spin.UserPress(up); });
    }
    void UserSpinRelease(TSpinButton& spin) override
    {
        Guarded([&] { spin.UserRelease(); });
    }
    void UserClickTab(TTabSet& tabs, int index) override
    {
        UserInput([&] { tabs.UserClickTab(index); });
    }
    void UserActivate(TForm& form) override
    {
        UserInput([&] { Screen().SetActiveForm(&form); });
    }
    void UserClose(TForm& form) override
    {
        UserInput([&] { form.UserClose(); });
    }
    void UserMove(TForm& form, int left, int top) override
    {
        UserInput([&] { form.UserMove(left, top); });
    }
    void UserMouseRest(TControl* c) override
    {
        Guarded([&] { Application().UserMouseRest(c); });
    }
    void UserCancelHint() override
    {
        Guarded([] { Application().CancelHint(); });
    }
    void WokenUp() override
    {
        if (DriversExist())
            EventLoop().RunPosted();
    }
    void NativeTimerFired(std::uintptr_t nativeId) override
    {
        if (DriversExist())
            Clock().NativeTimerFired(nativeId);
    }
};

TModuleHost moduleHost;

// The module's window driver, which ends last of its drivers: with it the
// library lets go of the module. Linked with nodelete, the module and the
// GTK it pulled in stay loaded all the same.
class TModuleWindows final : public IWindowDriver {
public:
    TModuleWindows(std::unique_ptr<IWindowDriver> inner, void* handle) : inner_(std::move(inner)), handle_(handle) {}
    ~TModuleWindows() override
    {
        inner_.reset();
        dlclose(handle_);
    }
    std::unique_ptr<IControlPeer> CreatePeer(TControl& c) override { return inner_->CreatePeer(c); }
    int FrameWidth(int ppi) const override { return inner_->FrameWidth(ppi); }
    int FrameHeight(int ppi) const override { return inner_->FrameHeight(ppi); }
    void ShowHintFor(TControl* c, const std::string& text) override { inner_->ShowHintFor(c, text); }
    TListOpenKey ListOpenKey() const override { return inner_->ListOpenKey(); }

private:
    std::unique_ptr<IWindowDriver> inner_;
    void* handle_;
};

std::string ModulePath()
{
    std::string self = platform::ModuleFileName();
    auto slash = self.find_last_of('/');
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + kModuleName;
}

bool Set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

// Another major version of GTK that the host holds: GTK 3 beside it would
// register the same type names and bind to its symbols, and the host dies
// (GTK 4), or GTK 3 aborts the process at its start (GTK 2).
std::string ForeignGtk()
{
    static const struct {
        const char* Library;
        const char* Name;
    } kOthers[] = {{"libgtk-4.so.1", "GTK 4"}, {"libgtk-x11-2.0.so.0", "GTK 2"}, {"libgdk-x11-2.0.so.0", "GTK 2"}};
    for (const auto& other : kOthers)
        if (void* h = dlopen(other.Library, RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(h);
            return other.Name;
        }
    // One linked into the host under another name still tells its version.
    using TVersion = unsigned (*)();
    if (auto version = reinterpret_cast<TVersion>(dlsym(RTLD_DEFAULT, "gtk_get_major_version")))
        if (const unsigned major = version(); major != 3)
            return "GTK " + std::to_string(major);
    return {};
}

// The module's drivers, or false with the reason.
bool OpenModule(TBackend& backend, std::string& why)
{
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    if (const std::string other = ForeignGtk(); !other.empty()) {
        why = other + " is loaded in this process, and GTK 3 cannot share a process with it";
        return false;
    }
    const std::string path = ModulePath();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        why = e ? e : ("cannot load " + path);
        return false;
    }
    auto open = reinterpret_cast<TBackendModuleOpen>(dlsym(handle, ZEMTAR_BACKEND_MODULE_ENTRY));
    bool ok = false;
    if (!open) {
        why = path + " has no entry " ZEMTAR_BACKEND_MODULE_ENTRY;
    } else {
        const TBackendModuleCheck check;
        try {
            ok = open(&check, &moduleHost, &backend, &why);
        } catch (...) {
            why = "the module failed to start";
        }
    }
    if (!ok || !backend.Windows) {
        backend = TBackend{};
        dlclose(handle);
        return false;
    }
    backend.Windows = std::make_unique<TModuleWindows>(std::move(backend.Windows), handle);
    return true;
}

} // namespace

TBackend MakeBackend()
{
    const char* wanted = std::getenv("ZEMTAR_BACKEND");
    if (!wanted || std::strcmp(wanted, "headless") != 0) {
        TBackend backend;
        std::string why;
        if (OpenModule(backend, why))
            return backend;
        // Only a user who asks for GTK by name hears why it is not there.
        if (wanted && std::strcmp(wanted, "gtk") == 0)
            std::fprintf(stderr, "ZEMTAR: the GTK back-end is not available: %s\n", why.c_str());
    }
    return {std::make_unique<headless::THeadlessWindowDriver>(), std::make_unique<headless::THeadlessEventDriver>(),
            nullptr, std::make_unique<headless::THeadlessScreenDriver>(), headless::MakeRobot()};
}

void headless::Reset()
{
    EventLoop().Reset();
    Clock().Reset();
    Robot().Reset();
    if (auto* windows = dynamic_cast<THeadlessWindowDriver*>(&WindowDriver()))
        windows->HintText.clear();
}

} // namespace vcl
