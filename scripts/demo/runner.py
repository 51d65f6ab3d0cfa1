#!/usr/bin/env python3
"""The run of scripts/run.sh: builds, starts the emulator, a display and the
program, and ends them all again, whichever way the run is ended.

scripts/run.sh takes the lock on the build folder and then becomes this
script (exec), which holds the lock on from there. Its environment
says what to do: ND_RUN_ROOT (the source tree), ND_RUN_BUILD (the build
folder), ND_RUN_SETUP=1 (set up and build ND_BUILD_TARGETS first), and the
demo's own variables (ND_NO_EMULATOR, ND_EMULATOR_PORT, ND_SPINDLES,
ND_PERIOD_MS). Its arguments go to the program.

Two processes share the work:

- The front: this process, whose number the caller knows (kill PID, timeout,
  a service manager) and run.lock names. It passes every signal it gets on
  to the keeper and ends as the keeper ends: with its status, or by the
  signal that ended the run.
- The keeper, its child, which does the work. Should the front be killed
  outright (SIGKILL), the keeper learns it as SIGTERM and ends the run as
  SIGTERM to the front would; it holds the lock until then, so that no
  second run starts on the build folder while anything of this one runs.

Signals: SIGINT (Ctrl+C), SIGQUIT (Ctrl+\\), SIGTERM and SIGHUP end the run
at every stage, and it ends by that signal.

- While it installs packages and builds, the keeper is the build's
  subreaper: whatever the build starts stays below it, in whichever session
  or process group it moves to. The build runs in a process group of its
  own, which the terminal's signals do not reach; each process of it gets
  the signal from the keeper once (SIGQUIT as SIGTERM, so that nothing
  leaves a core dump or a shell's job line), also one started after the
  signal came, and the run ends once none is left: what is still there
  after 10 seconds is killed. A process is signalled only through a process
  descriptor opened while it was known to be part of the build, so a
  process number the build freed and the system gave to another process
  meanwhile is never signalled. What installing needs of the person at the
  terminal (sudo's password) is asked before, in the terminal's group.
- A short step (the display check, the virtual display's key) is ended, and
  the emulator and the virtual display are stopped.
- The program gets the terminal's signals itself (it runs in the run's
  process group) and ends by its close; the keeper then sends it SIGTERM
  (SIGHUP for a hang-up), which it absorbs once its close has begun, so
  that a signal sent to the front alone ends it the same way. The emulator
  and the virtual display run in sessions of their own and are stopped once
  the program has ended. A program ended by another signal (a crash, the
  out-of-memory killer) is said in one line; the run then ends with 128 +
  the signal's number.
"""
import ctypes
import os
import re
import select
import shutil
import signal
import sys
import tempfile
import time

HANDLED = (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP)
# Signals the run was started with ignored (nohup, a background job of a
# script): they stay ignored, in this script and in what it starts.
IGNORED = {s for s in HANDLED if signal.getsignal(s) == signal.SIG_IGN}

PR_SET_PDEATHSIG = 1
PR_SET_DUMPABLE = 4
PR_SET_CHILD_SUBREAPER = 36

BUILD_GRACE = 10.0  # seconds the build has to end after a signal
STOP_GRACE = 5.0  # seconds a helper or a short step has to end

_libc = ctypes.CDLL(None, use_errno=True)


def prctl(option, value):
    return _libc.prctl(ctypes.c_int(option), ctypes.c_ulong(value), ctypes.c_ulong(0),
                       ctypes.c_ulong(0), ctypes.c_ulong(0)) == 0


def say(text, err=False):
    """One line of the run's own; a terminal that has gone takes none."""
    stream = sys.stderr if err else sys.stdout
    try:
        stream.write(text + "\n")
        stream.flush()
    except OSError:
        pass


def die_by(sig):
    """Ends this process by `sig`, as a shell that waits for it should see.
    SIGQUIT leaves no core dump."""
    try:
        sys.stdout.flush()
        sys.stderr.flush()
    except OSError:
        pass
    if sig == signal.SIGQUIT:
        prctl(PR_SET_DUMPABLE, 0)
    signal.signal(sig, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, [sig])
    os.kill(os.getpid(), sig)
    os._exit(128 + sig)


