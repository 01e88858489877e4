// The X connection that GTK opens for us where the host has not started GTK:
// only to a server that answers, with the host's X error handlers kept for
// the host's own connections, and its loss ours to end quietly.
#include "vcl/gtk/GtkBackend.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
// After the layer's and the standard headers: Xlib's macros (None) would break them.
#include <X11/Xlib.h>
// The connection's request buffer, which a dead connection never empties.
#include <X11/Xlibint.h>
#undef min
#undef max
#include <gdk/gdkx.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vcl::gtk {

namespace {

using TClock = std::chrono::steady_clock;

// The handlers in force before GDK put its own in, GDK's, and the
// connection GDK opened.
XErrorHandler hostError = nullptr;
XIOErrorHandler hostIOError = nullptr;
XErrorHandler gdkError = nullptr;
Display* ours = nullptr;
GdkDisplay* oursGdk = nullptr;

// Marked on GDK's display, which every copy of this module loaded in the
// process shares: only the first one's handlers are in force.
const char kLostKey[] = "zemtar-connection-lost";

int OnXError(Display* display, XErrorEvent* error)
{
    const XErrorHandler to = display == ours ? gdkError : hostError;
    return to ? to(display, error) : 0;
}

// GDK's own handler would end the process at once, unasked. The host's
// handler is how the host asked to learn that the server went (an office's
// saves an emergency copy; Xlib's own ends the process): it hears of our
// connection's loss too, at once, since GTK cannot be relied on to work on
// over a dead connection. Should it return, our connection ends quietly.
int OnXIOError(Display* display)
{
    if (display == ours)
        g_object_set_data(G_OBJECT(oursGdk), kLostKey, GINT_TO_POINTER(1));
    return hostIOError ? hostIOError(display) : 0;
}

// Once the connection is lost, Xlib sends nothing more and so never empties
// its request buffer again: a request that no longer fits would be written
// through a null pointer (GTK draws on until our loop ends). So each
// request is dropped as soon as it is made.
int DropRequests(Display* display)
{
    display->bufptr = display->buffer;
    return 0;
}

// Instead of Xlib's exit, once the host's handler returned: the connection
// stays dead, every later request on it is dropped, the events read before
// the end go unhandled, and the showing ends (DisplayLost).
void OnOurConnectionLost(Display* display, void*)
{
    DropRequests(display);
    XSetAfterFunction(display, &DropRequests);
    XSync(display, True);
}

// GTK's own event handler, until the connection is lost.
void OnGdkEvent(GdkEvent* event, gpointer)
{
    if (!g_object_get_data(G_OBJECT(oursGdk), kLostKey))
        gtk_main_do_event(event);
}

int MsLeft(TClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool WaitFor(int fd, short events, TClock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, MsLeft(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// A connection begun without waiting, then waited for up to the deadline.
bool Connect(int fd, const sockaddr* address, socklen_t length, TClock::time_point deadline)
{
    if (connect(fd, address, length) == 0)
        return true;
    if (errno != EINPROGRESS || !WaitFor(fd, POLLOUT, deadline))
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

int LocalSocket(int number, TClock::time_point deadline)
{
    // Where the X library looks, in its order: the abstract name first.
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (bool abstract : {true, false}) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t at = abstract ? 1 : 0;
        std::memcpy(address.sun_path + at, path.c_str(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() + !abstract);
        if (Connect(fd, reinterpret_cast<sockaddr*>(&address), length, deadline))
            return fd;
        close(fd);
    }
    return -1;
}

int TcpSocket(const std::string& host, int number, TClock::time_point deadline)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && !Connect(fd, a->ai_addr, a->ai_addrlen, deadline)) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

} // namespace

TXServerProbe::TXServerProbe(const char* name, int timeoutMs) { answered_ = Ask(name, timeoutMs); }

TXServerProbe::~TXServerProbe()
{
    if (fd_ >= 0)
        close(fd_);
}

bool TXServerProbe::Ask(const char* name, int timeoutMs)
{
    // [protocol/][host]:number[.screen], as the X library reads it.
    std::string spec = name ? name : "";
    std::string protocol;
    if (auto slash = spec.find('/'); slash != std::string::npos && slash > 0 && slash < spec.rfind(':')) {
        protocol = spec.substr(0, slash);
        spec.erase(0, slash + 1);
    }
    const auto colon = spec.rfind(':');
    if (colon == std::string::npos || colon + 1 >= spec.size() || spec[colon + 1] < '0' || spec[colon + 1] > '9')
        return true; // not ours to judge: the X library refuses it at once
    std::string host = spec.substr(0, colon);
    if (!host.empty() && host.front() == '/')
        return true; // a socket's path: the X library's own to find
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const int number = std::atoi(spec.c_str() + colon + 1);
    if (number < 0 || number > 59535)
        return true;

    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    const bool local = protocol == "unix" || ((host.empty() || host == "unix") && protocol.empty());
    if (!local && host.empty())
        host = "localhost";
    fd_ = local ? LocalSocket(number, deadline) : TcpSocket(host, number, deadline);
    if (fd_ < 0) {
        why_ = std::string("no X server takes connections at ") + name;
        return false;
    }
    // The connection's opening request, with no authorisation: any server
    // answers it at once, if only with a refusal.
    const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::size_t sent = 0;
    while (sent < sizeof setup) {
        const ssize_t n = send(fd_, setup + sent, sizeof setup - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && WaitFor(fd_, POLLOUT, deadline)) {
            continue;
        } else {
            why_ = std::string("the X server at ") + name + " does not take the connection's first request";
            return false;
        }
    }
    for (;;) {
        if (!WaitFor(fd_, POLLIN, deadline)) {
            why_ =
                std::string("the X server at ") + name + " did not answer within " + std::to_string(timeoutMs) + " ms";
            return false;
        }
        unsigned char answer = 0;
        const ssize_t n = recv(fd_, &answer, 1, 0);
        if (n > 0)
            return true;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        why_ = std::string("the X server at ") + name + " closed the connection unanswered";
        return false;
    }
}

void KeepHostXHandlers()
{
    // Xlib tells the handler in force only by replacing it.
    hostError = XSetErrorHandler(nullptr);
    XSetErrorHandler(hostError);
    hostIOError = XSetIOErrorHandler(nullptr);
    XSetIOErrorHandler(hostIOError);
}

void ChainXHandlers()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) {
        XSetErrorHandler(hostError);
        XSetIOErrorHandler(hostIOError);
        return;
    }
    ours = gdk_x11_display_get_xdisplay(display);
    oursGdk = display;
    // GDK's error traps put back whatever they found, which is ours from now.
    gdkError = XSetErrorHandler(&OnXError);
    XSetIOErrorHandler(&OnXIOError);
    XSetIOErrorExitHandler(ours, &OnOurConnectionLost, nullptr);
    gdk_event_handler_set(&OnGdkEvent, nullptr, nullptr);
}

bool DisplayLost()
{
    GdkDisplay* display = gdk_display_get_default();
    return display && g_object_get_data(G_OBJECT(display), kLostKey);
}

} // namespace vcl::gtk
