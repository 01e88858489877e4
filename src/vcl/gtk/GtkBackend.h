#pragma once
// The GTK 3 back-end, built as a module of its own (ZEMTAR-gtk.so): every
// control a GTK widget at its designed place in a GtkFixed of its parent,
// every behaviour still the layer's. A widget's signal becomes the layer's
// user action; a change the layer reports updates the widget; where GTK
// changes a widget's state by itself, the layer's state is put back.
// The module reaches the layer only through Host().
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/AccessibleName.h"
#include "vcl/HeldChanges.h"
#include "vcl/SyncScope.h"
#include "vcl/module/BackendModule.h"

namespace vcl::gtk {

class TGtkWindowDriver;
class TGtkRobot;

IBackendHost& Host();
// Set while the module serves: the drivers set theirs as they begin and end.
extern IBackendHost* theHost;
extern TGtkWindowDriver* theWindows;
extern TGtkRobot* theRobot;

using TSyncScope = vcl::TSyncScope<>;
inline bool Syncing() { return TSyncScope::Syncing(); }

// While our loops iterate, the host's GDK lock is let go, as GTK's own
// nested loops do (gtk_dialog_run): they are called from under the host's
// code, which holds the lock, and GDK's dispatch takes it again around each
// event. A host that ties a lock of its own to GDK's (an office does) keeps
// its count right; without this, one of GTK's idle calls left the office
// unlocked, and the office aborted when it let go of the lock it no longer
// held. Our own wake-ups and timers take the lock as GDK's events do
// (gdk_threads_add_*), so the layer always runs under it, in our loop or in
// the host's. Where no host set the lock up, both calls do nothing.
class THostLockReleased {
public:
    THostLockReleased();
    ~THostLockReleased();
    THostLockReleased(const THostLockReleased&) = delete;
    THostLockReleased& operator=(const THostLockReleased&) = delete;
};

class TFormPeer;

// Widgets learn only real changes, once, when they next matter: a hidden
// form's controls hold their changes back until the form shows, or until
// automation reads what they show, and each applies only what differs from
// what its widget was last given.
class TPeer : public IControlPeer {
public:
    explicit TPeer(TControl& control);
    ~TPeer() override;
    void Changed(TProp what) final;
    // Applies what was held back (vcl/HeldChanges.h walks the controls).
    void Flush();
    // A name or description given again, which ATK announces as it
    // changes; a value's change notified; what an overlay hides or gives
    // back told as no longer or again showing.
    void Announce(TAccessibleChange change) override;
    // The states an assistive tool reads of a widget that speaks for the
    // control, as the layer has them: the default only on the button Enter
    // presses, nothing under an overlay, a list focused while its button is.
    void AdjustStates(GtkWidget* widget, AtkStateSet* set) const;
    std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(widget_); }

    TControl& Control() const { return control_; }
    // The widget placed in the parent's container, and the container that
    // holds the children (null for a control that has none).
    GtkWidget* Widget() const { return widget_; }
    GtkWidget* Container() const { return container_; }
    static TPeer* Of(const TControl* control);
    // The peer of the widget or of its nearest ancestor that has one.
    static TPeer* From(GtkWidget* widget);
    TFormPeer* Form() const;