def end_as(status):
    """Ends this process as a child that ended with wait status `status`."""
    if os.WIFSIGNALED(status):
        sig = os.WTERMSIG(status)
        if sig in HANDLED:
            die_by(sig)
        os._exit(128 + sig)
    os._exit(os.waitstatus_to_exitcode(status) & 0xFF)


class Signals:
    """The signals this process gets, in the order they came. A signal also
    makes `wait` return, as does a child's end (SIGCHLD)."""

    def __init__(self):
        self.came = []
        self.read, write = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
        signal.set_wakeup_fd(write, warn_on_full_buffer=False)
        self._write = write
        for sig in HANDLED:
            if sig not in IGNORED:
                signal.signal(sig, self._note)
        signal.signal(signal.SIGCHLD, lambda *_: None)

    def _note(self, sig, _frame):
        self.came.append(sig)

    def close(self):
        signal.set_wakeup_fd(-1)
        os.close(self.read)
        os.close(self._write)

    def wait(self, fds=(), timeout=None):
        """Waits until a signal comes, a child changes, one of `fds` can be
        read or `timeout` seconds have passed; returns the readable fds."""
        try:
            ready, _, _ = select.select([self.read, *fds], [], [], timeout)
        except InterruptedError:
            ready = []
        try:
            while os.read(self.read, 256):
                pass
        except BlockingIOError:
            pass
        return [fd for fd in ready if fd != self.read]


def ended(pidfd):
    """Whether the process behind `pidfd` has ended."""
    ready, _, _ = select.select([pidfd], [], [], 0)
    return bool(ready)


def send(pidfd, sig):
    try:
        signal.pidfd_send_signal(pidfd, sig)
    except OSError:
        pass  # ended already, or not ours to signal (another user's)


class Child:
    """A process this script started."""

    def __init__(self, pid):
        self.pid = pid
        self.pidfd = os.pidfd_open(pid)
        self.status = None

    def running(self):
        return self.status is None and not ended(self.pidfd)


def spawn(argv, env, *, session=False, group=False, ignore=(), fds=None):
    """Starts `argv` with the signal actions this script was started with
    (those in `ignore` ignored too), in a session or a process group of its
    own when `session` or `group`, with descriptors `fds` ({number:
    descriptor}; 0, 1 and 2 are this script's unless given) and no other."""
    fds = dict(fds or {})
    pid = os.fork()
    if pid == 0:
        try:
            signal.set_wakeup_fd(-1)
            for sig in (*HANDLED, signal.SIGCHLD, signal.SIGPIPE, signal.SIGXFSZ):
                ignored = sig in IGNORED or sig in ignore
                signal.signal(sig, signal.SIG_IGN if ignored else signal.SIG_DFL)
            signal.pthread_sigmask(signal.SIG_SETMASK, [])
            if session:
                os.setsid()
            elif group:
                os.setpgid(0, 0)
            # Moved out of the way first, so that one target is not another
            # one's source.
            moved = {target: os.dup(source) for target, source in fds.items()}
            for target, source in moved.items():
                os.dup2(source, target)
            keep = {0, 1, 2, *fds}
            for name in os.listdir("/proc/self/fd"):
                fd = int(name)
                if fd not in keep:
                    try:
                        os.close(fd)
                    except OSError:
                        pass
            os.execvpe(argv[0], argv, env)
        except BaseException as error:  # pylint: disable=broad-except
            try:
                os.write(2, ("%s: %s\n" % (argv[0], error)).encode())
            finally:
                os._exit(127)
    return Child(pid)


def stat_of(pid):
    """(parent, start time) of process `pid`, or None when it has ended."""
    try:
        with open("/proc/%d/stat" % pid, "rb") as f:
            data = f.read()
    except OSError:
        return None
    fields = data[data.rfind(b")") + 2:].split()
    if fields[0] == b"Z":
        return None
    return int(fields[1]), int(fields[19])


