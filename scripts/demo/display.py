#!/usr/bin/env python3
"""Whether the X display in DISPLAY answers, for scripts/run.sh.

    display.py [SECONDS]

Connects to the display as the program's toolkit does (libxcb, with the
XAUTHORITY key) and ends with status 0 when the display takes the
connection, 1 when it refuses it or cannot be reached. A display that does
not answer within SECONDS (default 5; an ssh forwarding whose far end is
gone may hold the connection open) ends this check by SIGALRM. Without
libxcb nothing can be told: status 0, and the program finds out itself.
"""
import ctypes
import signal
import sys


def main(argv):
    seconds = int(argv[1]) if len(argv) > 1 else 5
    try:
        xcb = ctypes.CDLL("libxcb.so.1")
    except OSError:
        return 0
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
    xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
    xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
    # libxcb goes on waiting when a signal interrupts it: the alarm ends the
    # process with its default action.
    signal.signal(signal.SIGALRM, signal.SIG_DFL)
    signal.alarm(seconds)
    connection = xcb.xcb_connect(None, None)
    failed = xcb.xcb_connection_has_error(connection) != 0
    xcb.xcb_disconnect(connection)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