    // What automation reads back.
    virtual std::string ShownCaption() const { return {}; }
    virtual bool ShownItems(std::vector<std::string>& items, int& index) const { return false; }
    virtual bool ShownChecked() const { return false; }
    virtual bool ShownDropped() const { return false; }
    virtual int ShownDroppedItems() const { return 0; }
    TCursor ShownCursor() const { return shownCursor_; }
    // The widget that takes the native focus for the control.
    virtual GtkWidget* FocusWidget() const { return widget_; }
    // Where a user's click lands: a point of the widget (in its own
    // coordinates) that no child covers.
    virtual bool ClickPoint(int& x, int& y) const;

protected:
    // Places the widget in the parent's container (a form's widget is its
    // window) and shows the control's state on it.
    void Attach(GtkWidget* widget, GtkWidget* container);
    // Connects a signal that goes away with the peer.
    void Connect(GtkWidget* widget, const char* signal, GCallback handler, bool after = false);
    // Keeps a widget of the peer's alive until the peer ends.
    void Own(GtkWidget* widget);
    // Shows a change on the widget.
    virtual void Apply(TProp what);
    // A form's peer: whether its controls hold their changes back now.
    virtual bool HoldsBack() const { return false; }
    bool HeldBack() const;
    virtual void ApplyBounds();
    virtual void ApplyCaption() {}
    virtual void ApplyVisible();
    virtual void ApplyEnabled();
    virtual void ApplyFont() {}
    virtual void ApplyHint() { ApplyAccessible(); }
    // What a control holds back while it does not show, applied as it
    // comes to show, before GTK lays it out; for the control and every one
    // under it that shows.
    virtual void ApplyDue() {}
    void ApplyDueTree();
    // The control and every one it lies on are visible (the layer's own
    // Showing lies beyond the module's reach).
    bool Shows() const;
    // The font reaches every child that takes its parent's.
    void ApplyFontTree();
    void ApplyCursor();
    // The accessible name, description and label relations, as the layer
    // has them (vcl/AccessibleName.h).
    void ApplyAccessible();
    virtual GtkWidget* AccessibleWidget() const { return widget_; }
    // A widget whose accessible object speaks for the control, or for a part
    // of it (a spin button's halves): its states follow the control's.
    void SpeakThrough(GtkWidget* widget);
    // A plain widget's click, from its own input window: press and release.
    void TakeClicks(GtkWidget* eventBox);

private:
    static gboolean OnPress(GtkWidget*, GdkEventButton* event, TPeer* self);
    static gboolean OnRelease(GtkWidget*, GdkEventButton* event, TPeer* self);
    static void OnRealize(GtkWidget*, TPeer* self);
    static void OnFocusNotify(GtkWidget* widget, GParamSpec*, TPeer* self);
    // Tells ATK of the showing state of every control in this one.
    void AnnounceShowing();

    TControl& control_;
    GtkWidget* widget_ = nullptr;
    GtkWidget* container_ = nullptr;
    GtkWidget* cursorWidget_ = nullptr;
    std::vector<GtkWidget*> owned_;
    std::vector<std::pair<GtkWidget*, gulong>> handlers_;
    TCursor shownCursor_ = crDefault;
    bool mouseDown_ = false;
    THeldChanges held_;
    // What the widget was last given: caption, font, left, top, width, height.
    std::string givenCaption_;
    TFont givenFont_;
    int givenBounds_[4] = {-1, -1, -1, -1};
    bool focusWatched_ = false;
    std::vector<GtkWidget*> speakers_;
};

