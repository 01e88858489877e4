// The module's entry and its drivers: peers by control kind, the look our
// windows share, hints, the native loop with its wake-ups and timers, the
// screen, and a person's pointer coming to rest.
#include "vcl/gtk/GtkBackend.h"

#include <gdk/gdkx.h>

#include <algorithm>

namespace vcl::gtk {

namespace {

// Serves the layer as its GTK back-end through a single TBackend, which the entry at the end makes
// once its checks pass and whose destructor clears theBackend again. Control runs both ways: calls
// on TBackend make peers, show hints, run GTK's main context and start timers, while GLib
// callbacks pass wake-ups, timer ticks and a resting pointer back through host. Most methods use
// host unchecked, so none of them may run before the entry has set it.
IBackendHost* host = nullptr;
TBackend* theBackend = nullptr;
// A depth and not a flag, so that scopes nest: when an inner one ends, 2 becomes 1 and Syncing()
// still holds for the outer one.
int syncDepth = 0;

// Our windows are named, so that these rules reach no widget of the host's.
// The controls keep their designed sizes: a theme's minimum sizes and
// padding would otherwise make them larger than the layer has them.
const char kStyle[] = R"(
window#ZemtarForm * { transition: none; -gtk-icon-effect: none; }
window#ZemtarForm button { min-height: 0; min-width: 0; padding: 0; border-width: 1px; }
window#ZemtarForm button.default { border-color: #1c1c1c; }
window#ZemtarForm checkbutton { padding: 0; min-height: 0; }
window#ZemtarForm checkbutton check { min-height: 11px; min-width: 11px; margin: 0 3px 0 1px; }
window#ZemtarForm combobox button { min-height: 0; padding: 0 2px; }
window#ZemtarForm combobox arrow { min-height: 0; min-width: 12px; }
window#ZemtarForm notebook > header { padding: 0; margin: 0; }
window#ZemtarForm notebook > header > tabs { margin: 0; padding: 0; }
window#ZemtarForm notebook > header > tabs > tab { min-height: 0; min-width: 0; padding: 1px 2px; margin: 0; border-width: 0; }
window#ZemtarHint { background-color: #ffffe1; border: 1px solid #000000; }
window#ZemtarHint label { color: #000000; padding: 1px 3px; }
)";

void LoadStyle()
{
    static GtkCssProvider* provider = nullptr;
    GdkScreen* screen = gdk_screen_get_default();
    // Without a default screen the provider stays null, so the next TBackend tries again; once
    // loaded, a later TBackend adds no second copy.
    if (provider || !screen)
        return;
    // Kept for the process: the module is never unloaded.
    provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kStyle, -1, nullptr);
    // Application priority ranks above the theme's rules, which these must override, and below the
    // user's own style sheet.
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// A person's pointer has rested when it stayed this long.
constexpr guint kHoverMs = 400;

} // namespace

IBackendHost& Host() { return *host; }

TSyncScope::TSyncScope() { ++syncDepth; }
TSyncScope::~TSyncScope() { --syncDepth; }
bool Syncing() { return syncDepth > 0; }

void RunUserInput(const std::function<void()>& action)
{
    if (host)
        action();
}

bool AutomationPlays() { return host && host->Automated(); }

// Valid only from the module's entry until the destructor has run; BackendExists() tells which.
TBackend& Backend() { return *theBackend; }
bool BackendExists() { return theBackend != nullptr; }

TBackend::TBackend() { LoadStyle(); }

TBackend::~TBackend()
{
    // Wake-ups and the hover timer carry this object as their data, so a source left running would
    // call into freed memory.
    for (guint id : wakeUps_)
        g_source_remove(id);
    for (auto& [id, source] : timers_)
        g_source_remove(source);
    if (hoverTimer_)
        g_source_remove(hoverTimer_);
    if (hintWindow_)
        gtk_widget_destroy(hintWindow_);
    // Whatever the windows still have queued goes now, while the module's
    // handlers can still see that the back-end is gone.
    theBackend = nullptr;
}

// ---- Peers

