#pragma once
// The layer's drivers over a back-end module: the module shows the controls
// and plays input natively; what is the same for every toolkit (the posted
// queue, the modal loop and its rule for input that ran out, the virtual
// clock of automation, the robot's argument checks and the comparison of
// every native control with the layer) is kept here.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "vcl/Driver.h"
#include "vcl/Robot.h"
#include "vcl/module/BackendModule.h"

namespace vcl::module {

class TModuleBackend final : public IWindowDriver, public IMessageDriver, public ITimerDriver,
                             public IScreenDriver, public IRobot, public IBackendHost {
public:
    TModuleBackend() = default;
    ~TModuleBackend() override;
    // Takes the native back-end the module made.
    void SetNative(INativeBackend* native) { native_.reset(native); }
    INativeBackend& Native() { return *native_; }

    // IWindowDriver
    std::unique_ptr<IControlPeer> CreatePeer(TControl& control) override;
    int FrameWidth() const override { return native_->FrameWidth(); }
    int FrameHeight() const override { return native_->FrameHeight(); }
    void ShowHintFor(TControl* control, const std::string& text) override;

    // IMessageDriver
    void Post(std::function<void()> message) override;
    void DispatchMessages() override;
    bool RunModalLoop(TForm& form, const std::function<bool()>& done) override;
    void SetUserInputSource(IUserInputSource* source) override;
    bool UsableHere() override { return native_->UsableHere(); }

    // ITimerDriver
    int SetTimer(unsigned intervalMs, std::function<void()> onTimer) override;
    void KillTimer(int id) override;
    std::uint64_t NowMs() const override;

    // IScreenDriver
    int Width() const override { return screenSet_ ? screenWidth_ : native_->ScreenWidth(); }
    int Height() const override { return screenSet_ ? screenHeight_ : native_->ScreenHeight(); }

    // IRobot
    std::string Click(TControl& control) override;
    std::string Key(TKey key, TShiftState shift, char letter) override;
    std::string Pick(TComboBox& box, int index) override;
    std::string SpinPress(TSpinButton& spin, bool up) override;
    std::string SpinRelease(TSpinButton& spin) override;
    std::string ClickTab(TTabSet& tabs, int index) override;
    std::string Rest(TControl& control) override;
    std::string Activate(TForm& form) override;
    std::string CloseForm(TForm& form) override;
    std::string MoveForm(TForm& form, int left, int top) override;
    void Advance(unsigned ms) override;
    void SetScreenSize(int width, int height) override;
    TShownState Shown(TControl& control) override;
    TControl* ShownFocus() override { return native_->ShownFocus(); }
    TForm* ShownActiveForm() override { return native_->ShownActiveForm(); }
    std::string ShownHint() override { return native_->ShownHint(); }

    // IBackendHost
    TControlKind KindOf(const TControl& control) override;
    TForm* ParentForm(const TControl& control) override { return control.ParentForm(); }
    TWinControl* AsWinControl(TControl& control) override { return dynamic_cast<TWinControl*>(&control); }
    TFont FontOf(const TControl& control) override { return control.Font(); }
    bool Showing(const TControl& control) override { return control.Showing(); }
    bool EffectivelyEnabled(const TControl& control) override { return control.EffectivelyEnabled(); }
    TBitBtn* DialogButton(const TForm& form, bool cancel) override { return form.FindDialogButton(cancel); }
    std::vector<TForm*> Forms() override;
    TForm* ActiveForm() override;
    bool Modal(const TForm& form) override { return form.Modal(); }
    bool TaskDisabled(const TForm& form) override { return form.TaskDisabled; }
    bool Automated() override { return source_ != nullptr; }
    void UserClick(TControl& control) override;
    void UserKey(TForm& form, TKey key, TShiftState shift, char letter) override;
    void UserPick(TComboBox& box, int index) override;
    void UserSpinPress(TSpinButton& spin, bool up) override;
    void UserSpinRelease(TSpinButton& spin) override;
    void UserClickTab(TTabSet& tabs, int index) override;
    void UserActivate(TForm& form) override;
    void UserClose(TForm& form) override;
    void UserMove(TForm& form, int left, int top) override;
    void UserMouseRest(TControl* control) override;
    void UserCancelHint() override;
    void WokenUp() override { RunPosted(); }
    void NativeTimerFired(int nativeId) override;

    // What every native control shows against the layer's state; empty when
    // they agree.
    std::string Mismatch();

private:
    struct TTimer {
        bool Virtual = true;
        int NativeId = 0;
        unsigned Interval = 0;
        std::uint64_t Due = 0;
        std::function<void()> OnTimer;
    };
    void RunPosted();
    std::string Reachable(TControl& control, bool needEnabled = true);
    // Ends a robot's action: whatever it caused is handled and the native
    // state checked.
    std::string Settle(const std::string& why = {});
    // A user's action in the layer; what it raises goes to the error box.
    void UserInput(const std::function<void()>& action);

    std::unique_ptr<INativeBackend> native_;
    std::deque<std::function<void()>> posted_;
    std::map<int, TTimer> timers_;
    int nextTimer_ = 1;
    std::uint64_t now_ = 0;
    bool screenSet_ = false;
    int screenWidth_ = 0, screenHeight_ = 0;
    IUserInputSource* source_ = nullptr;
    bool inputEnded_ = false;
    bool dispatching_ = false;
};

} // namespace vcl::module
