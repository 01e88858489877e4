#pragma once
// Components and controls. Every behaviour that the forms rely on lives here,
// whatever back-end shows the controls. A setter tells the control's peer
// what it changed. Three run a handler too, as a click would, unless given
// TCallback::Skip: TCheckBox::SetChecked and TTabSet's SetTabs and
// SetTabIndex run OnClick. In vcl/Forms.h, TScreen::SetActiveForm runs
// OnActivate unless told to skip it, and a form's SetVisible (Show, Hide)
// always runs it for the form it activates. No other setter runs one:
// SetItemIndex never runs OnChange, which only a user's pick does. The User*
// methods are the one place where a user's input becomes events. Plain
// fields are either fixed before the control's window exists, which their
// declaration says, or show nothing and are read when they are used.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Driver.h"
#include "vcl/Graphics.h"

namespace vcl {

class TComponent;
class TWinControl;
class TForm;

using TObject = TComponent;
using TNotifyEvent = std::function<void(TObject* sender)>;

// Default handler: dispatch never checks for an empty event.
inline void NoEvent(TObject*) {}

// Whether a setter runs the handler that its change would run.
enum class TCallback { Run, Skip };

// A character the user typed; Backspace types '\b'.
using TKeyPressEvent = std::function<void(TObject* sender, char key)>;

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7;

using TCursor = int;
constexpr TCursor crDefault = 0, crDrag = -12;

enum class TAlign { alNone, alBottom, alClient };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TButtonStyle { bsAutoDetect, bsWin31, bsNew };
enum class TBevelCut { bvNone, bvLowered, bvRaised };
enum class TShapeType { stRectangle, stCircle };

// Letter: a key that types a character of its own (a letter, digit, point or
// minus), named by that character.
enum class TKey { None, Enter, Escape, Tab, Space, Up, Down, Left, Right, PageUp, PageDown, Backspace, F1, F4, Letter };
struct TShiftState {
    bool Shift = false, Ctrl = false, Alt = false;
    bool None() const { return !Shift && !Ctrl && !Alt; }
};

// The kinds of control a back-end shows differently.
enum class TControlKind {
    Form,
    Label,
    Shape,
    Image,
    GroupBox,
    Panel,
    CheckBox,
    ComboBox,
    BitBtn,
    SpinButton,
    TabSet,
    Notebook,
    Page,
    Other
};

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    virtual const char* ClassName() const { return "TComponent"; }
    TComponent* Owner() const { return owner_; }
    std::string Name;
    // Components this one owns, in creation order; destroyed with it.
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(std::string_view name) const;
    // Destroys an owned component now.
    void DestroyComponent(TComponent* component);

protected:
    // Destroys every owned component, newest first; derived destructors call
    // it while their own members still live.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }
    virtual TControlKind Kind() const { return TControlKind::Other; }
    // The control as a parent of others, or null.
    virtual TWinControl* AsWinControl() { return nullptr; }

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);
    TForm* ParentForm() const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string_view hint);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    const TFont& Font() const;
    void SetFont(const TFont& font);
    bool ParentFont() const { return parentFont_; }
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    // Fixed before the window exists.
    TColor Color = clBtnFace;
    // Read when help is asked for.
    int HelpContext = 0;

    // Visible here and in every parent up to the form, the form included.
    bool Showing() const;
    // Enabled here and in every parent up to the form, the form included.
    bool EffectivelyEnabled() const;

    TNotifyEvent OnClick = NoEvent;
    // Runs OnClick; what a click does beyond that is the control's.
    virtual void Click();

    // A user's mouse click on the control.
    virtual void UserClick();

    IControlPeer* Peer() const { return peer_.get(); }
    void CreatePeers();
    void DestroyPeers();
    void Changed(TProp what);

private:
    friend class TWinControl;
    friend class TForm;
    // A length that the form's scaling set, and the designed one it came
    // from: slots for left, top, width, height and font height. A length that
    // changed since is taken as it is now when the form next scales.
    struct TScaleMemo {
        int Designed[5] = {};
        int Given[5] = {};
        bool Known[5] = {};
        int Rescale(int slot, int now, int from, int to, int designed);
    };
    TScaleMemo scale_;
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::string caption_, hint_;
    bool visible_ = true, enabled_ = true, parentFont_ = true;
    TCursor cursor_ = crDefault;
    TFont font_;
    TAlign align_ = TAlign::alNone;
    std::unique_ptr<IControlPeer> peer_;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    const char* ClassName() const override { return "TWinControl"; }
    TWinControl* AsWinControl() override { return this; }

    // Children in the order they got this parent.
    const std::vector<TControl*>& Controls() const { return controls_; }
    // Read when the focus moves; nothing shows them.
    int TabOrder = -1;
    bool TabStop = false;
    // Shown over other controls, as a panel that edits one value: while it
    // shows, the controls beneath it take no focus by Tab and no keys. It
    // takes the focus when it shows and gives it back when it hides.
    bool Overlay = false;

    // Focusable: this control and its parents below the form visible and enabled.
    bool CanFocus() const;
    // Makes the control the focused one of its form.
    void SetFocus();
    bool Focused() const;

    // Whether the focused control handles this key itself.
    virtual bool WantsKey(TKey key, TShiftState shift) const { return false; }
    virtual void KeyDown(TKey key, TShiftState shift) {}
    // Takes the characters typed on this control or on any control inside
    // it that has no handler of its own; empty: they go on outwards.
    TKeyPressEvent OnKeyPress;

    void SetBounds(int left, int top, int width, int height) override;
    // Places the aligned children inside the client area.
    void Realign();
    virtual int ClientWidth() const { return Width(); }
    virtual int ClientHeight() const { return Height(); }

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};

