/*
 * Opens the display named by DISPLAY; Find scans the root window's direct children for a name
 * holding a substring, and RequestClose sends that window a WM_DELETE_WINDOW client message. Both
 * assume Open() is true.
 */
#include "tests/e2e/X11Window.h"

#include <X11/Xlib.h>

X11Windows::X11Windows() : display_(XOpenDisplay(nullptr)) {}

X11Windows::~X11Windows() {
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

// Only direct children of the root are checked, and the first match wins; 0 when none matches or
// the query fails.
unsigned long X11Windows::Find(const std::string& part) {
    auto* d = static_cast<Display*>(display_);
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(d, children[i], &name) && name) {
                if (std::string(name).find(part) != std::string::npos)
                    found = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
    }
    return found;
}

// With an empty event mask the event goes to the client that created the window; XFlush sends it
// now, since nothing later here would.
void X11Windows::RequestClose(unsigned long window) {
    auto* d = static_cast<Display*>(display_);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &ev);
    XFlush(d);
}
