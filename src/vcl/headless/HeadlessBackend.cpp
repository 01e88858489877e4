#include "vcl/headless/HeadlessBackend.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "vcl/Forms.h"

namespace vcl::headless {

namespace {

// What a class of control is, found once per class: every change of every
// control reaches its peer, and dynamic_cast compares type names.
struct TKinds {
    const std::type_info* Type;
    bool ComboBox, TabSet, Form, CheckBox;
};

// Classes are told apart by the address of their type_info, which is one per
// class within the library; a second address for a class costs a second entry.
TKinds KindsOf(TControl& control)
{
    static std::vector<TKinds> known;
    const std::type_info* type = &typeid(control);
    for (const TKinds& k : known)
        if (k.Type == type)
            return k;
    known.push_back({type, dynamic_cast<TComboBox*>(&control) != nullptr, dynamic_cast<TTabSet*>(&control) != nullptr,
                     dynamic_cast<TForm*>(&control) != nullptr, dynamic_cast<TCheckBox*>(&control) != nullptr});
    return known.back();
}

// What the back-end shows of one control. It is refreshed only when the layer
// reports a change, so a change the layer forgets to report shows up in tests.
class THeadlessPeer final : public IControlPeer {
public:
    THeadlessPeer(TControl& control, std::uintptr_t handle)
        : THeadlessPeer(control, handle, KindsOf(control))
    {
    }

    THeadlessPeer(TControl& control, std::uintptr_t handle, const TKinds& kinds)
        : control_(control), handle_(handle),
          box_(kinds.ComboBox ? static_cast<TComboBox*>(&control) : nullptr),
          tabs_(kinds.TabSet ? static_cast<TTabSet*>(&control) : nullptr),
          form_(kinds.Form ? static_cast<TForm*>(&control) : nullptr),
          checkBox_(kinds.CheckBox ? static_cast<TCheckBox*>(&control) : nullptr)
    {
        for (TProp p : {TProp::Bounds, TProp::Caption, TProp::Visible, TProp::Enabled, TProp::Checked,
                        TProp::Items, TProp::ItemIndex, TProp::Cursor, TProp::Focus, TProp::Tabs, TProp::Active})
            Changed(p);
    }

    void Changed(TProp what) override
    {
        switch (what) {
        case TProp::Bounds:
            Shown.Left = control_.Left();
            Shown.Top = control_.Top();
            Shown.Width = control_.Width();
            Shown.Height = control_.Height();
            break;
        case TProp::Caption:
        case TProp::ItemIndex:
        case TProp::Items:
        case TProp::Tabs:
        case TProp::TabIndex:
            if (auto* box = box_) {
                Shown.Items = box->Items();
                Shown.ItemIndex = box->ItemIndex();
                Shown.Caption = box->Text();
            } else if (auto* tabs = tabs_) {
                Shown.Items = tabs->Tabs();
                Shown.ItemIndex = tabs->TabIndex();
                Shown.Caption = tabs->TabIndex() >= 0 ? tabs->Tabs()[tabs->TabIndex()] : std::string();
            } else {
                Shown.Caption = control_.Caption();
            }
            break;
        case TProp::Visible:
            OwnVisible = control_.Visible();
            break;
        case TProp::Enabled: {
            auto* form = form_;
            OwnEnabled = control_.Enabled() && !(form && form->TaskDisabled);
            break;
        }
        case TProp::Checked:
            if (auto* box = checkBox_)
                Shown.Checked = box->Checked();
            break;
        case TProp::Cursor:
            Shown.Cursor = control_.Cursor();
            break;
        case TProp::Focus:
            if (auto* form = form_)
                Focus = form->ActiveControl();
            break;
        case TProp::Active:
            if (auto* form = form_)
                Active = form->Active();
            break;
        default:
            break;
        }
    }

    std::uintptr_t Handle() const override { return handle_; }