std::unique_ptr<IControlPeer> TBackend::CreatePeer(TControl& control)
{
    // The casts below are unchecked, so the reported kind must match the control's real class.
    const TControlKind kind = host->KindOf(control);
    switch (kind) {
    case TControlKind::Form:
        return std::make_unique<TFormPeer>(static_cast<TForm&>(control));
    case TControlKind::CheckBox:
    case TControlKind::GroupBox:
    case TControlKind::BitBtn:
        return MakeButtonPeer(control, kind);
    case TControlKind::ComboBox:
        return MakeComboPeer(static_cast<TComboBox&>(control));
    case TControlKind::SpinButton:
        return MakeSpinPeer(static_cast<TSpinButton&>(control));
    case TControlKind::TabSet:
        return MakeTabSetPeer(static_cast<TTabSet&>(control));
    default:
        return MakeStaticPeer(control, kind);
    }
}

bool TBackend::HasWidget(const TControl& control)
{
    TPeer* p = TPeer::Of(&control);
    return p && p->Widget();
}

// ---- Hints

GtkWidget* TBackend::HintWindow()
{
    // Built on first use and then only hidden and shown again. The style's hint rules select it by
    // the name set here.
    if (!hintWindow_) {
        hintWindow_ = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_widget_set_name(hintWindow_, "ZemtarHint");
        gtk_window_set_type_hint(GTK_WINDOW(hintWindow_), GDK_WINDOW_TYPE_HINT_TOOLTIP);
        gtk_window_set_resizable(GTK_WINDOW(hintWindow_), FALSE);
        hintLabel_ = gtk_label_new("");
        SetLabelFont(hintLabel_, SansSerif(false, clBlack));
        gtk_container_add(GTK_CONTAINER(hintWindow_), hintLabel_);
        gtk_widget_show(hintLabel_);
        // The pointer goes through a hint to what lies below it.
    }
    return hintWindow_;
}

void TBackend::ShowHintFor(TControl* control, const std::string& text)
{
    TPeer* peer = TPeer::Of(control);
    // A control without a widget counts as a request to hide. That path returns before
    // HintWindow(), so hiding never creates the window.
    hintControl_ = peer && peer->Widget() ? control : nullptr;
    if (!hintControl_) {
        if (hintWindow_) {
            gtk_widget_hide(hintWindow_);
            gtk_label_set_text(GTK_LABEL(hintLabel_), "");
        }
        return;
    }
    GtkWidget* hint = HintWindow();
    gtk_label_set_text(GTK_LABEL(hintLabel_), text.c_str());
    // A size below what the label needs makes the window settle at the new text's own size.
    gtk_window_resize(GTK_WINDOW(hint), 1, 1);
    // Under the control, where the pointer would have come to rest.
    int x = 0, y = 0;
    RootOrigin(peer->Widget(), x, y);
    y += gtk_widget_get_allocated_height(peer->Widget()) + 2;
    // Automation gets a place that depends on the control alone: one at y 100 and 20 high has its
    // hint at 122. A person's hint goes 20 below the pointer instead.
    if (!host->Automated()) {
        GdkDisplay* display = gtk_widget_get_display(peer->Widget());
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        int px = 0, py = 0;
        gdk_device_get_position(pointer, nullptr, &px, &py);
        x = px;
        y = py + 20;
    }
    gtk_window_move(GTK_WINDOW(hint), x, y);
    gtk_widget_show(hint);
}

std::string TBackend::ShownHint()
{
    if (!hintWindow_ || !gtk_widget_get_visible(hintWindow_))
        return {};
    return gtk_label_get_text(GTK_LABEL(hintLabel_));
}

// ---- A person's pointer