class TFormPeer final : public TPeer {
public:
    explicit TFormPeer(TForm& form);
    ~TFormPeer() override;
    // The window shows, with what its controls held back.
    bool Shown() const { return shown_; }
    GtkWindow* Window() const { return GTK_WINDOW(Widget()); }
    TForm& FormControl() const { return form_; }
    // Input the layer refuses: a form disabled for another's modal showing.
    bool Blocked() const;
    // Whether the window takes input now: not blocked, and no modal
    // showing of another window holds GTK's grab over it.
    bool TakesInput() const;
    // The drop-down of one of its lists shows, and holds the keyboard.
    bool ListDropped() const;
    // The native focus follows the layer's again; the default button too.
    void ApplyFocus();
    void ApplyDefault();
    void ApplyActive();
    // Input windows stack as the layer orders the controls: later ones lie
    // over earlier ones, whatever order GTK mapped them in.
    void Restack();
    // The form's modal showing begins or ends.
    void BeginModal();
    void EndModal();
    // What the window shows: its place on the screen and its outer size.
    void ShownBounds(int& left, int& top, int& width, int& height) const;
    std::string ShownCaption() const override;

protected:
    void Apply(TProp what) override;
    bool HoldsBack() const override { return !shown_; }
    void ApplyBounds() override;
    void ApplyCaption() override;
    void ApplyVisible() override;
    void ApplyEnabled() override;

private:
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, TFormPeer* self);
    static gboolean OnPointer(GtkWidget*, GdkEvent* event, TFormPeer* self);
    static gboolean OnShield(GtkWidget*, GdkEvent* event, TFormPeer* self);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, TFormPeer* self);
    static void OnRealizeFrame(GtkWidget* window, TFormPeer* self);
    static void OnPressed(GtkGestureMultiPress*, gint, gdouble, gdouble, TFormPeer* self);
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, TFormPeer* self);
    static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, TFormPeer* self);
    static void OnSetFocus(GtkWindow*, GtkWidget* widget, TFormPeer* self);
    static void OnMnemonics(GtkWindow* window, GParamSpec*, TFormPeer* self);
    void KeyPress(const GdkEventKey& event);
    void GiveBackHostGroups();

    TForm& form_;
    // Over the client area while the form is blocked, it takes every
    // pointer event, as a disabled window does.
    GtkWidget* shield_ = nullptr;
    GtkWindowGroup* group_ = nullptr;
    GtkGesture* press_ = nullptr;
    std::vector<std::pair<int, int>> movesAsked_;
    int focusAsked_ = 0;
    std::vector<GtkWidget*> hostDisabled_;
    // The host's window of another toolkit that the modal showing stands
    // over, while it does.
    GdkWindow* foreignOwner_ = nullptr;
    // The host's windows that a modal showing moved out of their own window
    // groups into the one its grab holds, with the group each goes back to.
    std::vector<std::pair<GtkWindow*, GtkWindowGroup*>> hostGroups_;
    bool shown_ = false;
};

// The host's window that Host().HostWindow() names (an X11 window id), as a
// new reference; null for 0, for a window that does not exist, and off X11.
GdkWindow* HostGdkWindow(GtkWidget* on, std::uintptr_t id);
// Marks the realized toplevel as standing over owner, another client's
// window that GTK does not own (null: over nothing any more).
void SetForeignOwner(GtkWidget* window, GdkWindow* owner);
// Whether the toplevel shows on the screen: mapped, and so is the frame a
// window manager put it in (which stands at its place only then).
bool Viewable(GtkWidget* window);
// Whether the display places a window only relative to another of the
// client's (Wayland): no place on the screen, no pointer position there.
bool PlacesInWindow(GdkDisplay* display);

std::unique_ptr<TPeer> MakeButtonPeer(TControl& control, TControlKind kind); // check box, group box, bit button
std::unique_ptr<TPeer> MakeComboPeer(TComboBox& box);
std::unique_ptr<TPeer> MakeStaticPeer(TControl& control,
                                      TControlKind kind); // label, shape, image, panel, notebook, page
std::unique_ptr<TPeer> MakeSpinPeer(TSpinButton& spin);
std::unique_ptr<TPeer> MakeTabSetPeer(TTabSet& tabs);
// The label of a tab of a tab strip's peer, where a click on the tab lands.
GtkWidget* TabLabelOf(TPeer& peer, int index);

