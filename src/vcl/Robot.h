#pragma once
// A back-end's input path and what it shows, for automation. Input goes in as
// a user's would; state comes back from what the back-end displays, never from
// the layer directly. Each call returns an empty text or what went wrong.
#include <string>
#include <vector>

#include "vcl/Controls.h"

namespace vcl {

struct TShownState {
    std::string Caption;
    bool Visible = false; // the control and all its parents show
    bool Enabled = false;
    bool Checked = false;
    int ItemIndex = -1;
    std::vector<std::string> Items;
    bool DroppedDown = false; // a list's drop-down shows
    int DroppedItems = 0; // the items it shows whole, from its first shown one
    int Left = 0, Top = 0, Width = 0, Height = 0;
    TCursor Cursor = crDefault;
};

// What a strip of tabs shows as its caption: the text of its selected tab,
// or none, from a peer's read-back of its items (ShownItems(items, index)).
template <class TShowingPeer>
std::string ShownSelectedItem(const TShowingPeer& peer)
{
    std::vector<std::string> items;
    int index = -1;
    peer.ShownItems(items, index);
    return index >= 0 && index < static_cast<int>(items.size()) ? items[index] : std::string();
}

// The back-end's part of automation: it plays the input natively on a
// control that the layer found the user could reach, and reads back what its
// windows show. An action returns an empty text or why it could not be played.
class IRobotDriver {
public:
    virtual ~IRobotDriver() = default;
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

    virtual TShownState Shown(TControl& control) = 0;
    virtual TControl* ShownFocus() = 0;
    virtual TForm* ShownActiveForm() = 0;
    virtual std::string ShownHint() = 0;
    // Native controls that keep state of their own must show the layer's
    // after every action; a back-end that shows only what the layer reports
    // has nothing to compare.
    virtual bool KeepsOwnState() const = 0;
};

// The robot of the layer, the same on every back-end, which automation plays
// the user with: it checks what a user could do (the item or tab exists, the
// control shows and takes input), lets the back-end play it, delivers what it
// caused and compares what shows.
class TRobot {
public:
    std::string Click(TControl& control);
    // A key to the active form's focused window.
    std::string Key(TKey key, TShiftState shift, char letter);
    std::string Pick(TComboBox& box, int index);
    std::string SpinPress(TSpinButton& spin, bool up);
    std::string SpinRelease(TSpinButton& spin);
    std::string ClickTab(TTabSet& tabs, int index);
    std::string Rest(TControl& control);
    std::string Activate(TForm& form);
    std::string CloseForm(TForm& form);
    std::string MoveForm(TForm& form, int left, int top);
    // Time passes: timers run and posted messages are delivered.
    void Advance(unsigned ms);
    void SetScreenSize(int width, int height);
    // The pixels per inch that forms made from now on are scaled to.
    void SetScreenPixelsPerInch(int ppi);

    TShownState Shown(TControl& control);
    TControl* ShownFocus();
    TForm* ShownActiveForm();
    std::string ShownHint();

    // The screen as the forms see it: the one a script set, or the platform's.
    int ScreenWidth() const;
    int ScreenHeight() const;
    int ScreenPixelsPerInch() const;
    // What every control shows against the layer's state; empty when they agree.
    std::string Mismatch();
    // Forgets the screen and pixels per inch a script set, for a fresh start in tests.
    void Reset()
    {
        screenSet_ = false;
        screenPpi_ = 0;
    }

private:
    // Checks that a user could reach the control now.
    std::string Reachable(TControl& control, bool needEnabled = true);
    // Plays an action on a reachable control and settles.
    template <class F>
    std::string Play(TControl& control, bool needEnabled, F&& action);
    // Ends a user action: what it caused is delivered and what shows checked.
    std::string Settle();

    bool screenSet_ = false;
    int screenWidth_ = 0, screenHeight_ = 0;
    int screenPpi_ = 0; // 0: the back-end's
};

// Made with the back-end's drivers on first use; ShutdownDrivers ends it.
TRobot& Robot();

} // namespace vcl
