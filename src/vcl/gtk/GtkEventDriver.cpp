// GTK's main context under the layer's event loop: one event at a time, a
// wait for input, idle wake-ups for posted messages, and the host's windows
// kept from input while one of our forms runs modally.
#include "vcl/gtk/GtkBackend.h"

namespace vcl::gtk {

namespace {

// The form's modal showing, undone when the layer's modal loop ends.
class TModalForm final : public IModalScope {
public:
    explicit TModalForm(TFormPeer& form) : form_(form), widget_(GTK_WIDGET(g_object_ref(form.Widget())))
    {
        form_.BeginModal();
    }
    ~TModalForm() override
    {
        // The form's window may have gone with its form meanwhile.
        if (TPeer::From(widget_) == &form_)
            form_.EndModal();
        g_object_unref(widget_);
    }

private:
    TFormPeer& form_;
    GtkWidget* widget_;
};

} // namespace

TGtkEventDriver::~TGtkEventDriver()
{
    for (guint id : wakeUps_)
        g_source_remove(id);
}

TNativeEvent TGtkEventDriver::HandleNext()
{
    // With the display gone every loop of ours ends, nested ones too.
    if (DisplayLost())
        return TNativeEvent::Quit;
    {
        // Even the look for pending events runs GDK's event source.
        THostLockReleased unlocked;
        if (g_main_context_pending(nullptr)) {
            g_main_context_iteration(nullptr, FALSE);
            return TNativeEvent::Handled;
        }
    }
    // While a script plays, nothing waits only once the display has sent
    // everything that the requests made so far cause: what the script reads
    // next is what the toolkit shows then.
    if (theRobot && Host().Automated() && theRobot->Deliver(false))
        return TNativeEvent::Handled;
    return TNativeEvent::None;
}

bool TGtkEventDriver::Wait(unsigned timeoutMs)
{
    guint timer = 0;
    if (timeoutMs != kForever)
        timer = g_timeout_add(
            timeoutMs, +[](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    {
        THostLockReleased unlocked;
        g_main_context_iteration(nullptr, TRUE);
    }
    if (timer)
        g_source_remove(timer);
    // A toolkit's input may always come, while its display is there.
    return !DisplayLost();
}

gboolean TGtkEventDriver::OnWake(gpointer self)
{
    auto* events = static_cast<TGtkEventDriver*>(self);
    if (!events->wakeUps_.empty())
        events->wakeUps_.erase(events->wakeUps_.begin());
    if (BackendExists())
        Host().WokenUp();
    return G_SOURCE_REMOVE;
}

void TGtkEventDriver::Wake()
{
    wakeUps_.push_back(gdk_threads_add_idle_full(G_PRIORITY_DEFAULT, &TGtkEventDriver::OnWake, this, nullptr));
}

std::unique_ptr<IModalScope> TGtkEventDriver::BeginModal(TForm& form)
{
    auto* peer = dynamic_cast<TFormPeer*>(TPeer::Of(&form));
    if (!peer)
        return nullptr;
    return std::make_unique<TModalForm>(*peer);
}

bool TGtkEventDriver::UsableHere()
{
    if (DisplayLost())
        return false;
    if (!g_main_context_acquire(nullptr))
        return false;
    g_main_context_release(nullptr);
    return true;
}

} // namespace vcl::gtk