void TBackend::PointerMoved(TFormPeer& form, int rootX, int rootY)
{
    if (host->Automated())
        return;
    TControl* at = ControlAt(form, rootX, rootY);
    // Moving within one control keeps its hint and any suppression; only a change of control ends
    // both.
    if (at != hoverControl_) {
        hoverControl_ = at;
        hoverSuppressed_ = false;
        host->UserCancelHint();
    }
    hoverForm_ = &form;
    if (hoverTimer_)
        g_source_remove(hoverTimer_);
    // Each move restarts the wait, so the time counts from the last one: moves at 0, 100 and 300
    // ms bring the rest at about 700. The id is 0 whenever no source is pending.
    hoverTimer_ = hoverSuppressed_ || !at ? 0 : g_timeout_add(kHoverMs, &TBackend::OnHover, this);
}

void TBackend::PointerLeft(TFormPeer& form)
{
    // Another form may have taken over the pointer already, and its hover must survive a late
    // leave from this one.
    if (hoverForm_ != &form)
        return;
    if (hoverTimer_)
        g_source_remove(hoverTimer_);
    hoverTimer_ = 0;
    hoverForm_ = nullptr;
    hoverControl_ = nullptr;
    if (!host->Automated())
        host->UserCancelHint();
}

void TBackend::PointerPressed(TFormPeer& form)
{
    // A click ends the hint, and it stays away until the pointer goes to
    // another control.
    hoverSuppressed_ = true;
    if (hoverTimer_)
        g_source_remove(hoverTimer_);
    hoverTimer_ = 0;
    host->UserCancelHint();
}

gboolean TBackend::OnHover(gpointer self)
{
    auto* b = static_cast<TBackend*>(self);
    // Cleared before the host is called, because this source ends on return and its id must not be
    // removed a second time.
    b->hoverTimer_ = 0;
    if (b->hoverControl_ && !b->hoverSuppressed_ && !host->Automated())
        host->UserMouseRest(b->hoverControl_);
    return G_SOURCE_REMOVE;
}

void TBackend::FormGone(TFormPeer& form)
{
    if (hoverForm_ == &form) {
        if (hoverTimer_)
            g_source_remove(hoverTimer_);
        hoverTimer_ = 0;
        hoverForm_ = nullptr;
        hoverControl_ = nullptr;
    }
    // Drops every request of this window, so that a later window at the same address cannot match
    // a stale one. The form's widget must still be readable here.
    focusAsked_.erase(std::remove(focusAsked_.begin(), focusAsked_.end(), form.Widget()), focusAsked_.end());
}

bool TBackend::TakeFocusAsked(GtkWidget* window)
{
    auto it = std::find(focusAsked_.begin(), focusAsked_.end(), window);
    if (it == focusAsked_.end())
        return false;
    // Requests older than the one found are dropped with it: with A, B and C asked, taking B
    // leaves only C, and a later call for A returns false.
    focusAsked_.erase(focusAsked_.begin(), it + 1);
    return true;
}

// ---- The native loop

bool TBackend::UsableHere()
{
    // Fails only while another thread owns the context. It is a probe, so the ownership is given
    // back at once.
    if (!g_main_context_acquire(nullptr))
        return false;
    g_main_context_release(nullptr);
    return true;
}

// One iteration at most; the result tells whether anything was dispatched. Without wait it returns
// at once when nothing is ready.
bool TBackend::Pump(bool wait) { return g_main_context_iteration(nullptr, wait) != FALSE; }

void TBackend::PumpFor(unsigned ms)
{
    bool done = false;
    guint id = g_timeout_add(
        ms,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &done);
    // The flag lives on this stack, which holds because the loop cannot end before the timeout has
    // run and removed itself. Other sources are dispatched meanwhile, so their handlers run inside
    // this call.
    while (!done)
        g_main_context_iteration(nullptr, TRUE);
    (void)id;
}

gboolean TBackend::OnWake(gpointer self)
{
    auto* b = static_cast<TBackend*>(self);
    // Wake-ups share one priority and GLib dispatches those in the order they were added, so the
    // first id is the one running. It leaves the list before the host is called, which keeps only
    // pending sources there.
    if (!b->wakeUps_.empty())
        b->wakeUps_.erase(b->wakeUps_.begin());
    host->WokenUp();
    return G_SOURCE_REMOVE;
}

