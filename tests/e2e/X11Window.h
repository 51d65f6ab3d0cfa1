// The program's window on the X display, found by its caption and closed the
// way a window manager closes it (kept apart: the X headers' macros clash
// with the test framework's names).
#pragma once

#include <string>

class X11Windows {
public:
    X11Windows();
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;
    bool Open() const { return display_ != nullptr; }
    // A top-level window whose name holds `part`, or 0.
    unsigned long Find(const std::string& part);
    // Sends WM_DELETE_WINDOW, as the close box does.
    void RequestClose(unsigned long window);

private:
    void* display_;
};
