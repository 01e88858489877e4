/*
 * Stands between the layer and a native toolkit: the layer's posts, timers, modal loops and script
 * actions go down to native_, and the toolkit's wake-ups, timer ticks and user input come back up
 * into the layer. Code from the layer runs under Application().Guard, and is dropped once the
 * application is gone. Whether source_ is set decides how time passes: with a script, now_ moves
 * only through Advance; without one, the toolkit's clock and timers count. A script action is
 * checked for reachability where needed, played on the native widget, settled, and then the shown
 * state is compared with the layer's.
 */
#include "vcl/module/ModuleBackend.h"

#include <algorithm>

#include "vcl/Forms.h"

namespace vcl::module {

namespace {

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string Join(const std::vector<std::string>& items)
{
    std::string out;
    for (auto& i : items)
        out += (out.empty() ? "" : " ") + Quote(i);
    return out;
}

// A control inside a form is named as form.control; a form, or a control without one, gives its
// own name alone, and null gives "none".
std::string NameOf(const TControl* c)
{
    if (!c)
        return "none";
    const TForm* f = c->ParentForm();
    return f && f != c ? f->Name + "." + c->Name : c->Name;
}

} // namespace

TModuleBackend::~TModuleBackend()
{
    // Virtual timers exist only in this table, so there is nothing native to stop for them.
    for (auto& [id, t] : timers_)
        if (!t.Virtual)
            native_->StopTimer(t.NativeId);
    timers_.clear();
}

// ---- IWindowDriver

std::unique_ptr<IControlPeer> TModuleBackend::CreatePeer(TControl& control) { return native_->CreatePeer(control); }

void TModuleBackend::ShowHintFor(TControl* control, const std::string& text) { native_->ShowHintFor(control, text); }

// ---- IMessageDriver

void TModuleBackend::Post(std::function<void()> message)
{
    // The message is queued before the wake-up is asked for, so that it is there when the wake-up
    // arrives.
    posted_.push_back(std::move(message));
    native_->PostWakeUp();
}

void TModuleBackend::RunPosted()
{
    if (posted_.empty())
        return;
    // Runs one message per call. It is taken off the queue before it runs, because it may post
    // more messages or enter a modal loop that calls RunPosted again.
    auto m = std::move(posted_.front());
    posted_.pop_front();
    if (ApplicationExists())
        Application().Guard(m);
}

void TModuleBackend::DispatchMessages()
{
    // A message may call back into here. The inner call returns at once, and the outer loop runs
    // whatever is still queued.
    if (dispatching_)
        return;
    dispatching_ = true;
    // The flag is cleared by a destructor so that an exception cannot leave it set, which would
    // turn every later call into a no-op.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{dispatching_};
    while (native_->Pump(false)) {
    }
    // Messages posted by a running message are run in this same loop, so it ends only when the
    // queue is really empty.
    while (!posted_.empty())
        RunPosted();
}

bool TModuleBackend::RunModalLoop(TForm& form, const std::function<bool()>& done)
{
    native_->BeginModal(form);
    // Ends the modal state on each way out: done, input run out, or an exception.
    struct TEnd {
        INativeBackend& Native;
        TForm& Form;
        ~TEnd() { Native.EndModal(Form); }
    } end{*native_, form};

    // Each round does one thing, in order of priority: a native event, then a posted message, then
    // a script step, and only then a blocking wait. After each one done() is asked again, so the
    // loop ends before further work is taken up.
    while (!done()) {
        if (native_->Pump(false))
            continue;
        if (!posted_.empty()) {
            RunPosted();
            continue;
        }
        if (source_) {
            // The script reads what the toolkit shows once it has handled
            // everything that came before.
            native_->Settle();
            // Settling may have brought new events; they are handled before the script takes its
            // next step.
            if (native_->Pump(false))
                continue;
            // Once the input has run out every waiting loop ends, nested ones first.
            if (inputEnded_ || !source_->PlayNext()) {
                // The innermost loop that finds the script exhausted reports it, once. The outer
                // loops then see inputEnded_ and return false without a second report.
                if (!inputEnded_)
                    source_->EndedWhileWaiting(form);
                inputEnded_ = true;
                return false;
            }
            continue;
        }
        // Reached only without a script and with nothing pending, so blocking here is what keeps
        // an idle loop from spinning.
        native_->Pump(true);
    }
    return true;
}

void TModuleBackend::SetUserInputSource(IUserInputSource* source)
{
    source_ = source;
    // A new source starts with input available again. Timers already running keep the kind they
    // were started with, virtual or native.
    inputEnded_ = false;
}

// ---- ITimerDriver

int TModuleBackend::SetTimer(unsigned intervalMs, std::function<void()> onTimer)
{
    int id = nextTimer_++;
    TTimer t;
    // An interval of 0 becomes 1: in Advance a virtual timer with interval 0 would stay due at the
    // same moment and the loop would never end.
    t.Interval = std::max(1u, intervalMs);
    t.OnTimer = std::move(onTimer);
    // Under automation time passes only when the script says so.
    t.Virtual = source_ != nullptr;
    // With now_ at 1000 and an interval of 250, the timer is first due at 1250.
    if (t.Virtual)
        t.Due = now_ + t.Interval;
    else
        t.NativeId = native_->StartTimer(t.Interval);
    timers_[id] = std::move(t);
    return id;
}

void TModuleBackend::KillTimer(int id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    if (!it->second.Virtual)
        native_->StopTimer(it->second.NativeId);
    timers_.erase(it);
}

void TModuleBackend::NativeTimerFired(int nativeId)
{
    // The loop must not go on after the handler has run, since the handler may have erased the
    // entry the iterator stands on; hence the return right after it.
    for (auto& [id, t] : timers_)
        if (!t.Virtual && t.NativeId == nativeId) {
            auto fire = t.OnTimer; // the handler may kill or replace its timer
            if (ApplicationExists())
                Application().Guard(fire);
            return;
        }
}

std::uint64_t TModuleBackend::NowMs() const { return source_ ? now_ : native_->TickMs(); }

void TModuleBackend::Advance(unsigned ms)
{
    if (!source_) {
        native_->PumpFor(ms);
        return;
    }
    // Fires the due timers in order of time, including those due exactly at the end. From 0, with
    // intervals of 30 and 50, Advance(100) fires at 30, 50, 60, 90 and 100.
    const std::uint64_t end = now_ + ms;
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.Virtual && (next == timers_.end() || it->second.Due < next->second.Due))
                next = it;
        if (next == timers_.end() || next->second.Due > end)
            break;
        // The clock stands at the timer's due time while its handler runs, so NowMs gives that
        // moment and a timer set by the handler counts from it.
        now_ = next->second.Due;
        // The next due time is set and the handler copied before the call, because the handler may
        // kill its own timer and make the iterator invalid.
        next->second.Due += next->second.Interval;
        auto fire = next->second.OnTimer;
        if (ApplicationExists())
            Application().Guard(fire);
        // What the handler posted runs now, at this virtual time and before the next timer.
        DispatchMessages();
    }
    now_ = end;
    DispatchMessages();
}

