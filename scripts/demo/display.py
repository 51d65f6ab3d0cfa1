#!/usr/bin/env python3
"""Whether the X display in DISPLAY answers, for scripts/run.sh.

    display.py [SECONDS]

Connects to the display as the program's toolkit does (libxcb, with the
XAUTHORITY key) and ends with status

    0  the display takes the connection;
    1  it cannot be reached (nothing serves it, or the connection breaks);
    2  it does not answer within SECONDS (default 10, as long as the
       program waits itself: a display answers in well under a second
       even on a busy machine, while an ssh forwarding whose far end is
       gone may hold the connection open for ever);
    3  it refuses the connection (a key it does not know, or none): the
       display's reason is printed on one line.

The library writes the display's reason to standard error itself; it is
caught here and printed only as above. Ctrl+C while the check waits ends it
at once by SIGINT, unless the check was started with SIGINT ignored. Without
libxcb nothing can be told: status 0, and the program finds out itself.
"""
import ctypes
import os
import sys
import threading


def main(argv):
    seconds = float(argv[1]) if len(argv) > 1 else 10.0
    try:
        xcb = ctypes.CDLL("libxcb.so.1")
    except OSError:
        return 0
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
    xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
    xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
    # The reason the display gives for a refusal, written by libxcb to file
    # descriptor 2 (a short text, which the pipe holds).
    reading, writing = os.pipe()
    saved = os.dup(2)
    os.dup2(writing, 2)
    os.close(writing)
    failed = []

    def connect():
        connection = xcb.xcb_connect(None, None)
        failed.append(xcb.xcb_connection_has_error(connection) != 0)
        xcb.xcb_disconnect(connection)

    # In a thread: libxcb goes on waiting when a signal has interrupted it,
    # so here the wait can end without a signal, and Ctrl+C ends this check
    # at once (by SIGINT, which the shell that waits sees).
    attempt = threading.Thread(target=connect, daemon=True)
    attempt.start()
    attempt.join(seconds)
    if attempt.is_alive():
        os._exit(2)
    os.dup2(saved, 2)  # the pipe's last writer closes
    reason = b""
    while True:
        chunk = os.read(reading, 4096)
        if not chunk:
            break
        reason += chunk
    if not failed[0]:
        return 0
    text = " ".join(reason.decode("utf-8", "replace").split())
    if not text:
        return 1
    print(text)
    return 3


if __name__ == "__main__":
    sys.exit(main(sys.argv))
