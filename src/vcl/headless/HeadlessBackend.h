#pragma once
// The headless back-end: no pixels, a virtual clock, a screen of 640 x 480
// unless told otherwise, and user input from automation only.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "vcl/Driver.h"
#include "vcl/Robot.h"

namespace vcl::headless {

class THeadlessBackend final : public IWindowDriver, public IMessageDriver, public ITimerDriver,
                               public IScreenDriver, public IRobot {
public:
    // IWindowDriver
    std::unique_ptr<IControlPeer> CreatePeer(TControl& control) override;
    int FrameWidth() const override { return 8; }
    int FrameHeight() const override { return 28; }
    void ShowHintFor(TControl* control, const std::string& text) override;

    // IMessageDriver
    void Post(std::function<void()> message) override;
    void DispatchMessages() override;
    bool RunModalLoop(TForm& form, const std::function<bool()>& done) override;
    void SetUserInputSource(IUserInputSource* source) override;

    // ITimerDriver
    int SetTimer(unsigned intervalMs, std::function<void()> onTimer) override;
    void KillTimer(int id) override;
    std::uint64_t NowMs() const override { return now_; }

    // IScreenDriver
    int Width() const override { return screenWidth_; }
    int Height() const override { return screenHeight_; }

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
    TControl* ShownFocus() override;
    TForm* ShownActiveForm() override;
    std::string ShownHint() override { return hintText_; }

    // Forgets pending messages and timers, for a fresh start in tests.
    void Reset();
    std::size_t PendingMessages() const { return messages_.size(); }
    std::size_t ActiveTimers() const { return timers_.size(); }

private:
    struct TTimer {
        unsigned Interval;
        std::uint64_t Due;
        std::function<void()> OnTimer;
    };
    // Checks that a user could reach the control now.
    std::string Reachable(TControl& control, bool needEnabled = true);
    template <class F>
    std::string UserAction(TControl* control, F&& action);

    std::deque<std::function<void()>> messages_;
    std::map<int, TTimer> timers_;
    int nextTimer_ = 1;
    std::uint64_t now_ = 0;
    int screenWidth_ = 640, screenHeight_ = 480;
    IUserInputSource* source_ = nullptr;
    bool inputEnded_ = false;
    std::string hintText_;
    std::uintptr_t nextHandle_ = 0x100;
    bool dispatching_ = false;
};

THeadlessBackend& Backend();
void DestroyBackend();

} // namespace vcl::headless