void TModuleBackend::SetScreenSize(int width, int height)
{
    screenSet_ = true;
    screenWidth_ = width;
    screenHeight_ = height;
}

// ---- IRobot

std::string TModuleBackend::Reachable(TControl& control, bool needEnabled)
{
    // An empty result means that a user could reach the control; otherwise it is the reason why
    // not. Visibility and enabling are taken from what the toolkit shows, not from the layer.
    TForm* form = control.ParentForm();
    if (!form || !native_->HasWidget(*form) || !native_->HasWidget(control))
        return control.Name + " has no window";
    const TShownState s = native_->Shown(control);
    if (!s.Visible)
        return control.Name + " is not visible";
    if (needEnabled && !s.Enabled)
        return control.Name + " is disabled";
    return {};
}

std::string TModuleBackend::Settle(const std::string& why)
{
    // The action has already been played when this runs, as its result is the argument. Even a
    // failed one is settled, so that its leftovers do not reach the next step; its own reason then
    // goes before any mismatch.
    native_->Settle();
    DispatchMessages();
    if (!why.empty())
        return why;
    // A nested loop that ran out of input has already said what went wrong.
    if (inputEnded_)
        return {};
    return Mismatch();
}

std::string TModuleBackend::Click(TControl& control)
{
    // A plain click does not say which tab is meant, so it is refused here.
    if (auto* tabs = dynamic_cast<TTabSet*>(&control))
        return "use a tab click for " + tabs->Name;
    if (auto why = Reachable(control); !why.empty())
        return why;
    return Settle(native_->Click(control));
}

