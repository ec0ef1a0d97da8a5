/*
 * Tests whether a display server answers by opening a connection and closing it at once, through
 * libxcb for X or a Unix stream socket for Wayland. SystemDisplayProbe returns the two tests as a
 * TDisplayProbe.
 */
#include "ui/DisplayProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
bool OpensX(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const bool ok = c && xcb_connection_has_error(c) == 0;
    if (c) xcb_disconnect(c);
    return ok;
}

bool OpensWayland(const std::string& display) {
    std::string path = display;
    // A relative name is taken under XDG_RUNTIME_DIR: "wayland-0" with "/run/user/1000" gives
    // "/run/user/1000/wayland-0".
    if (path.empty() || path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must both fit, so a longer path is refused, not cut.
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}
}  // namespace

TDisplayProbe SystemDisplayProbe() { return {OpensX, OpensWayland}; }