class Keeper:
    def __init__(self, signals):
        self.signals = signals
        self.handled = 0  # signals in `signals.came` acted on
        self.cause = None  # the signal that ends the run
        self.statuses = {}  # wait statuses of ended children, by number
        self.helpers = []  # the emulator and the virtual display
        self.private = None  # the virtual display's private folder
        env = dict(os.environ)
        self.root = env.pop("ND_RUN_ROOT")
        self.build = env.pop("ND_RUN_BUILD")
        self.setup = env.pop("ND_RUN_SETUP", "") == "1"
        self.targets = env.pop("ND_BUILD_TARGETS", "") if self.setup else ""
        self.env = env

    # --- signals and children ---

    def next_signal(self):
        """The next signal that came and was not acted on yet, or None."""
        if self.handled < len(self.signals.came):
            self.handled += 1
            return self.signals.came[self.handled - 1]
        return None

    def reap(self):
        while True:
            try:
                pid, status = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return
            self.statuses[pid] = status

    def wait_for(self, child, fds=(), timeout=None):
        """Waits as Signals.wait does; notes `child`'s status once it has
        ended."""
        ready = self.signals.wait([child.pidfd, *fds], timeout)
        self.reap()
        if child.status is None and child.pid in self.statuses:
            child.status = self.statuses.pop(child.pid)
        return ready

    def finish(self, child, grace):
        """Waits until `child` has ended, killing it after `grace` seconds."""
        deadline = time.monotonic() + grace
        killed = False
        while child.status is None:
            if not killed and time.monotonic() >= deadline:
                send(child.pidfd, signal.SIGKILL)
                killed = True
            self.wait_for(child, timeout=0.1)

    def stop(self, child, sig=signal.SIGTERM):
        """Stops a helper or a step: `sig`, and SIGKILL after a while."""
        if child.running():
            send(child.pidfd, sig)
        self.finish(child, STOP_GRACE)

    def end(self, sig, step=None):
        """Ends the run by `sig` before the program runs: the step at work
        gets SIGINT for SIGINT, else SIGTERM; the helpers are stopped."""
        if step is not None:
            self.stop(step, signal.SIGINT if sig == signal.SIGINT else signal.SIGTERM)
        self.close_down()
        die_by(sig)

    def close_down(self):
        for helper in reversed(self.helpers):
            self.stop(helper)
        self.helpers = []
        if self.private:
            shutil.rmtree(self.private, ignore_errors=True)
            self.private = None

    def fail(self, text, status=1):
        say(text, err=True)
        self.close_down()
        os._exit(status)

    def step(self, argv, capture=False, whole=False):
        """Runs a short step to its end, or ends the run by a signal that
        comes meanwhile; a `whole` one runs to its end in any case (with the
        terminal's signals ignored), and a signal meanwhile is acted on
        after it. Returns its exit status (and what it printed)."""
        out = []
        fds = {}
        reading = None
        if capture:
            reading, writing = os.pipe2(os.O_CLOEXEC)
            fds[1] = writing
            fds[2] = os.open(os.devnull, os.O_WRONLY | os.O_CLOEXEC)
        # Ctrl+\ reaches a step as SIGTERM from here (see end).
        child = spawn(argv, self.env, ignore=HANDLED if whole else (signal.SIGQUIT,), fds=fds)
        for fd in fds.values():
            os.close(fd)
        while True:
            if not whole:
                self.check_signal(child)
            if reading is not None:
                for _ in self.wait_for(child, [reading]):
                    chunk = os.read(reading, 65536)
                    if not chunk:
                        os.close(reading)
                        reading = None
                        break
                    out.append(chunk)
            elif child.status is not None:
                break
            else:
                self.wait_for(child)
        code = os.waitstatus_to_exitcode(child.status)
        return (code, b"".join(out).decode("utf-8", "replace")) if capture else code

    # --- the build ---

    def run_build(self):
        """Sets up and builds; a signal meanwhile ends the build, then the
        run. What installing needs of the person at the terminal (sudo's
        password) is asked first, here; the install and the build then run
        in a process group of their own, which the terminal's signals do not
        reach: every signal reaches them from here (Ctrl+\\ as SIGTERM, so
        that nothing leaves a core dump or a shell's job line)."""
        prctl(PR_SET_CHILD_SUBREAPER, 1)
        setup = os.path.join(self.root, "scripts/setup.sh")
        env = dict(self.env, ND_BUILD_TARGETS=self.targets)
        asking = spawn([setup, "--ask"], env, ignore=(signal.SIGQUIT,))
        self.until_built(asking)
        null = os.open(os.devnull, os.O_RDONLY | os.O_CLOEXEC)
        build = spawn([setup, self.build], dict(env, ND_SETUP_ASKED="1"), group=True,
                      fds={0: null})
        os.close(null)
        self.until_built(build)
        prctl(PR_SET_CHILD_SUBREAPER, 0)

    def until_built(self, child):
        """Waits until `child` of the build has ended; ends the run with its
        status when that is not 0, or by a signal that came meanwhile."""
        while True:
            sig = self.next_signal()
            if sig is not None:
                self.end_build(sig)
                die_by(sig)
            if child.status is not None:
                break
            self.wait_for(child)
        if child.status != 0:
            end_as(child.status)

    def descendants(self):
        """The processes below this one (number -> (parent, start time))."""
        procs = {}
        for name in os.listdir("/proc"):
            if name.isdigit():
                seen = stat_of(int(name))
                if seen is not None:
                    procs[int(name)] = seen
        children = {}
        for pid, (parent, _) in procs.items():
            children.setdefault(parent, []).append(pid)
        # Parents before their children, as they were started.
        below = {}
        todo = [os.getpid()]
        for parent in todo:
            for pid in sorted(children.get(parent, ())):
                below[pid] = procs[pid]
                todo.append(pid)
        return below

    def end_build(self, sig):
        """Sends `sig` (SIGTERM for SIGQUIT) to every process of the build,
        each once, also to those that start meanwhile, until none is left;
        kills what is still there after BUILD_GRACE seconds."""
        sent = signal.SIGTERM if sig == signal.SIGQUIT else sig
        known = {}  # (number, start time) -> process descriptor
        deadline = time.monotonic() + BUILD_GRACE
        killing = False
        while True:
            self.reap()
            below = self.descendants()
            if not below:
                break
            if not killing and time.monotonic() >= deadline:
                killing = True
                sent = signal.SIGKILL
                for pidfd in known.values():
                    send(pidfd, sent)
            for pid, (parent, start) in below.items():
                if (pid, start) in known:
                    continue
                try:
                    pidfd = os.pidfd_open(pid)
                except OSError:
                    continue
                # Still the process seen, with the same parent: it has not
                # ended, so its number was not given to another process.
                if stat_of(pid) != (parent, start) or ended(pidfd):
                    os.close(pidfd)
                    continue
                known[(pid, start)] = pidfd
                send(pidfd, sent)
            if killing and time.monotonic() >= deadline + STOP_GRACE:
                # Another user's processes (an install through sudo) that
                # neither took the signal nor could be killed.
                say("Some processes of the build could not be stopped: %s." %
                    ", ".join(str(pid) for pid in sorted(below)), err=True)
                break
            self.signals.wait(timeout=0.1)
        for pidfd in known.values():
            os.close(pidfd)

    # --- the rest of the run ---

    def check_signal(self, step=None):
        """Ends the run by a signal that came (see end)."""
        sig = self.next_signal()
        if sig is not None:
            self.end(sig, step)

    def start_emulator(self, bin_dir, port, spindles, period):
        log_path = os.path.join(self.build, "ctrl-emulator.log")
        log = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o644)
        null = os.open(os.devnull, os.O_RDONLY | os.O_CLOEXEC)
        emulator = spawn([os.path.join(bin_dir, "ctrl-emulator"), "--udp", port, "--address",
                          "127.0.0.2", "--press", spindles, "--period", period], self.env,
                         session=True, fds={0: null, 1: log, 2: log})
        os.close(log)
        os.close(null)
        self.helpers.append(emulator)
        # It says its port once it listens, or ends (a port in use).
        deadline = time.monotonic() + 10
        listening = re.compile(rb"(?m)^UDP port ")
        while True:
            self.check_signal()
            try:
                with open(log_path, "rb") as f:
                    if listening.search(f.read()):
                        break
            except OSError:
                pass
            if not emulator.running() or time.monotonic() >= deadline:
                self.fail("The emulator did not start; see %s." % log_path)
            self.wait_for(emulator, timeout=0.1)
        say("Emulator on 127.0.0.2:%s, spindles %s pressing every %s ms (log: %s)." %
            (port, spindles, period, log_path))

    def check_display(self):
        """Whether the display in DISPLAY can be used (one that does not
        answer, or refuses this user's key, is named in one line)."""
        display = self.env.get("DISPLAY", "")
        if not display or not self.env.get("QT_QPA_PLATFORM", "xcb").startswith("xcb"):
            return
        answer, reason = self.step([sys.executable,
                                    os.path.join(self.root, "scripts/demo/display.py")],
                                   capture=True)
        if answer == 3:
            say("The display %s refuses the connection (%s): no key in %s lets this user in;"
                " running on a virtual display instead. To see the window, run the script as"
                " the display's user (not through sudo), or set XAUTHORITY to that user's key"
                " file." % (display, reason.strip(),
                            self.env.get("XAUTHORITY") or "~/.Xauthority"))
        elif answer != 0:
            say("The display %s does not answer (is its X server or ssh forwarding gone?):"
                " running on a virtual display instead; to see the window, set DISPLAY to a"
                " display that answers." % display)
        if answer != 0:
            del self.env["DISPLAY"]

    def start_virtual_display(self):
        """Xvfb on a display number it picks itself, which only a client
        with the key in a private folder may connect to."""
        self.private = tempfile.mkdtemp(prefix="nutdesk-run.",
                                        dir=self.env.get("TMPDIR") or "/tmp")
        auth = os.path.join(self.private, "auth")
        open(auth, "wb").close()
        key = os.urandom(16).hex()
        if self.step(["xauth", "-q", "-f", auth, "add", ":0", ".", key]) != 0:
            self.fail("The key of the virtual display could not be written (xauth).")
        reading, writing = os.pipe2(os.O_CLOEXEC)
        log = os.open(os.path.join(self.build, "xvfb.log"),
                      os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o644)
        null = os.open(os.devnull, os.O_RDONLY | os.O_CLOEXEC)
        xvfb = spawn(["Xvfb", "-displayfd", "3", "-auth", auth, "-nolisten", "tcp", "-screen",
                      "0", "1280x1024x24"], self.env, session=True,
                     fds={0: null, 1: log, 2: log, 3: writing})
        for fd in (writing, log, null):
            os.close(fd)
        self.helpers.append(xvfb)
        said = b""
        deadline = time.monotonic() + 30
        while not said.endswith(b"\n"):
            self.check_signal()
            if time.monotonic() >= deadline:
                break
            if reading in self.wait_for(xvfb, [reading], timeout=0.1):
                chunk = os.read(reading, 64)
                if not chunk:
                    break
                said += chunk
        os.close(reading)
        number = said.strip().decode("ascii", "replace")
        if not number.isdigit():
            self.fail("The virtual display did not start; see %s." %
                      os.path.join(self.build, "xvfb.log"))
        if self.step(["xauth", "-q", "-f", auth, "add", ":" + number, ".", key]) != 0:
            self.fail("The key of the virtual display could not be written (xauth).")
        self.env["DISPLAY"] = ":" + number
        self.env["XAUTHORITY"] = auth
        # Without a session bus the toolkit would start one through
        # dbus-launch (dbus-x11), which outlives the program by some
        # seconds; on a virtual display nothing needs one.
        if not self.env.get("DBUS_SESSION_BUS_ADDRESS"):
            self.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
        # Without a login session (root in a container, sudo) there is no
        # runtime folder, which the toolkit would say in a line of its own:
        # the private folder serves (it is the user's alone).
        if not self.env.get("XDG_RUNTIME_DIR"):
            self.env["XDG_RUNTIME_DIR"] = self.private

    def run_program(self, exe, args):
        program = spawn([exe, *args], self.env)
        while program.status is None:
            sig = self.next_signal()
            if sig is not None and self.cause is None:
                self.cause = sig
                # Ctrl+C and Ctrl+\ reached the program from the terminal;
                # sent to the front alone they did not. SIGTERM begins the
                # same close, and one that follows the terminal's signal is
                # absorbed.
                send(program.pidfd, signal.SIGHUP if sig == signal.SIGHUP else signal.SIGTERM)
            self.wait_for(program)
        return program.status

    def run(self, args):
        if self.setup:
            self.run_build()
        bin_dir = os.path.join(self.build, "bin")
        exe = os.path.join(bin_dir, "nutdesk")
        if not os.access(exe, os.X_OK):
            self.fail("The program was not built (%s is missing)." % exe)
        emulator = not self.env.get("ND_NO_EMULATOR")
        port = self.env.get("ND_EMULATOR_PORT") or "47808"
        spindles = self.env.get("ND_SPINDLES") or "1,2,3"
        period = self.env.get("ND_PERIOD_MS") or "6000"
        if emulator:
            self.start_emulator(bin_dir, port, spindles, period)
        self.check_display()
        virtual = not self.env.get("DISPLAY") and not self.env.get("WAYLAND_DISPLAY")
        if virtual:
            self.start_virtual_display()
        # The demo settings: touched only now, once the emulator and the
        # display are up, and written whole whatever signal comes meanwhile.
        if emulator:
            code = self.step([sys.executable, os.path.join(self.root, "scripts/demo/settings.py"),
                              bin_dir, port, spindles, os.path.join(self.build, "demo-spindles")],
                             whole=True)
            if code != 0:
                self.fail("The demo settings could not be written beside the program.", code)
        if virtual:
            # Nothing shows on screen: how to end it, and where its work goes.
            code, data = self.step([sys.executable,
                                    os.path.join(self.root, "scripts/demo/data_folder.py"), exe],
                                   capture=True)
            data = data.strip() or os.path.join(bin_dir, "Data")
            say("No display: running under Xvfb. Stop it with Ctrl+C; collected files go to %s/."
                % data.rstrip("/"))
        self.check_signal()

        status = self.run_program(exe, args)
        self.close_down()
        if os.WIFSIGNALED(status):
            sig = os.WTERMSIG(status)
            if sig not in HANDLED:
                try:
                    name = signal.Signals(sig).name
                except ValueError:
                    name = "signal %d" % sig
                say("The program ended by %s (signal %d); the emulator and the virtual display"
                    " were stopped." % (name, sig), err=True)
            end_as(status)
        if self.cause in (signal.SIGINT, signal.SIGQUIT) and os.WEXITSTATUS(status) == 0:
            die_by(self.cause)  # the program's close ran after Ctrl+C or Ctrl+\
        end_as(status)


def keeper(front, signals, args):
    # Should the front end before this one (SIGKILL), this one gets SIGTERM.
    prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    if os.getppid() != front:
        signals.came.append(signal.SIGTERM)
    try:
        Keeper(signals).run(args)
    except SystemExit:
        raise
    except BaseException as error:  # pylint: disable=broad-except
        say("scripts/run.sh: %s" % error, err=True)
        os._exit(1)
    os._exit(0)


def main(args):
    # Signals that come while the keeper is being started wait for it.
    signal.pthread_sigmask(signal.SIG_BLOCK, HANDLED)
    front = os.getpid()
    signals = Signals()
    pid = os.fork()
    if pid == 0:
        signals.close()
        signals = Signals()
        signal.pthread_sigmask(signal.SIG_UNBLOCK, HANDLED)
        keeper(front, signals, args)
    child = Child(pid)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, HANDLED)
    handled = 0
    while True:
        while handled < len(signals.came):
            send(child.pidfd, signals.came[handled])
            handled += 1
        if ended(child.pidfd):
            break
        signals.wait([child.pidfd])
    _, status = os.waitpid(pid, 0)
    end_as(status)


if __name__ == "__main__":
    main(sys.argv[1:])
