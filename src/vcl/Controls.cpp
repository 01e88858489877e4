#include "vcl/Controls.h"

#include <algorithm>

#include "vcl/AccessibleName.h"
#include "vcl/Forms.h"
#include "vcl/VirtualClock.h"

namespace vcl {

namespace {

// Stores a setting that the control shows and tells its peer, when it changes.
template <class T>
void Show(TControl& control, T& setting, T value, TProp what)
{
    if (setting == value)
        return;
    setting = std::move(value);
    control.Changed(what);
}

} // namespace

// ---- TComponent

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_) {
        auto& v = owner_->components_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void TComponent::DestroyComponents()
{
    // Newest first, so that children go before their parents.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // The entry is already off the list, so with the owner cleared the destructor has nothing
        // to search for here.
        c->owner_ = nullptr;
        delete c;
    }
}

// Looks only at directly owned components, oldest first, so the earlier of two equal names wins.
// Gives null when none matches.
TComponent* TComponent::FindComponent(std::string_view name) const
{
    for (auto* c : components_)
        if (c->Name == name)
            return c;
    return nullptr;
}

void TComponent::DestroyComponent(TComponent* component)
{
    // Only pointers are compared, so a component that this one does not own is left alone and
    // never dereferenced.
    if (std::find(components_.begin(), components_.end(), component) != components_.end())
        delete component; // its destructor leaves our list
}

// ---- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl()
{
    if (ApplicationExists())
        Application().ControlDestroyed(this);
    peer_.reset();
    if (parent_) {
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (TForm* f = parent_->ParentForm())
            f->ForgetControl(this);
    }
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent_ == parent)
        return;
    if (parent_) {
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        // Under a parent without a peer nothing is created yet; the parent's CreatePeers reaches
        // this control later through controls_.
        if (parent_->Peer())
            CreatePeers();
    }
}

TForm* TControl::ParentForm() const
{
    const TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed(TProp::Bounds);
    // An aligned control cannot keep bounds of its own choice: the parent puts it back in place.
    // Realign calls SetBounds in turn, and that recursion ends at the equality test above once
    // nothing moves.
    if (parent_ && align_ != TAlign::alNone)
        parent_->Realign();
}

void TControl::SetCaption(std::string_view caption)
{
    if (caption_ == caption)
        return;
    caption_ = std::string(caption);
    Changed(TProp::Caption);
}

void TControl::SetHint(std::string_view hint)
{
    if (hint_ == hint)
        return;
    hint_ = std::string(hint);
    Changed(TProp::Hint);
}

void TControl::SetVisible(bool visible)
{
    if (visible_ == visible)
        return;
    visible_ = visible;
    Changed(TProp::Visible);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->Overlay)
        if (TForm* f = ParentForm(); f && f != this)
            f->OverlayVisibilityChanged(*w, visible);
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    Changed(TProp::Enabled);
}

void TControl::SetCursor(TCursor cursor)
{
    if (cursor_ == cursor)
        return;
    cursor_ = cursor;
    Changed(TProp::Cursor);
}

const TFont& TControl::Font() const
{
    if (parentFont_ && parent_)
        return parent_->Font();
    return font_;
}

void TControl::SetFont(const TFont& font)
{
    // Compares with the font in effect, which may be the parent's, so this must come before
    // parentFont_ is cleared. Setting the inherited font again tells the peer nothing but still
    // detaches the control from later changes of the parent's font.
    const bool same = Font() == font;
    font_ = font;
    parentFont_ = false;
    if (!same)
        Changed(TProp::Font);
}

void TControl::SetAlign(TAlign align)
{
    align_ = align;
    if (parent_)
        parent_->Realign();
}

bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_)
            return false;
    return true;
}

bool TControl::EffectivelyEnabled() const
{
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->enabled_)
            return false;
    const TForm* f = ParentForm();
    return !(f && f->TaskDisabled);
}

void TControl::Click() { OnClick(this); }

void TControl::UserClick() { Click(); }

void TControl::CreatePeers()
{
    if (!peer_)
        peer_ = WindowDriver().CreatePeer(*this);
    // The control's own peer comes first, its children's after it. The loop walks a copy, so it
    // stays valid if creating a peer alters the child list. Controls that have a peer keep it,
    // which lets this run again on a partly built tree.
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (auto* c : std::vector<TControl*>(w->Controls()))
            c->CreatePeers();
}