    TShownState Shown;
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

THeadlessPeer* PeerOf(const TControl* c) { return c ? dynamic_cast<THeadlessPeer*>(c->Peer()) : nullptr; }

bool ShownVisible(const TControl& c)
{
    for (const TControl* p = &c; p; p = p->Parent()) {
        auto* peer = PeerOf(p);
        if (!peer || !peer->OwnVisible)
            return false;
    }
    return true;
}

bool ShownEnabled(const TControl& c)
{
    for (const TControl* p = &c; p; p = p->Parent()) {
        auto* peer = PeerOf(p);
        if (!peer || !peer->OwnEnabled)
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<IControlPeer> THeadlessBackend::CreatePeer(TControl& control)
{
    return std::make_unique<THeadlessPeer>(control, nextHandle_++);
}

void THeadlessBackend::ShowHintFor(TControl* control, const std::string& text)
{
    hintText_ = control ? text : std::string();
}

void THeadlessBackend::Post(std::function<void()> message) { messages_.push_back(std::move(message)); }

void THeadlessBackend::DispatchMessages()
{
    if (dispatching_)
        return;
    dispatching_ = true;
    while (!messages_.empty()) {
        auto m = std::move(messages_.front());
        messages_.pop_front();
        m();
    }
    dispatching_ = false;
}

bool THeadlessBackend::RunModalLoop(TForm& form, const std::function<bool()>& done)
{
    DispatchMessages();
    while (!done()) {
        // Once the input has run out every waiting loop ends, nested ones first.
        if (inputEnded_ || !source_ || !source_->PlayNext()) {
            if (!inputEnded_ && source_)
                source_->EndedWhileWaiting(form);
            inputEnded_ = true;
            return false;
        }
        DispatchMessages();
    }
    return true;
}

void THeadlessBackend::SetUserInputSource(IUserInputSource* source)
{
    source_ = source;
    inputEnded_ = false;
}

int THeadlessBackend::SetTimer(unsigned intervalMs, std::function<void()> onTimer)
{
    int id = nextTimer_++;
    timers_[id] = TTimer{std::max(1u, intervalMs), now_ + std::max(1u, intervalMs), std::move(onTimer)};
    return id;
}

void THeadlessBackend::KillTimer(int id) { timers_.erase(id); }

void THeadlessBackend::Advance(unsigned ms)
{
    const std::uint64_t end = now_ + ms;
    for (;;) {
        auto next = std::min_element(timers_.begin(), timers_.end(),
                                     [](auto& a, auto& b) { return a.second.Due < b.second.Due; });
        if (next == timers_.end() || next->second.Due > end)
            break;
        now_ = next->second.Due;
        next->second.Due += next->second.Interval;
        auto fire = next->second.OnTimer; // the handler may kill or replace its timer
        Application().Guard(fire);
        DispatchMessages();
    }
    now_ = end;
    DispatchMessages();
}

void THeadlessBackend::SetScreenSize(int width, int height)
{
    screenWidth_ = width;
    screenHeight_ = height;
}

std::string THeadlessBackend::Reachable(TControl& control, bool needEnabled)
{
    TForm* form = control.ParentForm();
    if (!form || !PeerOf(form))
        return control.Name + " has no window";
    if (!ShownVisible(control))
        return control.Name + " is not visible";
    if (needEnabled && !ShownEnabled(control))
        return control.Name + " is disabled";
    return {};
}

template <class F>
std::string THeadlessBackend::UserAction(TControl* control, F&& action)
{
    if (control)
        if (auto why = Reachable(*control); !why.empty())
            return why;
    Application().CancelHint();
    Application().Guard([&] {
        // A click into an inactive window activates it first.
        if (control)
            if (TForm* form = control->ParentForm(); form && !form->Active())
                Screen().SetActiveForm(form);
        action();
    });
    DispatchMessages();
    return {};
}

std::string THeadlessBackend::Click(TControl& control)
{
    if (auto* tabs = dynamic_cast<TTabSet*>(&control))
        return "use a tab click for " + tabs->Name;
    return UserAction(&control, [&] { control.UserClick(); });
}

std::string THeadlessBackend::Key(TKey key, TShiftState shift, char letter)
{
    TForm* form = Screen().ActiveForm();
    if (!form)
        return "no form is active";
    return UserAction(form, [&] { form->UserKey(key, shift, letter); });
}

std::string THeadlessBackend::Pick(TComboBox& box, int index)
{
    if (index < 0 || index >= static_cast<int>(box.Items().size()))
        return box.Name + " has no item " + std::to_string(index);
    return UserAction(&box, [&] {
        box.SetFocus();
        box.UserPick(index);
    });
}

std::string THeadlessBackend::SpinPress(TSpinButton& spin, bool up)
{
    return UserAction(&spin, [&] { spin.UserPress(up); });
}

std::string THeadlessBackend::SpinRelease(TSpinButton& spin)
{
    spin.UserRelease();
    DispatchMessages();
    return {};
}

std::string THeadlessBackend::ClickTab(TTabSet& tabs, int index)
{
    if (index < 0 || index >= static_cast<int>(tabs.Tabs().size()))
        return tabs.Name + " has no tab " + std::to_string(index);
    return UserAction(&tabs, [&] { tabs.UserClickTab(index); });
}

std::string THeadlessBackend::Rest(TControl& control)
{
    if (auto why = Reachable(control, false); !why.empty())
        return why;
    Application().UserMouseRest(&control);
    return {};
}

std::string THeadlessBackend::Activate(TForm& form)
{
    return UserAction(&form, [&] { Screen().SetActiveForm(&form); });
}

std::string THeadlessBackend::CloseForm(TForm& form)
{
    if (!form.BorderIcons)
        return form.Name + " has no close box";
    return UserAction(&form, [&] { form.UserClose(); });
}

std::string THeadlessBackend::MoveForm(TForm& form, int left, int top)
{
    return UserAction(&form, [&] { form.UserMove(left, top); });
}

TShownState THeadlessBackend::Shown(TControl& control)
{
    auto* peer = PeerOf(&control);
    if (!peer)
        return {};
    TShownState s = peer->Shown;
    s.Visible = ShownVisible(control);
    s.Enabled = ShownEnabled(control);
    return s;
}

TControl* THeadlessBackend::ShownFocus()
{
    TForm* form = ShownActiveForm();
    auto* peer = PeerOf(form);
    return peer ? peer->Focus : nullptr;
}

TForm* THeadlessBackend::ShownActiveForm()
{
    for (auto* f : Screen().Forms())
        if (auto* peer = PeerOf(f); peer && peer->Active && peer->OwnVisible)
            return f;
    return nullptr;
}

void THeadlessBackend::Reset()
{
    messages_.clear();
    timers_.clear();
    now_ = 0;
    screenWidth_ = 640;
    screenHeight_ = 480;
    source_ = nullptr;
    inputEnded_ = false;
    hintText_.clear();
}

namespace {
// Made on first use and ended by the library's exit, after the last form:
// not a static object, whose end would come in no known order.
THeadlessBackend* theBackend = nullptr;
} // namespace

THeadlessBackend& Backend()
{
    if (!theBackend)
        theBackend = new THeadlessBackend;
    return *theBackend;
}

void DestroyBackend()
{
    delete theBackend;
    theBackend = nullptr;
}

} // namespace vcl::headless
