#pragma once
// A back-end built as a module of its own, loaded at run time beside the
// library. The module may stay loaded while the library is unloaded and
// loaded again, so it must hold no link to the library's code: it reaches the
// layer only through the IBackendHost it is handed, and reads the layer's
// objects only through their inline members. Its drivers are the layer's
// interfaces (vcl/Driver.h, vcl/Robot.h). Both sides are built from these
// headers in one build; the version and the sizes below refuse any other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vcl/AccessibleName.h"
#include "vcl/Controls.h"
#include "vcl/Driver.h"
#include "vcl/Forms.h"
#include "vcl/Robot.h"

namespace vcl {

constexpr int BackendModuleVersion = 6;

// What the module may ask of the layer, and the user's input it hands over,
// which the library delivers as every back-end's (vcl/UserInput.h). A
// control's kind and its children the module reads from the control itself.
// The library's side keeps no state, so that it needs no end: it is never
// destroyed through this interface.
class IBackendHost {
public:
    virtual TForm* ParentForm(const TControl& control) = 0;
    virtual TFont FontOf(const TControl& control) = 0;
    // The push button that Enter (or Esc) would press in the form.
    virtual TBitBtn* DialogButton(const TForm& form, bool cancel) = 0;
    // What assistive tools hear of a control (vcl/AccessibleName.h).
    virtual TAccessibleFacts AccessibleFactsOf(const TControl& control) = 0;
    virtual std::vector<TForm*> Forms() = 0;
    virtual TForm* ActiveForm() = 0;
    virtual bool TaskDisabled(const TForm& form) = 0;
    // An automation script plays the user: no person's pointer counts.
    virtual bool Automated() = 0;
    // The host's window that a modal showing stays over (Application's HostWindow).
    virtual std::uintptr_t HostWindow() = 0;

    virtual void UserClick(TControl& control) = 0;
    virtual void UserKey(TForm& form, TKey key, TShiftState shift, char letter) = 0;
    // The character a key press typed, after the key press itself.
    virtual void UserChar(TForm& form, char c) = 0;
    virtual void UserPick(TComboBox& box, int index) = 0;
    virtual void UserSpinPress(TSpinButton& spin, bool up) = 0;
    virtual void UserSpinRelease(TSpinButton& spin) = 0;
    virtual void UserClickTab(TTabSet& tabs, int index) = 0;
    virtual void UserActivate(TForm& form) = 0;
    // The window manager's close request, which a form without a close box ignores.
    virtual void UserClose(TForm& form) = 0;
    virtual void UserMove(TForm& form, int left, int top) = 0;
    virtual void UserMouseRest(TControl* control) = 0;
    virtual void UserCancelHint() = 0;

    // The wake-up a posted message asked for has come.
    virtual void WokenUp() = 0;
    virtual void NativeTimerFired(std::uintptr_t nativeId) = 0;

protected:
    ~IBackendHost() = default;
};

// What the library hands the module, so that a module of another build is
// refused rather than misread.
struct TBackendModuleCheck {
    int Version = BackendModuleVersion;
    std::size_t ControlSize = sizeof(TControl);
    std::size_t WinControlSize = sizeof(TWinControl);
    std::size_t ComboBoxSize = sizeof(TComboBox);
    std::size_t BitBtnSize = sizeof(TBitBtn);
    std::size_t TabSetSize = sizeof(TTabSet);
    std::size_t SpinButtonSize = sizeof(TSpinButton);
    std::size_t FormSize = sizeof(TForm);
    std::size_t StringSize = sizeof(std::string);
    std::size_t BackendSize = sizeof(TBackend);
    bool operator==(const TBackendModuleCheck&) const = default;
};

// The module's one entry point, by this name. It fills in the back-end's
// drivers, or returns false with why set when it cannot serve: a check that
// differs, a thread that cannot own the toolkit, no display.
#define ZEMTAR_BACKEND_MODULE_ENTRY "zemtar_backend_module_open"
using TBackendModuleOpen = bool (*)(const TBackendModuleCheck* check, IBackendHost* host, TBackend* backend,
                                    std::string* why);

} // namespace vcl