void TControl::DestroyPeers()
{
    // The reverse of CreatePeers: the children's peers go before the one that contains them.
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (auto* c : w->Controls())
            c->DestroyPeers();
    peer_.reset();
}

void TControl::Changed(TProp what)
{
    if (!peer_)
        return;
    peer_->Changed(what);
    for (const TAccessibleEvent& e : AccessibleEvents(*this, what))
        if (IControlPeer* p = e.Control->Peer())
            p->Announce(e.Change);
}

// Scales from the remembered designed length, not from the last result, so that rounding does not
// add up over repeated scalings. With designed 96, a length of 40 going from 96 to 120 gives 50;
// going back, 50 equals Given, so the kept 40 is used and comes out as 40. If the length was
// changed to 60 in between, it no longer matches, and the new designed length is 60 * 96 / 120 =
// 48. Both from and designed must be nonzero.
int TControl::TScaleMemo::Rescale(int slot, int now, int from, int to, int designed)
{
    if (!Known[slot] || Given[slot] != now)
        Designed[slot] = MulDiv(now, designed, from);
    Known[slot] = true;
    Given[slot] = MulDiv(Designed[slot], to, designed);
    return Given[slot];
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl()
{
    // Owned children erase themselves from controls_ as they die, so they must go while that
    // vector still lives. Children left after this belong to another owner and survive without a
    // parent.
    DestroyComponents();
    for (auto* c : controls_)
        c->parent_ = nullptr;
    controls_.clear();
}

bool TWinControl::CanFocus() const
{
    const TForm* form = ParentForm();
    if (!form)
        return false;
    // The walk stops below the form, so a form that is hidden or disabled itself does not make its
    // controls unfocusable.
    for (const TControl* c = this; c && c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    if (TForm* f = ParentForm())
        f->SetActiveControl(this);
}

bool TWinControl::Focused() const
{
    const TForm* f = ParentForm();
    return f && f->ActiveControl() == this && f->Active();
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    // Taken before the base call overwrites the old size. The children are placed afterwards
    // because the client area follows from the new size.
    bool resized = width != Width() || height != Height();
    TControl::SetBounds(left, top, width, height);
    if (resized)
        Realign();
}

// Stacks the bottom-aligned children upwards in child order, then gives the rest to the
// client-aligned ones. In a client height of 100, bottom children 20 and 30 high land at 80 and
// 50, leaving a client child 50 high. Bottom children taller than the area leave it a height of 0,
// not a negative one. Several client children share the same rectangle.
void TWinControl::Realign()
{
    int top = 0, bottom = ClientHeight();
    int width = ClientWidth();
    for (auto* c : controls_)
        if (c->Align() == TAlign::alBottom) {
            bottom -= c->Height();
            c->SetBounds(0, bottom, width, c->Height());
        }
    for (auto* c : controls_)
        if (c->Align() == TAlign::alClient)
            c->SetBounds(0, top, width, std::max(0, bottom - top));
}

// ---- TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) { TabStop = true; }

void TCheckBox::SetChecked(bool checked, TCallback callback)
{
    if (checked_ == checked)
        return;
    checked_ = checked;
    Changed(TProp::Checked);
    if (callback == TCallback::Run)
        Click();
}

void TCheckBox::UserClick()
{
    SetFocus();
    SetChecked(!checked_);
}

bool TCheckBox::WantsKey(TKey key, TShiftState shift) const { return key == TKey::Space && shift.None(); }

void TCheckBox::KeyDown(TKey key, TShiftState) { SetChecked(!checked_); }

// ---- TComboBox

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) { TabStop = true; }

void TComboBox::SetItems(std::vector<std::string> items)
{
    const bool same = items == items_;
    items_ = std::move(items);
    if (!same)
        Changed(TProp::Items);
    // The selection is dropped even when the new list equals the old one. OnChange does not run,
    // as this is no pick by the user.
    if (itemIndex_ != -1) {
        itemIndex_ = -1;
        Changed(TProp::ItemIndex);
    }
}

void TComboBox::SetItem(int index, std::string_view text)
{
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return;
    // The same text put back still deselects the item, but changes no item.
    const bool same = items_[index] == text;
    if (!same)
        items_[index] = std::string(text);
    if (itemIndex_ == index) {
        itemIndex_ = -1;
        Changed(TProp::ItemIndex);
    }
    if (!same)
        Changed(TProp::Items);
}

void TComboBox::SetItemIndex(int index)
{
    // An index out of range deselects instead of being ignored: 5 in a list of three becomes -1.
    if (index < -1 || index >= static_cast<int>(items_.size()))
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    Changed(TProp::ItemIndex);
}

std::string TComboBox::Text() const { return itemIndex_ >= 0 ? items_[itemIndex_] : std::string(); }

void TComboBox::UserPick(int index)
{
    if (index < 0 || index >= static_cast<int>(items_.size()) || index == itemIndex_)
        return;
    SetItemIndex(index);
    OnChange(this);
}

void TComboBox::SetDroppedDown(bool dropped)
{
    if (droppedDown_ == dropped)
        return;
    droppedDown_ = dropped;
    Changed(TProp::DroppedDown);
}

TKey TComboBox::ListOpenKey() { return WindowDriver().ListOpenKey() == TListOpenKey::Space ? TKey::Space : TKey::F4; }

bool TComboBox::OpensList(TKey key, TShiftState shift)
{
    if (key == TKey::Down || key == TKey::Up)
        return shift.Alt && !shift.Ctrl && !shift.Shift;
    return key == ListOpenKey() && shift.None();
}

bool TComboBox::WantsKey(TKey key, TShiftState shift) const
{
    if (droppedDown_ && (key == TKey::Enter || key == TKey::Escape) && shift.None())
        return true;
    if (OpensList(key, shift))
        return true;
    return (key == TKey::Up || key == TKey::Down) && !shift.Ctrl && !shift.Alt;
}

void TComboBox::KeyDown(TKey key, TShiftState shift)
{
    if (droppedDown_ && (key == TKey::Enter || key == TKey::Escape) && shift.None()) {
        // Only the list closes; Enter takes the item it highlights.
        const int highlighted = key == TKey::Enter && Peer() ? Peer()->DroppedItem() : -1;
        SetDroppedDown(false);
        if (highlighted >= 0)
            UserPick(highlighted);
        return;
    }
    if (OpensList(key, shift)) {
        SetDroppedDown(!droppedDown_);
        return;
    }
    int last = static_cast<int>(items_.size()) - 1;
    int next = key == TKey::Down ? std::min(itemIndex_ + 1, last) : std::max(itemIndex_ - 1, 0);
    if (itemIndex_ < 0)
        next = last >= 0 ? 0 : -1;
    if (next >= 0)
        UserPick(next);
}

void TComboBox::UserClick() { SetFocus(); }

// ---- TBitBtn

TBitBtn::TBitBtn(TComponent* owner) : TWinControl(owner) { TabStop = true; }

void TBitBtn::SetDefault(bool v)
{
    if (default_ == v)
        return;
    default_ = v;
    Changed(TProp::Default);
}

void TBitBtn::SetGlyph(TBitmap glyph) { Show(*this, glyph_, std::move(glyph), TProp::Glyph); }
void TBitBtn::SetNumGlyphs(int n) { Show(*this, numGlyphs_, n, TProp::Glyph); }
void TBitBtn::SetMargin(int margin) { Show(*this, margin_, margin, TProp::Glyph); }
void TBitBtn::SetSpacing(int spacing) { Show(*this, spacing_, spacing, TProp::Glyph); }

void TBitBtn::Click()
{
    // The form gets the result before OnClick runs, so a handler can still replace it.
    if (TForm* f = ParentForm())
        f->ModalResult = ModalResult;
    TControl::Click();
}

void TBitBtn::UserClick()
{
    SetFocus();
    Click();
}

bool TBitBtn::WantsKey(TKey key, TShiftState shift) const
{
    return (key == TKey::Space || key == TKey::Enter) && shift.None();
}

void TBitBtn::KeyDown(TKey, TShiftState) { Click(); }

// ---- TSpinButton

TSpinButton::TSpinButton(TComponent* owner) : TWinControl(owner) { TabStop = true; }

TSpinButton::~TSpinButton()
{
    // The timer's callback holds a bare pointer to this button, so it must not outlive it.
    if (timer_)
        Clock().KillTimer(timer_);
}

void TSpinButton::SetUpGlyph(TBitmap glyph) { Show(*this, upGlyph_, std::move(glyph), TProp::Glyph); }
void TSpinButton::SetDownGlyph(TBitmap glyph) { Show(*this, downGlyph_, std::move(glyph), TProp::Glyph); }
void TSpinButton::SetStepText(std::string_view text) { Show(*this, stepText_, std::string(text), TProp::StepText); }

// ---- TImage

void TImage::SetPicture(TBitmap picture) { Show(*this, picture_, std::move(picture), TProp::Glyph); }

void TSpinButton::Step()
{
    if (up_)
        OnUpClick(this);
    else
        OnDownClick(this);
}

void TSpinButton::UserPress(bool up)
{
    // Ends a press still in progress, so that its timer is not lost when timer_ is overwritten.
    UserRelease();
    SetFocus();
    up_ = up;
    repeating_ = false;
    // Started before the step, so that a handler calling UserRelease finds this timer and stops
    // it.
    timer_ = Clock().SetTimer(FirstRepeatMs, [this] { OnTimer(); });
    Step();
}

void TSpinButton::OnTimer()
{
    // The first tick swaps the long delay for the short interval, so steps come at 0, 400, 500 and
    // 600 ms.
    if (!repeating_) {
        Clock().KillTimer(timer_);
        repeating_ = true;
        timer_ = Clock().SetTimer(RepeatMs, [this] { OnTimer(); });
    }
    // A step that raises ends the repetition, as releasing would.
    try {
        Step();
    } catch (...) {
        UserRelease();
        throw;
    }
}

void TSpinButton::UserRelease()
{
    if (timer_)
        Clock().KillTimer(timer_);
    timer_ = 0;
    repeating_ = false;
}

bool TSpinButton::WantsKey(TKey key, TShiftState shift) const
{
    return (key == TKey::Up || key == TKey::Down) && shift.None();
}

void TSpinButton::KeyDown(TKey key, TShiftState)
{
    up_ = key == TKey::Up;
    Step();
}

// ---- TTabSet

TTabSet::TTabSet(TComponent* owner) : TWinControl(owner) {}

void TTabSet::SetTabs(std::vector<std::string> tabs, TCallback callback)
{
    const bool same = tabs == tabs_;
    const int old = tabIndex_;
    tabs_ = std::move(tabs);
    // No tab, then the first: OnClick runs as the selection comes to it. The
    // back-end never sees an index past the tabs.
    tabIndex_ = tabs_.empty() ? -1 : 0;
    if (!same)
        Changed(TProp::Tabs);
    if (tabIndex_ != old)
        Changed(TProp::TabIndex);
    // Tests the new index, not whether it changed: tab 0 may now stand for something else, so
    // OnClick runs even if it was selected before.
    if (tabIndex_ == 0 && callback == TCallback::Run)
        Click();
}

void TTabSet::SetTabIndex(int index, TCallback callback)
{
    // Unlike in TComboBox, an index out of range leaves the selection as it is; -1 is accepted and
    // deselects.
    if (index < -1 || index >= static_cast<int>(tabs_.size()) || index == tabIndex_)
        return;
    tabIndex_ = index;
    Changed(TProp::TabIndex);
    if (callback == TCallback::Run)
        Click();
}

void TTabSet::UserClickTab(int index) { SetTabIndex(index); }

void TTabSet::UserStepTab(bool forward)
{
    const int n = static_cast<int>(tabs_.size());
    if (n == 0)
        return;
    int next = forward ? tabIndex_ + 1 : tabIndex_ - 1;
    if (tabIndex_ < 0)
        next = forward ? 0 : n - 1;
    // The added n keeps the remainder from being negative: with four tabs, stepping back from 0
    // gives -1, then -1 + 4 = 3. With a single tab the result is the same index, and no click
    // follows.
    UserClickTab((next % n + n) % n);
}

// ---- TNotebook

TNotebook::TNotebook(TComponent* owner) : TWinControl(owner) {}

TPage* TNotebook::AddPage(std::string_view caption)
{
    auto* page = new TPage(this);
    page->SetCaption(caption);
    // Hidden before it gets its parent, because SetParent creates the peer at once if the notebook
    // has one. The page stays hidden until SetPageIndex selects it, the first page included.
    page->SetVisible(false);
    page->SetAlign(TAlign::alClient);
    page->SetParent(this);
    page->SetBounds(0, 0, ClientWidth(), ClientHeight());
    pages_.push_back(page);
    return page;
}

void TNotebook::SetPageIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(pages_.size()) || index == pageIndex_)
        return;
    // The new page appears before the old one goes, so there is no moment without a visible page.
    pages_[index]->SetVisible(true);
    if (pageIndex_ >= 0)
        pages_[pageIndex_]->SetVisible(false);
    pageIndex_ = index;
    Changed(TProp::PageIndex);
}

} // namespace vcl