std::string TModuleBackend::Key(TKey key, TShiftState shift, char letter)
{
    // The key goes to the form that the toolkit shows as active, even if the layer believes in
    // another one.
    TForm* form = native_->ShownActiveForm();
    if (!form)
        return "no form is active";
    if (auto why = Reachable(*form); !why.empty())
        return why;
    return Settle(native_->Key(*form, key, shift, letter));
}

std::string TModuleBackend::Pick(TComboBox& box, int index)
{
    // Checked against the layer's list before anything is played: with 3 items, 0 to 2 pass, and
    // -1 is refused.
    if (index < 0 || index >= static_cast<int>(box.Items().size()))
        return box.Name + " has no item " + std::to_string(index);
    if (auto why = Reachable(box); !why.empty())
        return why;
    return Settle(native_->Pick(box, index));
}

std::string TModuleBackend::SpinPress(TSpinButton& spin, bool up)
{
    if (auto why = Reachable(spin); !why.empty())
        return why;
    return Settle(native_->SpinPress(spin, up));
}

// There is no reachability check, so a button that its own press has hidden or disabled can still
// be released.
std::string TModuleBackend::SpinRelease(TSpinButton& spin) { return Settle(native_->SpinRelease(spin)); }

std::string TModuleBackend::ClickTab(TTabSet& tabs, int index)
{
    if (index < 0 || index >= static_cast<int>(tabs.Tabs().size()))
        return tabs.Name + " has no tab " + std::to_string(index);
    if (auto why = Reachable(tabs); !why.empty())
        return why;
    return Settle(native_->ClickTab(tabs, index));
}

std::string TModuleBackend::Rest(TControl& control)
{
    // The pointer may rest on a disabled control, so only a window and visibility are asked for.
    if (auto why = Reachable(control, false); !why.empty())
        return why;
    return Settle(native_->Rest(control));
}

std::string TModuleBackend::Activate(TForm& form)
{
    if (auto why = Reachable(form); !why.empty())
        return why;
    return Settle(native_->Activate(form));
}

std::string TModuleBackend::CloseForm(TForm& form)
{
    if (auto why = Reachable(form); !why.empty())
        return why;
    return Settle(native_->CloseForm(form));
}

std::string TModuleBackend::MoveForm(TForm& form, int left, int top)
{
    if (auto why = Reachable(form); !why.empty())
        return why;
    return Settle(native_->MoveForm(form, left, top));
}

TShownState TModuleBackend::Shown(TControl& control)
{
    if (!native_->HasWidget(control))
        return {};
    return native_->Shown(control);
}

