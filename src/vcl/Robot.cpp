// The layer's robot: the checks of what a user could do, and the comparison
// of what a back-end's windows show with the layer, after every action.
#include "vcl/Robot.h"

#include <functional>

#include "vcl/Driver.h"
#include "vcl/EventLoop.h"
#include "vcl/Forms.h"
#include "vcl/VirtualClock.h"

namespace vcl {

namespace {

// Needs both a peer and a non-zero handle from it; null counts as having no window.
bool HasWindow(const TControl* c) { return c && c->Peer() && c->Peer()->Handle() != 0; }

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Lists are compared as one string, and the quotes keep the single item "a b" apart from the two
// items "a" and "b".
std::string Join(const std::vector<std::string>& items)
{
    std::string out;
    for (auto& i : items)
        out += (out.empty() ? "" : " ") + Quote(i);
    return out;
}

// A control on a form is named "form.control"; a form, or a control on none, goes by its own name.
std::string NameOf(const TControl* c)
{
    if (!c)
        return "none";
    const TForm* f = c->ParentForm();
    return f && f != c ? f->Name + "." + c->Name : c->Name;
}

} // namespace

// An empty answer means that the user can get at the control, and any other text says why not; the
// robot's actions answer in the same way. Visible and enabled come from what the back-end shows,
// not from the layer, because that is what a user would face.
std::string TRobot::Reachable(TControl& control, bool needEnabled)
{
    TForm* form = control.ParentForm();
    if (!form || !HasWindow(form) || !HasWindow(&control))
        return control.Name + " has no window";
    const TShownState shown = RobotDriver().Shown(control);
    if (!shown.Visible)
        return control.Name + " is not visible";
    if (needEnabled && !shown.Enabled)
        return control.Name + " is disabled";
    return {};
}

// Runs the check, the action and the settling in that order, and returns the first complaint.
// After a refusal nothing is pumped or compared.
template <class F>
std::string TRobot::Play(TControl& control, bool needEnabled, F&& action)
{
    if (auto why = Reachable(control, needEnabled); !why.empty())
        return why;
    if (auto why = action(); !why.empty())
        return why;
    return Settle();
}

std::string TRobot::Settle()
{
    // Pumped before the comparison so that events the action left waiting are dealt with first. A
    // driver that keeps no state of its own gives nothing to compare.
    EventLoop().Pump();
    // A nested loop that ran out of input has already said what went wrong.
    if (!RobotDriver().KeepsOwnState() || EventLoop().InputEnded())
        return {};
    return Mismatch();
}

std::string TRobot::Click(TControl& control)
{
    // A tab set needs to know which tab is meant, so a plain click is refused before anything is
    // played.
    if (auto* tabs = dynamic_cast<TTabSet*>(&control))
        return "use a tab click for " + tabs->Name;
    return Play(control, true, [&] { return RobotDriver().Click(control); });
}

std::string TRobot::Key(TKey key, TShiftState shift, char letter)
{
    // The key goes to the form the back-end shows as active, which may differ from the layer's.
    // Play checks that form, not the focused control.
    TForm* form = RobotDriver().ShownActiveForm();
    if (!form)
        return "no form is active";
    return Play(*form, true, [&] { return RobotDriver().Key(*form, key, shift, letter); });
}

std::string TRobot::Pick(TComboBox& box, int index)
{
    // Checked against the layer's own items before the driver is asked; -1, which stands for no
    // choice, cannot be picked either.
    if (index < 0 || index >= static_cast<int>(box.Items().size()))
        return box.Name + " has no item " + std::to_string(index);
    return Play(box, true, [&] { return RobotDriver().Pick(box, index); });
}

std::string TRobot::SpinPress(TSpinButton& spin, bool up)
{
    // Press and release are separate actions, so Advance can let time pass between them. The layer
    // is compared after the press as well.
    return Play(spin, true, [&] { return RobotDriver().SpinPress(spin, up); });
}

std::string TRobot::SpinRelease(TSpinButton& spin)
{
    // Unchecked: a button held down is let go even where it has gone
    // disabled or hidden meanwhile.
    if (auto why = RobotDriver().SpinRelease(spin); !why.empty())
        return why;
    return Settle();
}

std::string TRobot::ClickTab(TTabSet& tabs, int index)
{
    // The index counts from 0: with three tabs, 0 to 2 are accepted.
    if (index < 0 || index >= static_cast<int>(tabs.Tabs().size()))
        return tabs.Name + " has no tab " + std::to_string(index);
    return Play(tabs, true, [&] { return RobotDriver().ClickTab(tabs, index); });
}

std::string TRobot::Rest(TControl& control)
{
    // A hint shows over a disabled control too.
    return Play(control, false, [&] { return RobotDriver().Rest(control); });
}

std::string TRobot::Activate(TForm& form)
{
    return Play(form, true, [&] { return RobotDriver().Activate(form); });
}

std::string TRobot::CloseForm(TForm& form)
{
    return Play(form, true, [&]() -> std::string {
        // Tested inside the action, so a form that is hidden or disabled is reported as such
        // before its lack of a close box is.
        if (!form.BorderIcons)
            return form.Name + " has no close box";
        return RobotDriver().CloseForm(form);
    });
}

std::string TRobot::MoveForm(TForm& form, int left, int top)
{
    return Play(form, true, [&] { return RobotDriver().MoveForm(form, left, top); });
}

// Only moves the clock: unlike the user actions, this does not go through Settle itself.
void TRobot::Advance(unsigned ms) { Clock().Advance(ms); }

void TRobot::SetScreenSize(int width, int height)
{
    // A flag marks the size as set, so both values hold from now on, even 0; the driver is no
    // longer asked.
    screenSet_ = true;
    screenWidth_ = width;
    screenHeight_ = height;
}

// Only a positive value overrides the driver; 0 or less hands the question back to it.
void TRobot::SetScreenPixelsPerInch(int ppi) { screenPpi_ = ppi; }

int TRobot::ScreenPixelsPerInch() const
{
    if (screenPpi_ > 0)
        return screenPpi_;
    const int ppi = ScreenDriver().PixelsPerInch();
    // A driver that reports nothing usable counts as 96, the scale at which forms are designed by
    // default.
    return ppi > 0 ? ppi : 96;
}

int TRobot::ScreenWidth() const { return screenSet_ ? screenWidth_ : ScreenDriver().Width(); }
int TRobot::ScreenHeight() const { return screenSet_ ? screenHeight_ : ScreenDriver().Height(); }

TShownState TRobot::Shown(TControl& control) { return RobotDriver().Shown(control); }
TControl* TRobot::ShownFocus() { return RobotDriver().ShownFocus(); }
TForm* TRobot::ShownActiveForm() { return RobotDriver().ShownActiveForm(); }
std::string TRobot::ShownHint() { return RobotDriver().ShownHint(); }

std::string TRobot::Mismatch()
{
    if (!ApplicationExists())
        return {};
    std::string why;
    std::function<void(TControl&)> check = [&](TControl& c) {
        if (!why.empty() || !HasWindow(&c))
            return;
        const TShownState s = Shown(c);
        std::string caption = c.Caption();
        std::vector<std::string> items;
        int index = -1;
        if (auto* box = dynamic_cast<TComboBox*>(&c)) {
            caption = box->Text();
            items = box->Items();
            index = box->ItemIndex();
        } else if (auto* tabs = dynamic_cast<TTabSet*>(&c)) {
            items = tabs->Tabs();
            index = tabs->TabIndex();
            caption = index >= 0 ? items[index] : std::string();
        }
        auto* box = dynamic_cast<TCheckBox*>(&c);
        auto differ = [&](const char* what, const std::string& shown, const std::string& layer) {
            if (why.empty() && shown != layer)
                why = NameOf(&c) + " shows " + what + " " + shown + ", the layer has " + layer;
        };
        auto b = [](bool v) { return std::string(v ? "true" : "false"); };
        auto bounds = [](int l, int t, int w, int h) {
            return std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(w) + " " + std::to_string(h);
        };
        // An open list's field may show the item the pointer rests on.
        const bool open = s.DroppedDown && dynamic_cast<TComboBox*>(&c);
        if (!open)
            differ("caption", Quote(s.Caption), Quote(caption));
        differ("visible", b(s.Visible), b(c.Showing()));
        differ("enabled", b(s.Enabled), b(c.EffectivelyEnabled()));
        differ("checked", b(s.Checked), b(box && box->Checked()));
        differ("items", Join(s.Items), Join(items));
        if (!open)
            differ("itemindex", std::to_string(s.ItemIndex), std::to_string(index));
        differ("bounds", bounds(s.Left, s.Top, s.Width, s.Height), bounds(c.Left(), c.Top(), c.Width(), c.Height()));
        differ("cursor", std::to_string(s.Cursor), std::to_string(c.Cursor()));
        if (auto* w = dynamic_cast<TWinControl*>(&c))
            for (auto* child : w->Controls())
                check(*child);
    };
    for (TForm* f : Screen().Forms())
        check(*f);
    if (!why.empty())
        return why;

    TForm* active = Screen().ActiveForm();
    if (active && !active->Visible())
        active = nullptr;
    if (TForm* shown = ShownActiveForm(); shown != active)
        return "the active form shows as " + NameOf(shown) + ", the layer has " + NameOf(active);
    if (active) {
        // A disabled control cannot hold the native focus.
        TControl* expected = active->ActiveControl();
        if (expected && !Shown(*expected).Enabled)
            expected = nullptr;
        if (TControl* shown = ShownFocus(); shown != expected)
            return "the focus shows on " + NameOf(shown) + ", the layer has " + NameOf(expected);
    }
    return {};
}

} // namespace vcl
