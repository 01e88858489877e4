// A person's timers: GLib timeouts on GTK's main context, reported to the
// layer's clock as they go off.
#include "vcl/gtk/GtkBackend.h"

namespace vcl::gtk {

namespace {

gboolean OnTimer(gpointer id)
{
    if (BackendExists())
        Host().NativeTimerFired(reinterpret_cast<std::uintptr_t>(id));
    return G_SOURCE_CONTINUE;
}

} // namespace

TGtkTimerDriver::~TGtkTimerDriver()
{
    for (auto& [id, source] : timers_)
        g_source_remove(source);
}

std::uintptr_t TGtkTimerDriver::StartTimer(unsigned intervalMs)
{
    const std::uintptr_t id = nextTimer_++;
    timers_.emplace_back(id, gdk_threads_add_timeout(intervalMs, &OnTimer, reinterpret_cast<gpointer>(id)));
    return id;
}

void TGtkTimerDriver::StopTimer(std::uintptr_t nativeId)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->first == nativeId) {
            g_source_remove(it->second);
            timers_.erase(it);
            return;
        }
}

std::uint64_t TGtkTimerDriver::NowMs() const { return static_cast<std::uint64_t>(g_get_monotonic_time() / 1000); }

} // namespace vcl::gtk