// Every control below parent, each before its own children.
template <class F>
void ForEachControl(const TWinControl& parent, F&& f)
{
    for (TControl* c : parent.Controls()) {
        f(*c);
        if (auto* w = dynamic_cast<const TWinControl*>(c))
            ForEachControl(*w, f);
    }
}

class TLabel : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TLabel"; }
    TControlKind Kind() const override { return TControlKind::Label; }
    // Fixed before the window exists.
    TAlignment Alignment = TAlignment::taLeftJustify;
    bool Transparent = false;
    // The control this label belongs to, for assistive tools: it names a
    // control without a caption of its own, and is the value of one with
    // (vcl/AccessibleName.h). Read when asked for.
    TWinControl* FocusControl = nullptr;
};

class TShape : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TShape"; }
    TControlKind Kind() const override { return TControlKind::Shape; }
    // Fixed before the window exists.
    TShapeType Shape = TShapeType::stRectangle;
    TColor BrushColor = clWhite;
};

// A picture the platform has of its own, which a back-end may show in place
// of the drawn one.
enum class TSystemIcon { None, Warning, Error, Information, Confirmation };

class TImage : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TImage"; }
    TControlKind Kind() const override { return TControlKind::Image; }
    // Read as a field; its setter shows the new picture.
    const TBitmap& Picture = picture_;
    void SetPicture(TBitmap picture);
    // Fixed before the window exists.
    bool Stretch = false;
    TSystemIcon SystemIcon = TSystemIcon::None;

private:
    TBitmap picture_;
};

class TGroupBox : public TWinControl {
public:
    using TWinControl::TWinControl;
    const char* ClassName() const override { return "TGroupBox"; }
    TControlKind Kind() const override { return TControlKind::GroupBox; }
};

class TPanel : public TWinControl {
public:
    using TWinControl::TWinControl;
    const char* ClassName() const override { return "TPanel"; }
    TControlKind Kind() const override { return TControlKind::Panel; }
    // Fixed before the window exists.
    TBevelCut BevelInner = TBevelCut::bvNone;
    TBevelCut BevelOuter = TBevelCut::bvRaised;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);
    const char* ClassName() const override { return "TCheckBox"; }
    TControlKind Kind() const override { return TControlKind::CheckBox; }
    bool Checked() const { return checked_; }
    // A change runs OnClick before returning, unless told to skip it.
    void SetChecked(bool checked, TCallback callback = TCallback::Run);
    void UserClick() override;
    bool WantsKey(TKey key, TShiftState shift) const override;
    void KeyDown(TKey key, TShiftState shift) override;

private:
    bool checked_ = false;
};

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    const char* ClassName() const override { return "TComboBox"; }
    TControlKind Kind() const override { return TControlKind::ComboBox; }
    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items);
    // Replacing an item's text deletes and re-inserts it: a selected item
    // loses its selection.
    void SetItem(int index, std::string_view text);
    int ItemIndex() const { return itemIndex_; }
    // An index outside the list leaves no selection.
    void SetItemIndex(int index);
    // The selected item's text, or empty.
    std::string Text() const;
    TNotifyEvent OnChange = NoEvent;
    // A user's pick from the list: runs OnChange when the selection changes.
    void UserPick(int index);
    // Whether the list is dropped down. While it is, Enter confirms the item
    // the list highlights and Esc closes it: neither reaches the dialog.
    bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool dropped);
    // The back-end's list opened or closed by itself (a click, lost focus).
    void UserDropDown(bool dropped) { droppedDown_ = dropped; }
    // The platform's key, or Alt+Down, opens the list; Alt+Up closes it too.
    static bool OpensList(TKey key, TShiftState shift);
    // The platform's plain key that opens a focused list.
    static TKey ListOpenKey();
    bool WantsKey(TKey key, TShiftState shift) const override;
    void KeyDown(TKey key, TShiftState shift) override;
    void UserClick() override;

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    bool droppedDown_ = false;
};

