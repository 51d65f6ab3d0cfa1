#!/usr/bin/env python3
"""Ends what scripts/run.sh started when the script itself is killed.

    guard.py < PIPE

The script starts this guard in a session of its own and tells it, one line
each, what it starts:

    program PID    the program (asked to close with SIGTERM)
    helper PID     the emulator, the virtual display (they serve the
                   program's close, so they are stopped after it)
    folder PATH    a private folder (removed at the end)
    done           the script has stopped everything itself

When the input ends without "done" (the script was killed by SIGKILL and
could not stop anything), the guard asks the program to close as SIGTERM to
the script would have, waits until it has ended, stops the helpers and
removes the folders. The processes are held by their pidfds, so a process
number that is used again later is never signalled.
"""
import os
import select
import shutil
import signal
import sys


def watch(pid):
    """A pidfd of the process, or None when it is gone already."""
    try:
        return os.pidfd_open(pid)
    except (OSError, ValueError):
        return None


def ended(fd, timeout):
    """Whether the process has ended within `timeout` seconds (None: no limit)."""
    ready, _, _ = select.select([fd], [], [], timeout)
    return bool(ready)


def send(fd, sig):
    try:
        signal.pidfd_send_signal(fd, sig)
    except OSError:
        pass  # ended already


def stop(fd):
    send(fd, signal.SIGTERM)
    if not ended(fd, 5):
        send(fd, signal.SIGKILL)
        ended(fd, 5)


def main():
    programs, helpers, folders = [], [], []
    for line in sys.stdin:
        what, _, value = line.rstrip("\n").partition(" ")
        if what == "done":
            return 0
        if what in ("program", "helper") and value.isdigit():
            fd = watch(int(value))
            if fd is not None:
                (programs if what == "program" else helpers).append(fd)
        elif what == "folder" and value:
            folders.append(value)
    for fd in programs:
        send(fd, signal.SIGTERM)
    for fd in programs:
        ended(fd, None)
    for fd in helpers:
        stop(fd)
    for folder in folders:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    # Signals from the script's terminal or process group do not reach this
    # session; a hang-up of the pipe is the end of the input.
    sys.exit(main())
