#pragma once
// Forms, the application object and the screen.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Exception.h"

namespace vcl {

// Where a form is placed at its first showing: as designed, centred on the
// screen, or centred over the main form while that shows (else on the screen).
enum class TPosition { poDesigned, poScreenCenter, poMainFormCenter };
enum class TFormBorderStyle { bsSizeable, bsDialog };

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;
    const char* ClassName() const override { return "TForm"; }
    TControlKind Kind() const override { return TControlKind::Form; }

    // Fixed before the window exists, Position before the form first shows.
    TFormBorderStyle BorderStyle = TFormBorderStyle::bsDialog;
    bool BorderIcons = false; // system menu, minimise and maximise boxes
    TPosition Position = TPosition::poDesigned;
    // What the form's lengths and fonts were designed at.
    int PixelsPerInch = 96;
    // What they are scaled to now: the screen's from creation on (see
    // TApplication::CreateForm), a monitor's after a move to it.
    int ScaledPixelsPerInch() const { return scaledPpi_; }
    // A length as designed, in the form's pixels now.
    int Scaled(int designed) const { return MulDiv(designed, scaledPpi_, PixelsPerInch); }
    // Scales the form's client size and its controls' bounds and own fonts
    // from scaledPpi_ to ppi, each from its designed length unless code
    // changed it since the last scaling. The form's place stays.
    void ChangeScale(int ppi);
    TBitmap Icon;
    // Read by the modal loop; nothing shows it.
    TModalResult ModalResult = mrNone;

    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);

    TNotifyEvent OnCreate = NoEvent;
    TNotifyEvent OnActivate = NoEvent;
    // Runs OnCreate once the form's controls exist.
    void DoCreate() { OnCreate(this); }

    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientSize(int width, int height);

    // The focused control; refuses one that is hidden or disabled.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);

    // Showing activates the form: its OnActivate runs, as SetActiveForm runs it.
    void Show();
    void Hide();
    void SetVisible(bool visible) override;
    // Runs a modal loop until ModalResult is non-zero and returns it; 0 when
    // the user's input ran out first.
    TModalResult ShowModal();
    bool Modal() const { return modal_; }
    // Closes the form: a modal form ends with mrCancel.
    void Close();
    // The user's close request through the form's frame (its close box, the
    // window menu, Alt+F4): a form without a close box takes none.
    void UserClose();
    // Posts a release request; the form is destroyed when it is delivered.
    void Release();

    bool HandleAllocated() const { return Peer() != nullptr; }
    void HandleNeeded();
    std::uintptr_t Handle();

    bool Active() const;
    void DoActivate();

    // Asks the help engine for a topic of the file on behalf of this form's
    // window. A form that asked tells the engine when it goes, so that the
    // engine may close the file.
    void HelpCommand(const std::string& helpFile, unsigned command, std::uint32_t data);

    // A user's key press, given to the focused control or handled as a
    // dialog key (Enter, Esc, Tab, F1, access keys; Ctrl+Tab, Ctrl+PgDn and
    // Ctrl+Shift+Tab, Ctrl+PgUp step the page tab set).
    void UserKey(TKey key, TShiftState shift, char letter = 0);
    // A character the user typed, which a key press is followed by: the
    // first OnKeyPress outwards from the focused control takes it.
    void UserChar(char c);
    // The tab set that the page keys step: the first in creation order that
    // shows, takes input and lies under no overlay.
    TTabSet* PageTabSet() const;
    // The first button, in creation order, marked Default (Cancel) that
    // shows and is enabled.
    TBitBtn* FindDialogButton(bool cancel) const;
    // The next focusable control in tab order after from.
    TWinControl* FindNextControl(TWinControl* from, bool forward) const;
    // The help context F1 asks for from the focused control outwards.
    int FocusedHelpContext() const;
    // Whether a showing overlay (TWinControl::Overlay) of this form lies over
    // the control: above it and across its place.
    bool UnderOverlay(const TControl& control) const;
    // An overlay showed or hid: the focus goes into it, or back to where it was.
    void OverlayVisibilityChanged(TWinControl& overlay, bool visible);
    // A control of this form goes away.
    void ForgetControl(const TControl* control);
    // A user's drag of the form to a new place.
    void UserMove(int left, int top);

    // Set by the application while the modal loop of another form runs.
    bool TaskDisabled = false;
    // Names this form and no other for as long as the process runs, so that
    // a message posted to a destroyed form never reaches one that took its place.
    const std::uint64_t Serial;