// Compares each form's tree of controls, then the active form, then the focus, and returns the
// first difference as text, or an empty string when all agree.
std::string TModuleBackend::Mismatch()
{
    if (!ApplicationExists())
        return {};
    std::string why;
    std::function<void(TControl&)> check = [&](TControl& c) {
        // Once a difference is found the rest of the walk does nothing. A control without a widget
        // is skipped together with its children.
        if (!why.empty() || !native_->HasWidget(c))
            return;
        const TShownState s = native_->Shown(c);
        std::string caption = c.Caption();
        std::vector<std::string> items;
        int index = -1;
        // For these two classes the toolkit shows the selected text as the caption, so the
        // comparison uses that instead of Caption().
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
        differ("caption", Quote(s.Caption), Quote(caption));
        differ("visible", b(s.Visible), b(c.Showing()));
        differ("enabled", b(s.Enabled), b(c.EffectivelyEnabled()));
        // A control that is no check box must show as unchecked.
        differ("checked", b(s.Checked), b(box && box->Checked()));
        differ("items", Join(s.Items), Join(items));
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
    // A hidden form cannot show as active, so the toolkit is then expected to show none.
    if (active && !active->Visible())
        active = nullptr;
    if (TForm* shown = native_->ShownActiveForm(); shown != active)
        return "the active form shows as " + NameOf(shown) + ", the layer has " + NameOf(active);
    if (active) {
        // A disabled control cannot hold the native focus.
        TControl* expected = active->ActiveControl();
        if (expected && (!native_->HasWidget(*expected) || !native_->Shown(*expected).Enabled))
            expected = nullptr;
        if (TControl* shown = native_->ShownFocus(); shown != expected)
            return "the focus shows on " + NameOf(shown) + ", the layer has " + NameOf(expected);
    }
    return {};
}

// ---- IBackendHost

TControlKind TModuleBackend::KindOf(const TControl& c)
{
    // The first match wins, so a class derived from another one listed here has to be tested
    // before its base.
    if (dynamic_cast<const TForm*>(&c))
        return TControlKind::Form;
    if (dynamic_cast<const TLabel*>(&c))
        return TControlKind::Label;
    if (dynamic_cast<const TShape*>(&c))
        return TControlKind::Shape;
    if (dynamic_cast<const TImage*>(&c))
        return TControlKind::Image;
    if (dynamic_cast<const TGroupBox*>(&c))
        return TControlKind::GroupBox;
    if (dynamic_cast<const TPanel*>(&c))
        return TControlKind::Panel;
    if (dynamic_cast<const TCheckBox*>(&c))
        return TControlKind::CheckBox;
    if (dynamic_cast<const TComboBox*>(&c))
        return TControlKind::ComboBox;
    if (dynamic_cast<const TBitBtn*>(&c))
        return TControlKind::BitBtn;
    if (dynamic_cast<const TSpinButton*>(&c))
        return TControlKind::SpinButton;
    if (dynamic_cast<const TTabSet*>(&c))
        return TControlKind::TabSet;
    if (dynamic_cast<const TNotebook*>(&c))
        return TControlKind::Notebook;
    if (dynamic_cast<const TPage*>(&c))
        return TControlKind::Page;
    return TControlKind::Other;
}

std::vector<TForm*> TModuleBackend::Forms()
{
    return ApplicationExists() ? Screen().Forms() : std::vector<TForm*>();
}

TForm* TModuleBackend::ActiveForm() { return ApplicationExists() ? Screen().ActiveForm() : nullptr; }

void TModuleBackend::UserInput(const std::function<void()>& action)
{
    if (!ApplicationExists())
        return;
    // The hint is cancelled inside the guard as well, so an exception from either step is handled
    // alike, and one from the first keeps the action from running.
    Application().Guard([&] {
        Application().CancelHint();
        action();
    });
}

void TModuleBackend::UserClick(TControl& control) { UserInput([&] { control.UserClick(); }); }

void TModuleBackend::UserKey(TForm& form, TKey key, TShiftState shift, char letter)
{
    UserInput([&] { form.UserKey(key, shift, letter); });
}

void TModuleBackend::UserPick(TComboBox& box, int index)
{
    UserInput([&] {
        // The focus moves before the pick; if moving it raises, nothing is picked.
        box.SetFocus();
        box.UserPick(index);
    });
}

void TModuleBackend::UserSpinPress(TSpinButton& spin, bool up) { UserInput([&] { spin.UserPress(up); }); }

void TModuleBackend::UserSpinRelease(TSpinButton& spin)
{
    // Guarded directly and not through UserInput: letting go of the button leaves a hint as it is.
    if (ApplicationExists())
        Application().Guard([&] { spin.UserRelease(); });
}

void TModuleBackend::UserClickTab(TTabSet& tabs, int index) { UserInput([&] { tabs.UserClickTab(index); }); }

void TModuleBackend::UserActivate(TForm& form) { UserInput([&] { Screen().SetActiveForm(&form); }); }

void TModuleBackend::UserClose(TForm& form) { UserInput([&] { form.Close(); }); }

void TModuleBackend::UserMove(TForm& form, int left, int top) { UserInput([&] { form.UserMove(left, top); }); }

void TModuleBackend::UserMouseRest(TControl* control)
{
    // Resting the pointer is not treated as input that ends a hint, so none is cancelled first. A
    // null control is passed on as it is.
    if (ApplicationExists())
        Application().Guard([&] { Application().UserMouseRest(control); });
}

void TModuleBackend::UserCancelHint()
{
    if (ApplicationExists())
        Application().Guard([] { Application().CancelHint(); });
}

} // namespace vcl::module