// Drawing and texts.
// A caption's access key ("&Help") as GTK marks it ("_Help"), and back.
std::string ToMnemonic(const std::string& caption);
std::string FromMnemonic(const std::string& label);
PangoAttrList* FontAttributes(const TFont& font);
PangoFontDescription* FontDescription(const TFont& font);
void SetLabelFont(GtkWidget* label, const TFont& font);
enum class TGlyphLook { Normal, Greyed };
// The bitmap as a picture with transparency (GtkDpi.cpp).
GdkPixbuf* MakePixbuf(const TBitmap& bitmap);
GdkPixbuf* StretchPixbuf(const TBitmap& bitmap, int width, int height);
void SetSourceColor(cairo_t* cr, TColor color);
// Scaling (GtkDpi.cpp): the pixels per inch the control's form is scaled to,
// and a designed length of it in those pixels (negative ones stay).
int PpiOf(const TControl& control);
int ScaledFor(const TControl& control, int designed);
// Shows columns [srcX, srcX + width) of the bitmap in the image at the
// form's scale, with as many device pixels as the widget's window has for
// each of its own, so that a scale factor of 2 shows it crisp too.
void SetGlyphImage(GtkWidget* image, const TBitmap& bitmap, int srcX, int width, TGlyphLook look, int ppi);
// The same for a picture stretched to width x height.
void SetStretchedImage(GtkWidget* image, const TBitmap& bitmap, int width, int height);
GdkCursor* CursorFor(GdkDisplay* display, TCursor cursor);
// Paints the dialog face behind a container's children, which GtkFixed leaves
// transparent.
gboolean PaintFace(GtkWidget* widget, cairo_t* cr, gpointer);

// The deepest control of the form under a point of the screen, disabled ones
// included: a hint shows for a disabled control too.
TControl* ControlAt(TFormPeer& form, int rootX, int rootY);
// A widget's place on the screen.
bool RootOrigin(GtkWidget* widget, int& x, int& y);
// Whether the window has the keyboard focus of the display (X11: asked of
// the server; elsewhere GTK's note of it).
bool HasInputFocus(GtkWidget* window);
// Brings every window's layout up to date, as its next frame would show it.
void Layout();

} // namespace vcl::gtk

namespace vcl::gtk {

// Peers by control kind, the frame's size, the hint window, and a person's
// pointer coming to rest.
class TGtkWindowDriver final : public IWindowDriver {
public:
    TGtkWindowDriver();
    ~TGtkWindowDriver() override;
    std::unique_ptr<IControlPeer> CreatePeer(TControl& control) override;
    // The layer sizes a form with the frame a window manager would add; the
    // window itself is the client area.
    int FrameWidth(int ppi) const override { return MulDiv(8, ppi, 96); }
    int FrameHeight(int ppi) const override { return MulDiv(28, ppi, 96); }
    void ShowHintFor(TControl* control, const std::string& text) override;
    TListOpenKey ListOpenKey() const override { return TListOpenKey::Space; }

    std::string ShownHint() const;
    TControl* HintControl() const { return hintControl_; }

    // A person's pointer over our windows.
    void PointerMoved(TFormPeer& form, int rootX, int rootY);
    void PointerLeft(TFormPeer& form);
    void PointerPressed(TFormPeer& form);
    // A form's window asked to take the focus: a focus change that comes
    // from it is no user's.
    void FocusAsked(GtkWidget* window) { focusAsked_.push_back(window); }
    bool TakeFocusAsked(GtkWidget* window);
    bool FocusAskedFor(GtkWidget* window) const;
    // Button presses that reached our forms' windows, blocked ones included.
    void PressArrived() { ++presses_; }
    unsigned Presses() const { return presses_; }
    void FormGone(TFormPeer& form);

private:
    static gboolean OnHover(gpointer self);
    GtkWidget* HintWindow();

