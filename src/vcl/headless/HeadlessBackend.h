#pragma once
// The headless back-end: no pixels, no native input and no clock of its own
// (time is virtual only), a screen of 640 x 480, and user input from
// automation only, which its robot hands to the controls' user actions.
#include <cstdint>
#include <memory>
#include <string>

#include "vcl/Driver.h"
#include "vcl/Robot.h"

namespace vcl::headless {

struct TKinds; // what a class of control is, found once per class

// What the back-end shows of one control. It is refreshed only when the layer
// reports a change, so a change the layer forgets to report shows up in tests.
class THeadlessPeer final : public IControlPeer {
public:
    THeadlessPeer(TControl& control, std::uintptr_t handle);
    THeadlessPeer(TControl& control, std::uintptr_t handle, const TKinds& kinds);
    void Changed(TProp what) override;
    std::uintptr_t Handle() const override { return handle_; }

    TShownState Shown;
    // How often the layer reported each kind of change, for tests that it
    // reports none that is none.
    int Reports[32] = {};
    int Reported(TProp what) const { return Reports[static_cast<int>(what)]; }
    bool OwnVisible = false;
    bool OwnEnabled = false;
    TControl* Focus = nullptr;
    bool Active = false;

private:
    TControl& control_;
    std::uintptr_t handle_;
    TComboBox* const box_;
    TTabSet* const tabs_;
    TForm* const form_;
    TCheckBox* const checkBox_;
};

THeadlessPeer* PeerOf(const TControl* c);
// The control and every parent show, or take input.
bool ShownVisible(const TControl& c);
bool ShownEnabled(const TControl& c);

class THeadlessWindowDriver final : public IWindowDriver {
public:
    std::unique_ptr<IControlPeer> CreatePeer(TControl& control) override;
    int FrameWidth(int ppi) const override { return MulDiv(8, ppi, 96); }
    int FrameHeight(int ppi) const override { return MulDiv(28, ppi, 96); }
    void ShowHintFor(TControl* control, const std::string& text) override;

    std::string HintText;

private:
    std::uintptr_t nextHandle_ = 0x100;
};

// Nothing native ever comes: a loop without a script ends at once.
class THeadlessEventDriver final : public IEventDriver {
public:
    TNativeEvent HandleNext() override { return TNativeEvent::None; }
    bool Wait(unsigned) override { return false; }
    void Wake() override {}
};

class THeadlessScreenDriver final : public IScreenDriver {
public:
    int Width() const override { return 640; }
    int Height() const override { return 480; }
};

std::unique_ptr<IRobotDriver> MakeRobot();

// Forgets pending messages, timers, the screen a script set and the hint,
// for a fresh start in tests.
void Reset();

} // namespace vcl::headless
