#pragma once
// A back-end built as a module of its own, loaded at run time beside the
// library. The module may stay loaded while the library is unloaded and
// loaded again, so it must hold no link to the library's code: it reaches the
// layer only through the IBackendHost it is handed, and reads the layer's
// objects only through their inline members. Both sides are built from these
// headers in one build; the version and the sizes below refuse any other.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Driver.h"
#include "vcl/Forms.h"
#include "vcl/Robot.h"

namespace vcl {

constexpr int BackendModuleVersion = 1;

// The kinds of control a back-end shows differently.
enum class TControlKind { Form, Label, Shape, Image, GroupBox, Panel, CheckBox, ComboBox, BitBtn, SpinButton,
                          TabSet, Notebook, Page, Other };

// What the module may ask of the layer, and the user's input it hands over.
// Every user action runs as one: a hint showing ends first, and whatever the
// action raises goes to the error box.
class IBackendHost {
public:
    virtual ~IBackendHost() = default;

    virtual TControlKind KindOf(const TControl& control) = 0;
    virtual TForm* ParentForm(const TControl& control) = 0;
    // The control as a parent of others, or null.
    virtual TWinControl* AsWinControl(TControl& control) = 0;
    virtual TFont FontOf(const TControl& control) = 0;
    // The layer's state that the module shows.
    virtual bool Showing(const TControl& control) = 0;
    virtual bool EffectivelyEnabled(const TControl& control) = 0;
    // The push button that Enter (or Esc) would press in the form.
    virtual TBitBtn* DialogButton(const TForm& form, bool cancel) = 0;
    virtual std::vector<TForm*> Forms() = 0;
    virtual TForm* ActiveForm() = 0;
    virtual bool Modal(const TForm& form) = 0;
    virtual bool TaskDisabled(const TForm& form) = 0;
    // An automation script plays the user: no native timer or pointer rest counts.
    virtual bool Automated() = 0;

    virtual void UserClick(TControl& control) = 0;
    virtual void UserKey(TForm& form, TKey key, TShiftState shift, char letter) = 0;
    virtual void UserPick(TComboBox& box, int index) = 0;
    virtual void UserSpinPress(TSpinButton& spin, bool up) = 0;
    virtual void UserSpinRelease(TSpinButton& spin) = 0;
    virtual void UserClickTab(TTabSet& tabs, int index) = 0;
    virtual void UserActivate(TForm& form) = 0;
    virtual void UserClose(TForm& form) = 0;
    virtual void UserMove(TForm& form, int left, int top) = 0;
    virtual void UserMouseRest(TControl* control) = 0;
    virtual void UserCancelHint() = 0;

    // The wake-up that PostWakeUp asked for has come.
    virtual void WokenUp() = 0;
    virtual void NativeTimerFired(int nativeId) = 0;
};

// What only the native toolkit can do: show the controls, pump and wait for
// its input, run its timers, and, for automation, play a user's input on its
// real input path and read back what it shows.
class INativeBackend {
public:
    virtual ~INativeBackend() = default;

    // The window driver's part.
    virtual std::unique_ptr<IControlPeer> CreatePeer(TControl& control) = 0;
    virtual int FrameWidth() = 0;
    virtual int FrameHeight() = 0;
    virtual void ShowHintFor(TControl* control, const std::string& text) = 0;
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;

    // Whether the calling thread may use the toolkit now.
    virtual bool UsableHere() = 0;
    // Handles native input that is there; with wait, waits for some first.
    // True when anything was handled.
    virtual bool Pump(bool wait) = 0;
    // Handles native input for this long.
    virtual void PumpFor(unsigned ms) = 0;
    // Asks for one WokenUp from the native loop, soon.
    virtual void PostWakeUp() = 0;
    // A modal showing of the form begins or ends: the host's own windows
    // take no input meanwhile.
    virtual void BeginModal(TForm& form) = 0;
    virtual void EndModal(TForm& form) = 0;
    virtual int StartTimer(unsigned intervalMs) = 0;
    virtual void StopTimer(int nativeId) = 0;
    virtual std::uint64_t TickMs() = 0;

    // Automation: each plays the user's input and waits until the toolkit
    // has handled it; an empty text, or what went wrong.
    virtual std::string Click(TControl& control) = 0;
    virtual std::string Key(TForm& form, TKey key, TShiftState shift, char letter) = 0;
    virtual std::string Pick(TComboBox& box, int index) = 0;
    virtual std::string SpinPress(TSpinButton& spin, bool up) = 0;
    virtual std::string SpinRelease(TSpinButton& spin) = 0;
    virtual std::string ClickTab(TTabSet& tabs, int index) = 0;
    virtual std::string Rest(TControl& control) = 0;
    virtual std::string Activate(TForm& form) = 0;
    virtual std::string CloseForm(TForm& form) = 0;
    virtual std::string MoveForm(TForm& form, int left, int top) = 0;
    // Handles whatever the input caused, until nothing is left.
    virtual void Settle() = 0;

    // What the toolkit shows; a control without a native widget shows nothing.
    virtual bool HasWidget(const TControl& control) = 0;
    virtual TShownState Shown(TControl& control) = 0;
    virtual TControl* ShownFocus() = 0;
    virtual TForm* ShownActiveForm() = 0;
    virtual std::string ShownHint() = 0;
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
    bool operator==(const TBackendModuleCheck&) const = default;
};

// The module's one entry point, by this name. It returns the native back-end
// (owned by the caller), or null with why set when it cannot serve: a check
// that differs, no display, or a toolkit that fails to start.
#define ZEMTAR_BACKEND_MODULE_ENTRY "zemtar_backend_module_open"
using TBackendModuleOpen = INativeBackend* (*)(const TBackendModuleCheck* check, IBackendHost* host,
                                               std::string* why);

} // namespace vcl