class TBitBtn : public TWinControl {
public:
    explicit TBitBtn(TComponent* owner);
    const char* ClassName() const override { return "TBitBtn"; }
    TControlKind Kind() const override { return TControlKind::BitBtn; }
    bool Default() const { return default_; }
    void SetDefault(bool v);
    // Read when the button is pressed (Cancel: by Esc); nothing shows them.
    bool Cancel = false;
    TModalResult ModalResult = mrNone;
    // Read as fields; their setters draw the button again.
    const TBitmap& Glyph = glyph_;
    const int& NumGlyphs = numGlyphs_;
    const int& Margin = margin_;
    const int& Spacing = spacing_;
    void SetGlyph(TBitmap glyph);
    void SetNumGlyphs(int n);
    void SetMargin(int margin);
    void SetSpacing(int spacing);
    // Fixed before the window exists.
    TButtonStyle Style = TButtonStyle::bsAutoDetect;
    // Copies ModalResult to the form, then runs OnClick.
    void Click() override;
    void UserClick() override;
    bool WantsKey(TKey key, TShiftState shift) const override;
    void KeyDown(TKey key, TShiftState shift) override;

private:
    bool default_ = false;
    TBitmap glyph_;
    int numGlyphs_ = 1;
    int margin_ = -1;
    int spacing_ = 4;
};

class TSpinButton : public TWinControl {
public:
    explicit TSpinButton(TComponent* owner);
    ~TSpinButton() override;
    const char* ClassName() const override { return "TSpinButton"; }
    TControlKind Kind() const override { return TControlKind::SpinButton; }
    // Read as fields; their setters draw the button again.
    const TBitmap& UpGlyph = upGlyph_;
    const TBitmap& DownGlyph = downGlyph_;
    void SetUpGlyph(TBitmap glyph);
    void SetDownGlyph(TBitmap glyph);
    TNotifyEvent OnUpClick = NoEvent;
    TNotifyEvent OnDownClick = NoEvent;
    // What one step changes the value by, as spoken ("0.10"); nothing shows it.
    const std::string& StepText() const { return stepText_; }
    void SetStepText(std::string_view text);
    // Pressing steps once at once, again after 400 ms and then every 100 ms
    // until released.
    void UserPress(bool up);
    void UserRelease();
    bool Pressed() const { return timer_ != 0; }
    bool WantsKey(TKey key, TShiftState shift) const override;
    void KeyDown(TKey key, TShiftState shift) override;
    static constexpr unsigned FirstRepeatMs = 400, RepeatMs = 100;

private:
    void Step();
    void OnTimer();
    TBitmap upGlyph_, downGlyph_;
    std::string stepText_;
    bool up_ = true;
    int timer_ = 0;
    bool repeating_ = false;
};

class TTabSet : public TWinControl {
public:
    explicit TTabSet(TComponent* owner);
    const char* ClassName() const override { return "TTabSet"; }
    TControlKind Kind() const override { return TControlKind::TabSet; }
    const std::vector<std::string>& Tabs() const { return tabs_; }
    // Selects no tab and then, the list not being empty, tab 0, which runs
    // OnClick unless told to skip it.
    void SetTabs(std::vector<std::string> tabs, TCallback callback = TCallback::Run);
    int TabIndex() const { return tabIndex_; }
    // A change of the selected tab runs OnClick, unless told to skip it.
    void SetTabIndex(int index, TCallback callback = TCallback::Run);
    void UserClickTab(int index);
    // The keyboard's way to the next (previous) tab, round from the last to
    // the first: a click on that tab.
    void UserStepTab(bool forward);
    // Fixed before the window exists.
    int StartMargin = 5, EndMargin = 5;

private:
    std::vector<std::string> tabs_;
    int tabIndex_ = -1;
};

class TPage : public TWinControl {
public:
    using TWinControl::TWinControl;
    const char* ClassName() const override { return "TPage"; }
    TControlKind Kind() const override { return TControlKind::Page; }
};

class TNotebook : public TWinControl {
public:
    explicit TNotebook(TComponent* owner);
    const char* ClassName() const override { return "TNotebook"; }
    TControlKind Kind() const override { return TControlKind::Notebook; }
    TPage* AddPage(std::string_view caption);
    const std::vector<TPage*>& Pages() const { return pages_; }
    int PageIndex() const { return pageIndex_; }
    // Shows the page and hides the one shown until now.
    void SetPageIndex(int index);

private:
    std::vector<TPage*> pages_;
    int pageIndex_ = -1;
};

// Makes a control of type T owned by owner with the given parent and name.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, std::string_view name)
{
    auto* c = new T(owner);
    c->Name = std::string(name);
    if (parent)
        c->SetParent(parent);
    return c;
}

} // namespace vcl
