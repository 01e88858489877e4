// Automation on the headless back-end: with no native input, the user's
// actions go straight to the controls' user entry points, and what is shown
// is what the peers recorded.
#include "vcl/Forms.h"
#include "vcl/UserInput.h"
#include "vcl/headless/HeadlessBackend.h"

namespace vcl::headless {

namespace {

// The character a key types, as a keyboard's translation gives it; none
// while Ctrl or Alt is held.
char TypedChar(TKey key, TShiftState shift, char letter)
{
    if (shift.Ctrl || shift.Alt)
        return 0;
    switch (key) {
    case TKey::Letter:
        return letter;
    case TKey::Space:
        return ' ';
    case TKey::Enter:
        return '\r';
    case TKey::Tab:
        return '\t';
    case TKey::Escape:
        return '\x1b';
    case TKey::Backspace:
        return '\b';
    default:
        return 0;
    }
}

class THeadlessRobot final : public IRobotDriver {
public:
    std::string Click(TControl& control) override
    {
        return UserAction(control, [&] { control.UserClick(); });
    }
    std::string Key(TForm& form, TKey key, TShiftState shift, char letter) override
    {
        UserAction(form, [&] { form.UserKey(key, shift, letter); });
        // Its character comes after it, to the same form, as a second input.
        if (const char c = TypedChar(key, shift, letter))
            UserInput([&] { form.UserChar(c); });
        return {};
    }
    std::string Pick(TComboBox& box, int index) override
    {
        return UserAction(box, [&] {
            box.SetFocus();
            box.UserPick(index);
        });
    }
    std::string SpinPress(TSpinButton& spin, bool up) override
    {
        return UserAction(spin, [&] { spin.UserPress(up); });
    }
    std::string SpinRelease(TSpinButton& spin) override
    {
        Guarded([&] { spin.UserRelease(); });
        return {};
    }
    std::string ClickTab(TTabSet& tabs, int index) override
    {
        return UserAction(tabs, [&] { tabs.UserClickTab(index); });
    }
    std::string Rest(TControl& control) override
    {
        Guarded([&] { Application().UserMouseRest(&control); });
        return {};
    }
    std::string Activate(TForm& form) override
    {
        return UserAction(form, [&] { Screen().SetActiveForm(&form); });
    }
    std::string CloseForm(TForm& form) override
    {
        return UserAction(form, [&] { form.UserClose(); });
    }
    std::string MoveForm(TForm& form, int left, int top) override
    {
        return UserAction(form, [&] { form.UserMove(left, top); });
    }

    TShownState Shown(TControl& control) override
    {
        auto* peer = PeerOf(&control);
        if (!peer)
            return {};
        TShownState s = peer->Shown;
        s.Visible = ShownVisible(control);
        s.Enabled = ShownEnabled(control);
        return s;
    }
    TControl* ShownFocus() override
    {
        auto* peer = PeerOf(ShownActiveForm());
        return peer ? peer->Focus : nullptr;
    }
    TForm* ShownActiveForm() override
    {
        for (auto* f : Screen().Forms())
            if (auto* peer = PeerOf(f); peer && peer->Active && peer->OwnVisible)
                return f;
        return nullptr;
    }
    std::string ShownHint() override { return static_cast<THeadlessWindowDriver&>(WindowDriver()).HintText; }
    bool KeepsOwnState() const override { return false; }

private:
    // Input into an inactive window activates it first, as a window manager
    // does.
    template <class F>
    static std::string UserAction(TControl& control, F&& action)
    {
        UserInput([&] {
            if (TForm* form = control.ParentForm(); form && !form->Active())
                Screen().SetActiveForm(form);
            action();
        });
        return {};
    }
};

} // namespace

std::unique_ptr<IRobotDriver> MakeRobot() { return std::make_unique<THeadlessRobot>(); }

} // namespace vcl::headless
