#include "vcl/Forms.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <cstring>
#include <typeinfo>

#include "platform/HelpEngine.h"
#include "platform/ModuleFile.h"
#include "vcl/Dialogs.h"
#include "vcl/EventLoop.h"
#include "vcl/Robot.h"

namespace vcl {

namespace {

// Plain pointers: their lifetime is the library's start and exit, not the
// order in which static objects happen to be destroyed.
TScreen* theScreen = nullptr;
TApplication* theApplication = nullptr;

// Floor division, so that a negative room halves downwards too.
int HalfDown(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Windowed controls in tab order: each parent's children by TabOrder, each
// followed by its own children.
void TabList(const TWinControl& parent, std::vector<TWinControl*>& out)
{
    std::vector<TWinControl*> kids;
    for (auto* c : parent.Controls())
        if (auto* w = dynamic_cast<TWinControl*>(c))
            kids.push_back(w);
    std::stable_sort(kids.begin(), kids.end(), [](TWinControl* a, TWinControl* b) {
        // A negative TabOrder sorts as 1 << 30, after the usual ones: orders 2, -1, 0 come out as
        // 0, 2, -1. The stable sort leaves equal orders as the parent lists them.
        auto key = [](TWinControl* w) { return w->TabOrder < 0 ? 1 << 30 : w->TabOrder; };
        return key(a) < key(b);
    });
    for (auto* w : kids) {
        out.push_back(w);
        TabList(*w, out);
    }
}

// A control's place in its form's client area.
struct TPlace {
    int Left, Top, Right, Bottom;
};

// The climb stops at the control without a parent, so the form's own position on the screen is not
// added. A 75 by 25 button at 10, 5 in a panel at 100, 40 gives 110, 45, 185, 70.
TPlace PlaceInForm(const TControl& c)
{
    int left = 0, top = 0;
    for (const TControl* p = &c; p->Parent(); p = p->Parent()) {
        left += p->Left();
        top += p->Top();
    }
    return {left, top, left + c.Width(), top + c.Height()};
}

// A control counts as inside itself, and null is inside nothing.
bool Inside(const TControl* c, const TControl& container)
{
    for (; c; c = c->Parent())
        if (c == &container)
            return true;
    return false;
}

// The overlay lies over the control: of the two branches that part at their
// common parent, the overlay's comes later (above), and their places meet.
bool Beneath(const TControl& c, const TWinControl& overlay)
{
    // Both climbs start at the bottom, so the first pair with the same parent are the two branches
    // to compare. Their order among that parent's children decides which is above, whatever lies
    // deeper in each branch.
    for (const TControl* a = &c; a->Parent(); a = a->Parent()) {
        const TWinControl* parent = a->Parent();
        for (const TControl* b = &overlay; b->Parent(); b = b->Parent()) {
            if (b->Parent() != parent)
                continue;
            if (a == b)
                return false; // inside the overlay, or one of its parents
            const auto& kids = parent->Controls();
            if (std::find(kids.begin(), kids.end(), a) > std::find(kids.begin(), kids.end(), b))
                return false;
            const TPlace p = PlaceInForm(c), o = PlaceInForm(overlay);
            // The comparisons are strict, so places that only touch do not meet: a control whose
            // Right is 100 is not beneath an overlay whose Left is 100.
            return p.Left < o.Right && o.Left < p.Right && p.Top < o.Bottom && o.Top < p.Bottom;
        }
    }
    return false;
}

// Only the first ampersand counts, and one at the very end marks nothing: "E&xit" answers to x and
// X. The casts are needed because tolower is undefined for negative char values.
bool IsAccelerator(const std::string& caption, char letter)
{
    auto p = caption.find('&');
    return p != std::string::npos && p + 1 < caption.size() &&
        std::tolower(static_cast<unsigned char>(caption[p + 1])) == std::tolower(static_cast<unsigned char>(letter));
}

} // namespace

// ---- TForm

namespace {
// Serials only count up, so a new form at a freed address still differs from the one that was
// there; Release depends on this.
std::uint64_t nextSerial = 1;
} // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner), Serial(nextSerial++)
{
    // The base setter is named outright: the form starts hidden without the activation steps that
    // its own SetVisible adds.
    TControl::SetVisible(false);
    Screen().AddForm(this);
}

TForm::~TForm()
{
    // WinHelp's rule: a window that asked for help says so before it goes.
    const std::uintptr_t window = Peer() ? Peer()->Handle() : 0;
    // An exception must not leave a destructor, and one file's failure must not keep the others
    // from being told, so each call has its own try.
    for (const std::string& file : helpFiles_) {
        try {
            platform::WinHelp(window, file.c_str(), platform::HelpCommandQuit, 0);
        } catch (...) {
        }
    }
    // Owned components go while the form's members still exist, for those that call back into it
    // as they end.
    DestroyComponents();
    if (theScreen)
        theScreen->RemoveForm(this);
    if (theApplication)
        theApplication->FormDestroyed(this);
}

void TForm::SetShowHint(bool v)
{
    if (showHint_ == v)
        return;
    showHint_ = v;
    Changed(TProp::ShowHint);
}

// The frame is measured at the density the form is scaled to now. ChangeScale therefore reads the
// client size before it sets scaledPpi_, and sets the new size after.
int TForm::ClientWidth() const { return Width() - WindowDriver().FrameWidth(scaledPpi_); }
int TForm::ClientHeight() const { return Height() - WindowDriver().FrameHeight(scaledPpi_); }

void TForm::SetClientSize(int width, int height)
{
    SetBounds(Left(), Top(), width + WindowDriver().FrameWidth(scaledPpi_),
              height + WindowDriver().FrameHeight(scaledPpi_));
}

// Moves the form from its present density to ppi in two passes: first all new lengths are worked
// out, then they are applied. A density that is not positive, or the present one, changes nothing.
// The first argument of Rescale is the slot of the length: 0 to 3 are left, top, width and height,
// 4 is the font height.
void TForm::ChangeScale(int ppi)
{
    const int from = scaledPpi_;
    if (ppi <= 0 || ppi == from || PixelsPerInch <= 0)
        return;
    // Every length is read before any moves: a parent's resize realigns its
    // children, whose new lengths must come from what they were.
    struct TStep {
        // What one control needs in the second pass: its new bounds, whether it has a font of its
        // own to scale, and the font it showed before.
        TControl* Control;
        int Bounds[4];
        bool Font;
        TFont Before;
    };
    std::vector<TStep> steps;
    const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
    ForEachControl(*this, [&](TControl& c) {
        TStep step{&c, {}, !c.parentFont_, c.Font()};
        const int now[4] = {c.Left(), c.Top(), c.Width(), c.Height()};
        for (int i = 0; i < 4; ++i)
            step.Bounds[i] = c.scale_.Rescale(i, now[i], from, ppi, PixelsPerInch);
        steps.push_back(std::move(step));
    });
    TFont formFont = font_;
    const int width = scale_.Rescale(2, clientWidth, from, ppi, PixelsPerInch);
    const int height = scale_.Rescale(3, clientHeight, from, ppi, PixelsPerInch);
    formFont.Height = scale_.Rescale(4, font_.Height, from, ppi, PixelsPerInch);
    for (TStep& step : steps)
        if (step.Font)
            step.Control->font_.Height =
                step.Control->scale_.Rescale(4, step.Control->font_.Height, from, ppi, PixelsPerInch);

    // From here on the frame is measured at the new density, so SetClientSize adds the new frame
    // to the new client size.
    scaledPpi_ = ppi;
    const bool fontChanged = !(formFont == font_);
    font_ = formFont;
    if (fontChanged)
        Changed(TProp::Font);
    SetClientSize(width, height);
    for (TStep& step : steps) {
        TControl& c = *step.Control;
        c.SetBounds(step.Bounds[0], step.Bounds[1], step.Bounds[2], step.Bounds[3]);
        // Comparing the font in effect with the copy also finds controls whose own font_ was not
        // touched but whose font changed with a parent's.
        if (!(c.Font() == step.Before))
            c.Changed(TProp::Font);
    }
    // The aligned ones take their place from their parents' new client areas.
    Realign();
    // The walk takes parents first, so a container has its final size before its own children are
    // aligned in it.
    ForEachControl(*this, [](TControl& c) {
        if (auto* w = dynamic_cast<TWinControl*>(&c))
            w->Realign();
    });
}

void TForm::SetActiveControl(TWinControl* control)
{
    if (control && (control->ParentForm() != this || !control->CanFocus()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    if (activeControl_ == control)
        return;
    // A list that loses the focus closes, as its drop-down would by itself.
    if (auto* box = dynamic_cast<TComboBox*>(activeControl_))
        box->SetDroppedDown(false);
    activeControl_ = control;
    Changed(TProp::Focus);
}

void TForm::PlaceOnScreen()
{
    int left = HalfDown(Screen().Width() - Width());
    int top = HalfDown(Screen().Height() - Height());
    // Over the main form where it shows: the window the user looks at.
    TForm* main = ApplicationExists() ? Application().MainForm() : nullptr;
    if (Position == TPosition::poMainFormCenter && main && main != this && main->Visible()) {
        left = main->Left() + HalfDown(main->Width() - Width());
        top = main->Top() + HalfDown(main->Height() - Height());
    }
    left = std::max(0, left);
    top = std::max(0, top);
    SetBounds(left, top, Width(), Height());
    Position = TPosition::poDesigned;
}

void TForm::SetVisible(bool visible)
{
    if (visible == Visible()) {
        if (visible && !TaskDisabled)
            Screen().SetActiveForm(this);
        return;
    }
    if (visible) {
        HandleNeeded();
        if (Position != TPosition::poDesigned)
            PlaceOnScreen();
        // The work of the control whose hint shows has begun.
        if (ApplicationExists())
            Application().CancelHint();
        TControl::SetVisible(true);
        if (!TaskDisabled)
            Screen().SetActiveForm(this);
    } else {
        TControl::SetVisible(false);
        if (Active())
            Screen().ActivateNext(this);
    }
}

void TForm::Show() { SetVisible(true); }
void TForm::Hide() { SetVisible(false); }

TModalResult TForm::ShowModal()
{
    if (Visible() || modal_)
        throw EInvalidOperation("Cannot make a visible window modal");
    // A result left from an earlier run would end the loop at once.
    ModalResult = mrNone;
    // Holds only the forms this call disabled. If main opens B and B opens C, C's list has B
    // alone, since main is disabled already; when C ends, main stays disabled until B ends.
    std::vector<TForm*> disabled;
    // Like the platform, only windows showing now are disabled; a form shown
    // later over the modal one takes input.
    for (auto* f : Screen().Forms())
        if (f != this && f->Visible() && !f->TaskDisabled) {
            f->TaskDisabled = true;
            f->Changed(TProp::Enabled);
            disabled.push_back(f);
        }
    // A disabled form may have been destroyed during the loop, so each pointer is looked up in the
    // screen's list before it is used. Hide comes last: ActivateNext skips disabled forms, and
    // would find none of these if it ran before they were enabled.
    auto restore = [&] {
        for (auto* f : disabled)
            if (std::find(Screen().Forms().begin(), Screen().Forms().end(), f) != Screen().Forms().end()) {
                f->TaskDisabled = false;
                f->Changed(TProp::Enabled);
            }
        modal_ = false;
        Hide();
    };
    // Set before Show, because Show runs OnActivate, and a handler that calls Close must set the
    // ModalResult rather than just hide the form.
    modal_ = true;
    try {
        Show();
        if (!EventLoop().RunModalLoop(*this, [this] { return ModalResult != mrNone; }))
            ModalResult = mrNone;
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return ModalResult;
}

void TForm::Close()
{
    // A modal form is not hidden here: the result ends the loop, and ShowModal then enables the
    // other forms and hides this one.
    if (modal_)
        ModalResult = mrCancel;
    else
        Hide();
}

// The user's way to close, open only to a form with border icons; Close called by the program does
// not ask for them.
void TForm::UserClose()
{
    if (BorderIcons)
        Close();
}

void TForm::Release()
{
    HandleNeeded();
    // The form is destroyed by a posted message, so one of its own handlers may call this and
    // still return into a living form. The message holds the serial, not the pointer, because the
    // form may be gone by then; a second Release then finds nothing.
    const std::uint64_t serial = Serial;
    EventLoop().Post([serial] {
        if (!theScreen || !theApplication)
            return;
        for (TForm* form : theScreen->Forms())
            if (form->Serial == serial) {
                if (TComponent* owner = form->Owner())
                    owner->DestroyComponent(form);
                else
                    delete form;
                // Destroying the form took it out of the list being walked, so the loop must not
                // go on.
                return;
            }
    });
}

void TForm::HandleNeeded()
{
    if (!Peer())
        CreatePeers();
}

std::uintptr_t TForm::Handle()
{
    HandleNeeded();
    return Peer()->Handle();
}

void TForm::HelpCommand(const std::string& helpFile, unsigned command, std::uint32_t data)
{
    const std::uintptr_t window = Handle();
    if (!helpFile.empty() && command != platform::HelpCommandQuit &&
        std::find(helpFiles_.begin(), helpFiles_.end(), helpFile) == helpFiles_.end())
        helpFiles_.push_back(helpFile);
    if (platform::WinHelp(window, helpFile.c_str(), command, data))
        return;
    // Where the platform's engine says nothing of a failure, the layer does.
    const std::string why = platform::HelpFailure();
    if (!why.empty())
        MessageDlg(why, TMsgDlgType::mtError, mbOK, 0);
}

// Asks the bare pointer, so the question never makes a screen.
bool TForm::Active() const { return theScreen && theScreen->ActiveForm() == this; }

// Activation comes as a message, as a user's input does: what its handler
// raises goes to the error box, and the form carries on.
void TForm::DoActivate()
{
    Application().Guard([this] { OnActivate(this); });
}

// Finds the button for Escape (cancel) or Enter. The walk cannot stop early, so the test of found
// keeps the first match; hidden, disabled and covered buttons are passed over.
TBitBtn* TForm::FindDialogButton(bool cancel) const
{
    TBitBtn* found = nullptr;
    ForEachControl(*this, [&](TControl& c) {
        auto* b = dynamic_cast<TBitBtn*>(&c);
        if (!found && b && (cancel ? b->Cancel : b->Default()) && b->Showing() && b->EffectivelyEnabled() &&
            !UnderOverlay(*b))
            found = b;
    });
    return found;
}

TWinControl* TForm::FindNextControl(TWinControl* from, bool forward) const
{
    std::vector<TWinControl*> list;
    TabList(*this, list);
    if (list.empty())
        return nullptr;
    int n = static_cast<int>(list.size());
    auto at = std::find(list.begin(), list.end(), from);
    // A control not in the list starts just outside it, at -1 or n, so the first step lands on the
    // first or the last entry.
    int start = at == list.end() ? (forward ? -1 : n) : static_cast<int>(at - list.begin());
    for (int step = 1; step <= n; ++step) {
        // The remainder may be negative in C++, hence the second + n: with four controls, one step
        // back from 0 gives -1, then 3. The last of the n steps comes back to the start, so a lone
        // control finds itself.
        int i = ((start + (forward ? step : -step)) % n + n) % n;
        if (list[i]->TabStop && list[i]->CanFocus() && !UnderOverlay(*list[i]))
            return list[i];
    }
    return nullptr;
}

// The nearest context that is not zero wins, from the focused control up to and including the
// form. Zero means no help, and F1 then does nothing.
int TForm::FocusedHelpContext() const
{
    for (const TControl* c = activeControl_; c; c = c->Parent())
        if (c->HelpContext != 0)
            return c->HelpContext;
    return activeControl_ ? 0 : HelpContext;
}

// A control inside an overlay is not under that one, but another overlay above may still cover it.
bool TForm::UnderOverlay(const TControl& control) const
{
    bool under = false;
    ForEachControl(*this, [&](TControl& c) {
        auto* w = dynamic_cast<TWinControl*>(&c);
        if (!under && w && w->Overlay && w->Showing() && Beneath(control, *w))
            under = true;
    });
    return under;
}

void TForm::OverlayVisibilityChanged(TWinControl& overlay, bool visible)
{
    if (visible) {
        if (ApplicationExists())
            Application().CancelHint();
        if (!Inside(activeControl_, overlay))
            overlayReturn_ = activeControl_;
        std::vector<TWinControl*> list;
        TabList(overlay, list);
        for (auto* w : list)
            if (w->TabStop && w->CanFocus()) {
                SetActiveControl(w);
                break;
            }
        return;
    }
    TWinControl* back = overlayReturn_;
    overlayReturn_ = nullptr;
    // The focus was left inside the overlay: it goes back to the control
    // that had it, if that can take it now.
    const bool lost = !activeControl_ || Inside(activeControl_, overlay) || !activeControl_->CanFocus();
    if (lost && back && back->CanFocus() && !UnderOverlay(*back))
        SetActiveControl(back);
}

void TForm::ForgetControl(const TControl* control)
{
    if (overlayReturn_ == control)
        overlayReturn_ = nullptr;
    // The control is mid-destruction: the focus goes without asking it
    // anything (SetActiveControl would close it as a list).
    if (activeControl_ == control) {
        activeControl_ = nullptr;
        Changed(TProp::Focus);
    }
}

TTabSet* TForm::PageTabSet() const
{
    TTabSet* found = nullptr;
    ForEachControl(*this, [&](TControl& c) {
        auto* t = dynamic_cast<TTabSet*>(&c);
        if (!found && t && t->Showing() && t->EffectivelyEnabled() && !UnderOverlay(*t))
            found = t;
    });
    return found;
}

// The focused control has the first say through WantsKey; only keys it leaves get the form's
// meaning: moving the focus, stepping pages, dialog buttons, help and accelerators. Tab still
// starts from the focused control even when it is covered.
void TForm::UserKey(TKey key, TShiftState shift, char letter)
{
    TWinControl* focus = activeControl_ && activeControl_->CanFocus() ? activeControl_ : nullptr;
    // A control beneath an overlay keeps its place in the tab order, but no key reaches it.
    TWinControl* target = focus && !UnderOverlay(*focus) ? focus : nullptr;
    if (target && target->WantsKey(key, shift)) {
        target->KeyDown(key, shift);
        return;
    }
    // The pages are reached without a mouse, as the tabs' clicks reach them.
    auto stepPage = [this](bool forward) {
        if (TTabSet* tabs = PageTabSet())
            tabs->UserStepTab(forward);
    };
    switch (key) {
    case TKey::Tab:
        // Ctrl+Tab steps the pages and plain Tab the focus, Shift turning either backwards; with
        // Alt down neither happens.
        if (shift.Ctrl && !shift.Alt)
            stepPage(!shift.Shift);
        else if (!shift.Ctrl && !shift.Alt)
            if (TWinControl* next = FindNextControl(focus, !shift.Shift))
                SetActiveControl(next);
        break;
    case TKey::PageUp:
    case TKey::PageDown:
        if (shift.Ctrl && !shift.Shift && !shift.Alt)
            stepPage(key == TKey::PageDown);
        break;
    case TKey::Enter:
    case TKey::Escape:
        if (shift.None())
            if (TBitBtn* b = FindDialogButton(key == TKey::Escape))
                b->Click();
        break;
    case TKey::F1:
        if (shift.None())
            if (int context = FocusedHelpContext())
                Application().HelpContext(context);
        break;
    case TKey::Letter:
        if (shift.Alt && !shift.Ctrl) {
            TControl* hit = nullptr;
            ForEachControl(*this, [&](TControl& c) {
                if (!hit && IsAccelerator(c.Caption(), letter) && c.Showing() && c.EffectivelyEnabled() &&
                    !UnderOverlay(c))
                    hit = &c;
            });
            // The click waits until the walk is over, since its handler may add or remove
            // controls.
            if (hit)
                hit->UserClick();
        }
        break;
    default:
        break;
    }
}

void TForm::UserChar(char c)
{
    TWinControl* focus = activeControl_ && activeControl_->CanFocus() ? activeControl_ : nullptr;
    if (focus && UnderOverlay(*focus))
        return;
    // The character goes to the first OnKeyPress found from the focus up to the form, and to no
    // other. Without a focus the form alone is asked; beneath an overlay nobody gets it, not even
    // the form.
    for (TWinControl* w = focus ? focus : this; w; w = w->Parent())
        if (w->OnKeyPress) {
            w->OnKeyPress(w, c);
            return;
        }
}

void TForm::UserMove(int left, int top) { SetBounds(left, top, Width(), Height()); }

// ---- TScreen

int TScreen::Width() const { return Robot().ScreenWidth(); }
int TScreen::Height() const { return Robot().ScreenHeight(); }
int TScreen::PixelsPerInch() const { return Robot().ScreenPixelsPerInch(); }

void TScreen::AddForm(TForm* form) { forms_.push_back(form); }

void TScreen::RemoveForm(TForm* form)
{
    // The form leaves the list, the history and the active place, so no pointer to it stays here.
    // No successor is activated.
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    history_.erase(std::remove(history_.begin(), history_.end(), form), history_.end());
    if (activeForm_ == form)
        activeForm_ = nullptr;
}

void TScreen::SetActiveForm(TForm* form, TCallback callback)
{
    if (form == activeForm_)
        return;
    TForm* old = activeForm_;
    // Set before either form is told, so that Active() already gives the new answer while their
    // changes are handled.
    activeForm_ = form;
    if (old)
        old->Changed(TProp::Active);
    if (!form)
        return;
    // Each form is in the history once, the latest at the back, which is where ActivateNext
    // begins.
    history_.erase(std::remove(history_.begin(), history_.end(), form), history_.end());
    history_.push_back(form);
    form->Changed(TProp::Active);
    // The handler runs last, when the state is complete, because it may itself activate another
    // form.
    if (callback == TCallback::Run)
        form->DoActivate();
}

void TScreen::ActivateNext(TForm* leaving)
{
    for (auto it = history_.rbegin(); it != history_.rend(); ++it)
        if (*it != leaving && (*it)->Visible() && !(*it)->TaskDisabled) {
            // This call changes the history being walked, so the return must follow at once. With
            // history A, B, C, C leaving and B disabled, A is activated.
            SetActiveForm(*it);
            return;
        }
    SetActiveForm(nullptr);
}

// ---- TApplication

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
    // Forms go before the application's own members do.
    while (!Components().empty())
        DestroyComponent(Components().back());
}

int TApplication::theScreenPixelsPerInch() { return Screen().PixelsPerInch(); }

const std::string& TApplication::ExeName() const
{
    if (exeName_.empty())
        exeName_ = platform::ModuleFileName();
    return exeName_;
}

void TApplication::AdoptMainForm(TForm* form)
{
    // The first form adopted stays the main form until it is destroyed; only then can another take
    // its place. Its window is made at once, even while it is hidden.
    if (mainForm_)
        return;
    mainForm_ = form;
    form->HandleNeeded();
}

void TApplication::FormDestroyed(TForm* form)
{
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

void TApplication::HelpCommand(unsigned command, std::uint32_t data)
{
    // Through the main form the help file is noted and told to quit when that form goes; without
    // one the request has no window and is not noted.
    if (mainForm_)
        mainForm_->HelpCommand(HelpFile, command, data);
    else
        platform::WinHelp(0, HelpFile.c_str(), command, data);
}

void TApplication::HelpContext(int context)
{
    HelpCommand(platform::HelpCommandContext, static_cast<std::uint32_t>(context));
}

namespace {

// A length beyond what may be allocated is memory that cannot be had. Told by
// the type's name: naming the type itself would link the logic_error family
// into the Windows DLL, whose size budget keeps it out (there the runtime's
// helpers throw bad_alloc for it instead).
bool IsLengthError(const std::exception& e) { return std::strcmp(typeid(e).name(), "St12length_error") == 0; }

} // namespace

void TApplication::ShowException(const std::exception& e)
{
    // The standard library's own texts name no cause that a user knows.
    const bool noMemory = dynamic_cast<const std::bad_alloc*>(&e) || IsLengthError(e);
    std::string text = noMemory ? "Out of memory" : e.what();
    // Texts end in a full stop: "File not found" becomes "File not found."
    if (text.empty() || text.back() != '.')
        text += '.';
    ShowErrorBox(text);
}

void TApplication::UserMouseRest(TControl* control)
{
    CancelHint();
    TForm* form = control ? control->ParentForm() : nullptr;
    if (!form || !control->Showing() || !ShowHint || !form->ShowHint() || control->Hint().empty())
        return;
    // None on a form that another's modal showing disables, nor on one behind
    // the active form: a rest timed before a click whose work showed another
    // form comes too late.
    if (form->TaskDisabled || !form->Enabled() || (Screen().ActiveForm() && Screen().ActiveForm() != form))
        return;
    hintControl_ = control;
    WindowDriver().ShowHintFor(control, control->Hint());
}

void TApplication::CancelHint()
{
    // Without a hint the driver is not called, so a control that dies late does not bring the
    // back-end to life again.
    if (!hintControl_)
        return;
    hintControl_ = nullptr;
    WindowDriver().ShowHintFor(nullptr, std::string());
}

void TApplication::ControlDestroyed(TControl* control)
{
    if (hintControl_ == control)
        CancelHint();
}

// Called from inside a delivery that it started, this does nothing, as DispatchMessages does not
// nest.
void TApplication::ProcessMessages() { EventLoop().DispatchMessages(); }

TApplication& Application()
{
    if (!theScreen)
        theScreen = new TScreen;
    if (!theApplication)
        theApplication = new TApplication;
    return *theApplication;
}

TScreen& Screen()
{
    if (!theScreen)
        theScreen = new TScreen;
    return *theScreen;
}

bool ApplicationExists() { return theApplication != nullptr; }

void DestroyApplication()
{
    // The reference goes first, so that forms dying now see no application.
    TApplication* app = theApplication;
    theApplication = nullptr;
    // The forms the application owns end here and still take themselves off the screen's list, so
    // the screen must outlive them. Both deletes accept null, so a call before first use is
    // harmless.
    delete app;
    delete theScreen;
    theScreen = nullptr;
}

} // namespace vcl