    GtkWidget* hintWindow_ = nullptr;
    GtkWidget* hintLabel_ = nullptr;
    TControl* hintControl_ = nullptr;
    // A person's pointer: where it rests, and whether a click sent its hint away.
    TFormPeer* hoverForm_ = nullptr;
    TControl* hoverControl_ = nullptr;
    bool hoverSuppressed_ = false;
    guint hoverTimer_ = 0;
    std::vector<GtkWidget*> focusAsked_;
    unsigned presses_ = 0;
};

// GTK's main context under the layer's event loop: its events, wake-ups for
// posted messages, and the host's windows while a modal loop runs.
class TGtkEventDriver final : public IEventDriver {
public:
    ~TGtkEventDriver() override;
    TNativeEvent HandleNext() override;
    bool Wait(unsigned timeoutMs) override;
    void Wake() override;
    std::unique_ptr<IModalScope> BeginModal(TForm& form) override;
    bool UsableHere() override;

private:
    static gboolean OnWake(gpointer self);
    std::vector<guint> wakeUps_;
};

class TGtkTimerDriver final : public ITimerDriver {
public:
    ~TGtkTimerDriver() override;
    std::uintptr_t StartTimer(unsigned intervalMs) override;
    void StopTimer(std::uintptr_t nativeId) override;
    std::uint64_t NowMs() const override;

private:
    std::vector<std::pair<std::uintptr_t, guint>> timers_;
    std::uintptr_t nextTimer_ = 1;
};

class TGtkScreenDriver final : public IScreenDriver {
public:
    int Width() const override;
    int Height() const override;
    int PixelsPerInch() const override; // GtkDpi.cpp
};

// Automation: the user's input played through XTEST, what shows read back.
class TGtkRobot final : public IRobotDriver {
public:
    TGtkRobot();
    ~TGtkRobot() override;
    std::string Click(TControl& control) override;
    std::string Key(TForm& form, TKey key, TShiftState shift, char letter) override;
    std::string Pick(TComboBox& box, int index) override;
    std::string SpinPress(TSpinButton& spin, bool up) override;
    std::string SpinRelease(TSpinButton& spin) override;
    std::string ClickTab(TTabSet& tabs, int index) override;
    std::string Rest(TControl& control) override;
    std::string Activate(TForm& form) override;
    std::string CloseForm(TForm& form) override;
    std::string MoveForm(TForm& form, int left, int top) override;

    TShownState Shown(TControl& control) override;
    TControl* ShownFocus() override;
    TForm* ShownActiveForm() override;
    std::string ShownHint() override;
    bool KeepsOwnState() const override { return true; }

    // Handles every event the display has sent so far, and what it caused;
    // when sure is false, only where requests went out since the last time.
    bool Deliver(bool sure = true);

private:
    static gboolean OnMarker(GtkWidget*, GdkEventProperty* event, TGtkRobot* self);
    std::string Ready();
    std::string PressAt(GtkWidget* widget, int x, int y, bool press, bool release);
    std::string ClickControl(TControl& control);
    std::string FocusForm(TFormPeer& form);
    void AwaitAskedFocus();
    void AwaitViewable(GtkWidget* window);
    void MovePointer(int rootX, int rootY);

    // A window of our own whose property changes mark how far the events
    // the server sent us have been handled.
    GtkWidget* markerWindow_ = nullptr;
    unsigned long markerSent_ = 0, markerSeen_ = 0;
    unsigned long syncedRequest_ = 0;
};

// The X connection that GTK opens for us (GtkXConnection.cpp).
// A connection of its own that sends the X server named the first request
// and waits up to timeoutMs for any answer. It stays open while it lives: a
// server whose last client leaves resets, and refuses GTK's connection
// meanwhile.
class TXServerProbe {
public:
    TXServerProbe(const char* name, int timeoutMs);
    ~TXServerProbe();
    TXServerProbe(const TXServerProbe&) = delete;
    TXServerProbe& operator=(const TXServerProbe&) = delete;
    bool Answered() const { return answered_; }
    // What the server did instead.
    const std::string& Why() const { return why_; }

private:
    bool Ask(const char* name, int timeoutMs);
    int fd_ = -1;
    bool answered_ = false;
    std::string why_;
};
// The host's X error handlers, read before GDK opens its display and puts
// its own in. Once it has, the host's serve every connection but GDK's
// again; where GDK opened none on X11, they are simply put back.
void KeepHostXHandlers();
void ChainXHandlers();
// The connection GDK opened for us is gone: no input comes any more and
// nothing shows.
bool DisplayLost();

// This back-end's own drivers, for its other parts; BackendExists is false
// once the layer has ended them and before it makes them again.
TGtkWindowDriver& Windows();
TGtkRobot& GtkRobot();
bool BackendExists();

} // namespace vcl::gtk
