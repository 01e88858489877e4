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
    int Left = 0, Top = 0, Width = 0, Height = 0;
    TCursor Cursor = crDefault;
};

class IRobot {
public:
    virtual ~IRobot() = default;
    virtual std::string Click(TControl& control) = 0;
    // A key to the active form's focused window.
    virtual std::string Key(TKey key, TShiftState shift, char letter) = 0;
    virtual std::string Pick(TComboBox& box, int index) = 0;
    virtual std::string SpinPress(TSpinButton& spin, bool up) = 0;
    virtual std::string SpinRelease(TSpinButton& spin) = 0;
    virtual std::string ClickTab(TTabSet& tabs, int index) = 0;
    virtual std::string Rest(TControl& control) = 0;
    virtual std::string Activate(TForm& form) = 0;
    virtual std::string CloseForm(TForm& form) = 0;
    virtual std::string MoveForm(TForm& form, int left, int top) = 0;
    // Time passes: timers run and posted messages are delivered.
    virtual void Advance(unsigned ms) = 0;
    virtual void SetScreenSize(int width, int height) = 0;

    virtual TShownState Shown(TControl& control) = 0;
    virtual TControl* ShownFocus() = 0;
    virtual TForm* ShownActiveForm() = 0;
    virtual std::string ShownHint() = 0;
};

IRobot& Robot();

} // namespace vcl