// Default priority puts a wake-up level with GDK's events; at the usual idle priority, events and
// redrawing would go ahead of it.
void TBackend::PostWakeUp() { wakeUps_.push_back(g_idle_add_full(G_PRIORITY_DEFAULT, &TBackend::OnWake, this, nullptr)); }

int TBackend::StartTimer(unsigned intervalMs)
{
    const int id = nextTimer_++;
    // The callback gets the id and not a pointer to an entry, since timers_ may move its entries
    // as it grows.
    guint source = g_timeout_add(intervalMs, &TBackend::OnTimer, GINT_TO_POINTER(id));
    timers_.emplace_back(id, source);
    return id;
}

gboolean TBackend::OnTimer(gpointer id)
{
    if (theBackend)
        host->NativeTimerFired(GPOINTER_TO_INT(id));
    // Keeps the timer periodic. A handler that stops its own timer has already destroyed the
    // source, and this result does not revive it.
    return G_SOURCE_CONTINUE;
}

void TBackend::StopTimer(int nativeId)
{
    // An unknown id is ignored. The return after erasing matters, as the iterator is no longer
    // valid.
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->first == nativeId) {
            g_source_remove(it->second);
            timers_.erase(it);
            return;
        }
}

// Microseconds cut to whole milliseconds, 2500999 giving 2500. The clock is monotonic, so setting
// the system time does not move it.
std::uint64_t TBackend::TickMs() { return static_cast<std::uint64_t>(g_get_monotonic_time() / 1000); }

void TBackend::BeginModal(TForm& form)
{
    // A form that has no form peer is passed over without effect.
    if (auto* p = dynamic_cast<TFormPeer*>(TPeer::Of(&form)))
        p->BeginModal();
}

void TBackend::EndModal(TForm& form)
{
    if (auto* p = dynamic_cast<TFormPeer*>(TPeer::Of(&form)))
        p->EndModal();
}

// ---- The screen

int TBackend::ScreenWidth()
{
    // With no screen the size reported is 640 by 480, here and in ScreenHeight().
    GdkScreen* s = gdk_screen_get_default();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return s ? gdk_screen_get_width(s) : 640;
    G_GNUC_END_IGNORE_DEPRECATIONS
}

int TBackend::ScreenHeight()
{
    GdkScreen* s = gdk_screen_get_default();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return s ? gdk_screen_get_height(s) : 480;
    G_GNUC_END_IGNORE_DEPRECATIONS
}

} // namespace vcl::gtk

// ---- The module's entry

extern "C" __attribute__((visibility("default"))) vcl::INativeBackend*
zemtar_backend_module_open(const vcl::TBackendModuleCheck* check, vcl::IBackendHost* host, std::string* why)
{
    using namespace vcl::gtk;
    auto fail = [&](const char* text) -> vcl::INativeBackend* {
        if (why)
            *why = text;
        return nullptr;
    };
    // Compared before anything is called on host, since the interface of a different build could
    // be laid out differently.
    if (!check || !(*check == vcl::TBackendModuleCheck{}) || !host)
        return fail("ZEMTAR-gtk.so belongs to another build of the library");
    if (BackendExists())
        return fail("the GTK back-end is already in use");
    // GTK belongs to the thread that owns the main context; a library called
    // on another thread must leave it alone.
    if (!g_main_context_acquire(nullptr))
        return fail("this thread cannot own GTK's main context");
    g_main_context_release(nullptr);
    // A display the host has opened already is used as it is; the choice of X11 takes effect only
    // before one is opened. gtk_init_check reports failure where gtk_init would end the process.
    if (!gdk_display_get_default()) {
        // Automation plays the user through XTEST, so X comes first.
        gdk_set_allowed_backends("x11,*");
        if (!gtk_init_check(nullptr, nullptr))
            return fail("GTK cannot open the display");
    }
    // Qualified because the parameter hides the module's variable of the same name.
    vcl::gtk::host = host;
    // Set only after every check has passed, so a failed call leaves the module unused and can be
    // repeated.
    theBackend = new TBackend;
    return theBackend;
}