private:
    void PlaceOnScreen();
    int scaledPpi_ = 96;
    bool showHint_ = true;
    bool modal_ = false;
    bool placed_ = false;
    TWinControl* activeControl_ = nullptr;
    std::vector<std::string> helpFiles_;
    TWinControl* overlayReturn_ = nullptr;
};

// The scale of the form a control is on, as a back-end finds that form: as
// designed where there is none. A negative length is a code (a glyph's
// Margin of -1 centres it), not a size, and stays.
inline int PpiOf(const TForm* form) { return form ? form->ScaledPixelsPerInch() : 96; }
inline int ScaledFor(const TForm* form, int designed)
{
    return !form || designed < 0 ? designed : form->Scaled(designed);
}
// The hint's font, at the scale of the form of the control it is shown for.
inline TFont HintFontFor(const TForm* form) { return SansSerif(false, clBlack, -ScaledFor(form, 11)); }

class TScreen {
public:
    int Width() const;
    int Height() const;
    // The primary screen's pixels per inch, which forms are scaled to at creation.
    int PixelsPerInch() const;
    const std::vector<TForm*>& Forms() const { return forms_; }
    TForm* ActiveForm() const { return activeForm_; }
    // Makes the form active; a change of the active form runs its OnActivate,
    // unless told to skip it.
    void SetActiveForm(TForm* form, TCallback callback = TCallback::Run);
    // Gives activation to the most recently active form that shows and takes input.
    void ActivateNext(TForm* leaving);

    void AddForm(TForm* form);
    void RemoveForm(TForm* form);

private:
    std::vector<TForm*> forms_;
    std::vector<TForm*> history_; // most recently active last
    TForm* activeForm_ = nullptr;
};

// A message box that the application showed, as automation reads it back.
struct TShownMessage {
    std::string Caption;
    std::string Text;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    // Creates a form owned by the application. The reference names the form
    // before its OnCreate runs and is empty again if creation fails.
    template <class T>
    void CreateForm(T*& reference)
    {
        reference = nullptr;
        if (failNextCreate_) {
            failNextCreate_ = false;
            throw Exception("Out of memory");
        }
        T* form = new T(this);
        reference = form;
        try {
            // As the form's description is read: before OnCreate runs.
            form->ChangeScale(theScreenPixelsPerInch());
            form->DoCreate();
        } catch (...) {
            reference = nullptr;
            DestroyComponent(form);
            throw;
        }
        AdoptMainForm(form);
    }

    TForm* MainForm() const { return mainForm_; }
    std::string HelpFile;
    // The host's window that a modal showing stays over, as the back-end's
    // platform names windows (an X11 window id); 0: none.
    std::uintptr_t HostWindow = 0;
    std::string Title = "Error";
    bool ShowHint = true;
    const std::string& ExeName() const;
    // Where a program embeds the layer, its tests may name the module file.
    void SetExeName(std::string name) { exeName_ = std::move(name); }

    // Asks the help engine for a topic of the help file on behalf of the main form.
    void HelpContext(int context);
    void HelpCommand(unsigned command, std::uint32_t data);

    // Shows an error that a handler raised, and carries on.
    void ShowException(const std::exception& e);
    // Runs a user action; anything it raises goes to the error box.
    template <class F>
    void Guard(F&& action)
    {
        try {
            action();
        } catch (const std::exception& e) {
            ShowException(e);
        } catch (...) {
            ShowException(Exception("Unknown error"));
        }
    }

    void ProcessMessages();

    // The mouse came to rest on a control (null: it left): the control's hint
    // shows while hints are on for its form.
    void UserMouseRest(TControl* control);
    // Any other input ends a hint that is showing.
    void CancelHint();

    // Message boxes shown so far, oldest first.
    std::vector<TShownMessage> ShownMessages;

    // Test hook: the next CreateForm fails as if memory ran out.
    void FailNextCreateForm() { failNextCreate_ = true; }

    void FormDestroyed(TForm* form);
    void ControlDestroyed(TControl* control);

private:
    static int theScreenPixelsPerInch();
    void AdoptMainForm(TForm* form);
    TForm* mainForm_ = nullptr;
    TControl* hintControl_ = nullptr;
    bool failNextCreate_ = false;
    mutable std::string exeName_;
};

// The one application and screen of the library. They live from library start
// to library exit; DestroyApplication destroys every form they still own.
TApplication& Application();
TScreen& Screen();
void DestroyApplication();
bool ApplicationExists();

} // namespace vcl
