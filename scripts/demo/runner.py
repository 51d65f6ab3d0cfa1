#!/usr/bin/env python3
"""The run of scripts/run.sh: builds, starts the emulator, a display and the
program, and ends them all again, whichever way the run is ended.

scripts/run.sh takes the lock on the build folder and then becomes this
script (exec), which holds the lock on from there (ND_RUN_LOCK_FD names its
descriptor). Its environment says what to do: ND_RUN_ROOT (the source
tree), ND_RUN_BUILD (the build folder), ND_RUN_SETUP=1 (set up and build
ND_BUILD_TARGETS first), and the demo's own variables (ND_NO_EMULATOR,
ND_EMULATOR_PORT, ND_SPINDLES, ND_PERIOD_MS). Its arguments go to the
program. For tests, ND_RUN_PAUSE_AFTER_SCAN=FILE has the first look for the
build's processes after a signal write the numbers it found into FILE and
wait until FILE is removed before it signals them.

Three processes share the work:

- The front: this process, whose number the caller knows (kill PID, timeout,
  a service manager) and run.lock names. It passes every signal it gets on
  to the keeper and ends as the keeper ends: with its status, or by the
  signal that ended the run, once nothing of the run is left. Should the
  keeper be killed outright, the front says so in one line and ends with
  128 + the signal's number once the watcher (below) has ended the rest.
- The keeper, its child, which does the work. Should the front be killed
  outright (SIGKILL), the keeper learns it as SIGTERM and ends the run as
  SIGTERM to the front would.
- The watcher, the keeper's child in a session of its own, which no signal
  to the run's process group reaches. It runs the build, and the keeper
  hands it a descriptor of every other process it starts, before that
  process runs its program. Should the keeper end before the run has (it
  was killed outright, alone or with its whole process group), the watcher
  ends what is left as SIGTERM would: the build, the program by its close,
  the steps, the emulator and the virtual display.

The front, the keeper and the watcher hold the lock on the build folder
(run.lock), and nothing they start does: the front while the keeper runs,
the others until they end, so that no second run starts on the build folder
while anything of this one runs, and nothing that outlives a run by design
(a session bus the toolkit starts) holds it. Once the keeper has ended, a
run that starts is told that this one is still ending (scripts/run.sh).

Signals: SIGINT (Ctrl+C), SIGQUIT (Ctrl+\\), SIGTERM and SIGHUP end the run
at every stage, and it ends by that signal.

- While it installs packages and builds, the watcher is the build's
  subreaper: whatever the build starts stays below it, in whichever session
  or process group it moves to. The build runs in a session of its own,
  which the terminal's signals do not reach and whose output the terminal
  takes whatever "stty tostop" says; each process of it gets the signal
  (and SIGCONT, should it be stopped) once (SIGQUIT as SIGTERM, so that
  nothing leaves a core dump or a shell's job line), also one started after
  the signal came, and the run ends once none is left: what is still there
  after 10 seconds is killed. A process is signalled only through a process
  descriptor opened while it was known to be part of the build, so a
  process number the build freed and the system gave to another process
  meanwhile is never signalled. What installing needs of the person at the
  terminal (sudo's password) is asked before, in the terminal's process
  group. The terminal's stop key (Ctrl+Z, SIGTSTP) stops every process of
  the build before the keeper stops, and SIGCONT (fg) continues them.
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
import socket
import sys
import tempfile
import time

HANDLED = (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP)
# Signals the run was started with ignored (nohup, a background job of a
# script): they stay ignored, in this script and in what it starts.
IGNORED = {s for s in HANDLED if signal.getsignal(s) == signal.SIG_IGN}
# The stop key's action the run was started with (ignored by a shell
# without job control): what the run starts gets it again.
TSTP_START = signal.getsignal(signal.SIGTSTP)

PR_SET_PDEATHSIG = 1
PR_SET_DUMPABLE = 4
PR_SET_CHILD_SUBREAPER = 36

BUILD_GRACE = 10.0  # seconds the build has to end after a signal
STOP_GRACE = 5.0  # seconds a helper or a short step has to end
CLOSE_GRACE = 60.0  # seconds the program has for its close once the keeper is gone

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


def signal_name(sig):
    try:
        return signal.Signals(sig).name
    except ValueError:
        return "signal %d" % sig


def end_as(status):
    """Ends this process as a child that ended with wait status `status`."""
    if os.WIFSIGNALED(status):
        sig = os.WTERMSIG(status)
        if sig in HANDLED:
            die_by(sig)
        os._exit(128 + sig)
    os._exit(os.waitstatus_to_exitcode(status) & 0xFF)


class Signals:
    """The signals this process gets, in the order they came (or, unless
    `catch`, none: they are ignored). A signal also makes `wait` return, as
    does a child's end (SIGCHLD)."""

    def __init__(self, catch=True):
        self.came = []
        self.read, write = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
        signal.set_wakeup_fd(write, warn_on_full_buffer=False)
        self._write = write
        for sig in HANDLED:
            if sig not in IGNORED:
                signal.signal(sig, self._note if catch else signal.SIG_IGN)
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


def ended(pidfd, timeout=0):
    """Whether the process behind `pidfd` has ended (within `timeout`
    seconds; None: however long it takes)."""
    ready, _, _ = select.select([pidfd], [], [], timeout)
    return bool(ready)


def send(pidfd, sig):
    """Whether `sig` reached the process behind `pidfd`."""
    try:
        signal.pidfd_send_signal(pidfd, sig)
        return True
    except OSError:
        return False  # ended already, or not ours to signal (another user's)


class Child:
    """A process this script started."""

    def __init__(self, pid):
        self.pid = pid
        self.pidfd = os.pidfd_open(pid)
        self.status = None

    def running(self):
        return self.status is None and not ended(self.pidfd)


def spawn(argv, env, *, session=False, ignore=(), fds=None, announce=None):
    """Starts `argv` with the signal actions this script was started with
    (those in `ignore` ignored too), in a session of its own when
    `session`, with descriptors `fds` ({number:
    descriptor}; 0, 1 and 2 are this script's unless given) and no other.
    `announce` is called with the Child before it runs its program; should
    this process end before that, the child ends without running it."""
    fds = dict(fds or {})
    hold = os.pipe2(os.O_CLOEXEC) if announce else None
    pid = os.fork()
    if pid == 0:
        try:
            signal.set_wakeup_fd(-1)
            for sig in (*HANDLED, signal.SIGCHLD, signal.SIGPIPE, signal.SIGXFSZ):
                ignored = sig in IGNORED or sig in ignore
                signal.signal(sig, signal.SIG_IGN if ignored else signal.SIG_DFL)
            signal.signal(signal.SIGTSTP, TSTP_START)
            signal.pthread_sigmask(signal.SIG_SETMASK, [])
            if hold:
                os.close(hold[1])
                if not os.read(hold[0], 1):
                    os._exit(127)
            if session:
                os.setsid()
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
    child = Child(pid)
    if hold:
        os.close(hold[0])
        try:
            announce(child)
        finally:
            os.write(hold[1], b"g")
            os.close(hold[1])
    return child


def stat_fields(pid):
    """The fields of process `pid`'s stat that follow its name (the first
    is its state), or None when it has gone."""
    try:
        with open("/proc/%d/stat" % pid, "rb") as f:
            data = f.read()
    except OSError:
        return None
    return data[data.rfind(b")") + 2:].split()


def stat_of(pid):
    """(parent, start time) of process `pid`, or None when it has ended."""
    fields = stat_fields(pid)
    if fields is None or fields[0] == b"Z":
        return None
    return int(fields[1]), int(fields[19])


def stopped(pid):
    """Whether process `pid` is stopped; one that has ended counts."""
    fields = stat_fields(pid)
    return fields is None or fields[0] in (b"T", b"t", b"Z", b"X")


class Keeper:
    def __init__(self, signals):
        self.signals = signals
        self.handled = 0  # signals in `signals.came` acted on
        self.cause = None  # the signal that ends the run
        self.statuses = {}  # wait statuses of ended children, by number
        self.helpers = []  # the emulator and the virtual display
        self.private = None  # the virtual display's private folder
        self.watcher = None  # the socket to the watcher
        self.built = None  # the build's wait status, once the watcher said it
        self.stop_asked = False  # the stop key came while the watcher builds
        self.apart = None  # a child that descendants() leaves out (the watcher)
        env = dict(os.environ)
        self.root = env.pop("ND_RUN_ROOT")
        self.build = env.pop("ND_RUN_BUILD")
        self.setup = env.pop("ND_RUN_SETUP", "") == "1"
        self.targets = env.pop("ND_BUILD_TARGETS", "") if self.setup else ""
        self.pause = env.pop("ND_RUN_PAUSE_AFTER_SCAN", "") or None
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

    def start(self, kind, argv, env=None, **how):
        """Starts a process of the run as spawn does, once the watcher has
        its descriptor (`kind` says how it ends the process should the
        keeper be gone: see Watcher.end_rest)."""
        return spawn(argv, self.env if env is None else env,
                     announce=lambda child: self.tell("watch " + kind, child.pidfd), **how)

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
        child = self.start("whole" if whole else "step", argv,
                           ignore=HANDLED if whole else (signal.SIGQUIT,), fds=fds)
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

    # --- the watcher ---

    def start_watcher(self):
        """Starts the watcher: this process's child in a session of its own
        that holds the lock as this one does, runs the build, and ends the
        rest of the run should this process end before it has."""
        mine, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        pid = os.fork()
        if pid == 0:
            mine.close()
            try:
                Watcher(self, theirs).run()
            except BaseException as error:  # pylint: disable=broad-except
                say("scripts/run.sh: %s" % error, err=True)
            os._exit(0)
        theirs.close()
        self.watcher = mine
        self.apart = pid

    def tell(self, text, fd=None):
        try:
            if fd is None:
                self.watcher.send(text.encode())
            else:
                socket.send_fds(self.watcher, [text.encode()], [fd])
        except OSError:
            pass  # the watcher has gone; nothing can be done about it

    def hear(self, answer=None):
        """Takes the watcher's next word (waiting for it), until `answer`
        when given; notes the build's status when that comes."""
        while True:
            try:
                word = self.watcher.recv(256).decode()
            except InterruptedError:
                continue
            except OSError:
                word = ""
            if word.startswith("built "):
                self.built = int(word.split()[1])
            elif not word:
                # The watcher has gone (killed): the build with it.
                if self.built is None:
                    self.built = 1 << 8
                return
            if answer is None or word == answer:
                return

    def _stop_key(self, _sig, _frame):
        self.stop_asked = True

    def stop_here(self):
        """Stops this process as the stop key would have (an orphaned
        process group, which no shell could continue, is not stopped)."""
        signal.signal(signal.SIGTSTP, signal.SIG_DFL)
        os.kill(os.getpid(), signal.SIGTSTP)
        signal.signal(signal.SIGTSTP, self._stop_key)

    # --- the build ---

    def run_build(self):
        """Sets up and builds; a signal meanwhile ends the build, then the
        run. What installing needs of the person at the terminal (sudo's
        password) is asked first, here, in the terminal's process group; the
        install and the build then run below the watcher, in a session of
        their own, which the terminal's signals do not reach: every signal
        reaches them from here (Ctrl+\\ as SIGTERM, so that nothing leaves a
        core dump or a shell's job line)."""
        prctl(PR_SET_CHILD_SUBREAPER, 1)
        setup = os.path.join(self.root, "scripts/setup.sh")
        env = dict(self.env, ND_BUILD_TARGETS=self.targets)
        asking = self.start("step", [setup, "--ask"], env, ignore=(signal.SIGQUIT,))
        while True:
            sig = self.next_signal()
            if sig is not None:
                self.end_build(sig)
                die_by(sig)
            if asking.status is not None:
                break
            self.wait_for(asking)
        if asking.status != 0:
            end_as(asking.status)
        prctl(PR_SET_CHILD_SUBREAPER, 0)

        self.tell("build")
        catching = TSTP_START == signal.SIG_DFL
        if catching:
            signal.signal(signal.SIGTSTP, self._stop_key)
        while self.built is None:
            sig = self.next_signal()
            if sig is not None:
                # From here the stop key stops this process alone.
                signal.signal(signal.SIGTSTP, TSTP_START)
                self.tell("end %d" % sig)
                self.hear("ended")
                die_by(sig)
            if self.stop_asked:
                self.tell("stop")
                self.hear("stopped")
                self.stop_here()
                self.stop_asked = False
                # Continued: so is the build, unless a signal that ends the
                # run came meanwhile (`kill %1` sends SIGCONT after it); the
                # build's processes then get SIGCONT with that signal.
                if self.handled == len(self.signals.came):
                    self.tell("cont")
                continue
            if self.signals.wait([self.watcher.fileno()]):
                self.hear()
            self.reap()
        if catching:
            signal.signal(signal.SIGTSTP, TSTP_START)
        if self.built != 0:
            end_as(self.built)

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
                if pid == self.apart:
                    continue
                below[pid] = procs[pid]
                todo.append(pid)
        return below

    def paused(self, below):
        """The seam of ND_RUN_PAUSE_AFTER_SCAN (see the top), once."""
        if self.pause:
            pause, self.pause = self.pause, None
            with open(pause + ".new", "w") as f:
                f.write("".join("%d\n" % pid for pid in below))
            os.rename(pause + ".new", pause)
            while os.path.exists(pause):
                time.sleep(0.05)

    @staticmethod
    def signal_new(below, known, sigs):
        """Sends `sigs` to each process in `below` that is not `known` yet,
        through a descriptor then kept in `known`; returns the numbers of
        those the first signal reached."""
        reached = []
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
            if send(pidfd, sigs[0]):
                reached.append(pid)
            for sig in sigs[1:]:
                send(pidfd, sig)
        return reached

    def end_build(self, sig):
        """Sends `sig` (SIGTERM for SIGQUIT) to every process of the build,
        each once, also to those that start meanwhile, until none is left;
        kills what is still there after BUILD_GRACE seconds. A stopped
        process gets SIGCONT with it, so that it takes it at once."""
        sent = signal.SIGTERM if sig == signal.SIGQUIT else sig
        known = {}  # (number, start time) -> process descriptor
        deadline = time.monotonic() + BUILD_GRACE
        killing = False
        while True:
            self.reap()
            below = self.descendants()
            if not below:
                break
            self.paused(below)
            if not killing and time.monotonic() >= deadline:
                killing = True
                sent = signal.SIGKILL
                for pidfd in known.values():
                    send(pidfd, sent)
            self.signal_new(below, known, (sent,) if killing else (sent, signal.SIGCONT))
            if killing and time.monotonic() >= deadline + STOP_GRACE:
                # Another user's processes (an install through sudo) that
                # neither took the signal nor could be killed.
                say("Some processes of the build could not be stopped: %s." %
                    ", ".join(str(pid) for pid in sorted(below)), err=True)
                break
            self.signals.wait(timeout=0.1)
        for pidfd in known.values():
            os.close(pidfd)

    def stop_build(self):
        """Stops every process of the build (SIGSTOP), also one started
        meanwhile, until all it reached are stopped."""
        known = {}
        reached = []
        deadline = time.monotonic() + STOP_GRACE
        while True:
            new = self.signal_new(self.descendants(), known, (signal.SIGSTOP,))
            reached += new
            if (not new and all(stopped(pid) for pid in reached)) or \
                    time.monotonic() >= deadline:
                break
            time.sleep(0.01)
        for pidfd in known.values():
            os.close(pidfd)

    def cont_build(self):
        known = {}
        self.signal_new(self.descendants(), known, (signal.SIGCONT,))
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
        emulator = self.start("helper", [os.path.join(bin_dir, "ctrl-emulator"), "--udp", port,
                                         "--address", "127.0.0.2", "--press", spindles,
                                         "--period", period],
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
        self.tell("private " + self.private)
        auth = os.path.join(self.private, "auth")
        open(auth, "wb").close()
        key = os.urandom(16).hex()
        if self.step(["xauth", "-q", "-f", auth, "add", ":0", ".", key]) != 0:
            self.fail("The key of the virtual display could not be written (xauth).")
        reading, writing = os.pipe2(os.O_CLOEXEC)
        log = os.open(os.path.join(self.build, "xvfb.log"),
                      os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o644)
        null = os.open(os.devnull, os.O_RDONLY | os.O_CLOEXEC)
        xvfb = self.start("helper", ["Xvfb", "-displayfd", "3", "-auth", auth, "-nolisten", "tcp",
                                     "-screen", "0", "1280x1024x24"],
                          session=True, fds={0: null, 1: log, 2: log, 3: writing})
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
        program = self.start("program", [exe, *args])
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
        self.start_watcher()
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
                say("The program ended by %s (signal %d); the emulator and the virtual display"
                    " were stopped." % (signal_name(sig), sig), err=True)
            end_as(status)
        if self.cause in (signal.SIGINT, signal.SIGQUIT) and os.WEXITSTATUS(status) == 0:
            die_by(self.cause)  # the program's close ran after Ctrl+C or Ctrl+\
        end_as(status)


class Watcher:
    """The keeper's child in a session of its own (see the top): it runs
    the build, and ends what is left of the run once the keeper has ended.

    The keeper's words, one a message: "watch KIND" with a process
    descriptor, "private FOLDER", "build", "end SIGNAL", "stop", "cont".
    Its own: "built STATUS", "ended", "stopped"."""

    def __init__(self, keeper, sock):
        self.keeper = keeper
        self.sock = sock
        self.watched = []  # (kind, process descriptor), as they were started
        self.private = None
        self.build = None

    def run(self):
        os.setsid()
        keeper = self.keeper
        keeper.signals.close()
        keeper.signals = Signals(catch=False)
        keeper.apart = None
        keeper.statuses = {}
        prctl(PR_SET_CHILD_SUBREAPER, 1)
        while True:
            fds = [self.sock.fileno()]
            if self.build is not None and self.build.status is None:
                fds.append(self.build.pidfd)
            ready = keeper.signals.wait(fds)
            keeper.reap()
            build = self.build
            if build is not None and build.status is None and build.pid in keeper.statuses:
                build.status = keeper.statuses.pop(build.pid)
                self.say("built %d" % build.status)
            if self.sock.fileno() not in ready:
                continue
            try:
                data, fds, _, _ = socket.recv_fds(self.sock, 4096, 1)
            except InterruptedError:
                continue
            except OSError:
                data = b""  # the keeper has gone before it read all it was told
            if not data:
                break
            word, _, rest = data.decode().partition(" ")
            if word == "watch" and fds:
                self.watched.append((rest, fds[0]))
            elif word == "private":
                self.private = rest
            elif word == "build":
                self.build = self.start_build()
            elif word == "end":
                keeper.end_build(int(rest))
                self.say("ended")
            elif word == "stop":
                keeper.stop_build()
                self.say("stopped")
            elif word == "cont":
                keeper.cont_build()
        self.end_rest()

    def say(self, text):
        try:
            self.sock.send(text.encode())
        except OSError:
            pass

    def start_build(self):
        keeper = self.keeper
        null = os.open(os.devnull, os.O_RDONLY | os.O_CLOEXEC)
        build = spawn([os.path.join(keeper.root, "scripts/setup.sh"), keeper.build],
                      dict(keeper.env, ND_BUILD_TARGETS=keeper.targets, ND_SETUP_ASKED="1"),
                      session=True, fds={0: null})
        os.close(null)
        return build

    def end_rest(self):
        """The keeper has ended: whatever it left running ends as on
        SIGTERM. The build is ended; the processes the keeper started get
        SIGTERM (and SIGCONT, should they be stopped), the last started
        first: the program closes by its close before the emulator and the
        display it talks to stop. The demo settings are written to their
        end."""
        self.keeper.end_build(signal.SIGTERM)
        for kind, pidfd in reversed(self.watched):
            if ended(pidfd):
                continue
            if kind == "whole":
                ended(pidfd, None)
                continue
            send(pidfd, signal.SIGTERM)
            send(pidfd, signal.SIGCONT)
            if not ended(pidfd, CLOSE_GRACE if kind == "program" else STOP_GRACE):
                send(pidfd, signal.SIGKILL)
                ended(pidfd, STOP_GRACE)
        if self.private:
            shutil.rmtree(self.private, ignore_errors=True)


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
    lock = os.environ.pop("ND_RUN_LOCK_FD", "")
    lock = int(lock) if lock.isdigit() else -1
    # Open in the keeper and the watcher as long as they run: at its end
    # nothing of the run is left.
    rest, writing = os.pipe2(os.O_CLOEXEC)
    signals = Signals()
    pid = os.fork()
    if pid == 0:
        os.close(rest)
        signals.close()
        signals = Signals()
        signal.pthread_sigmask(signal.SIG_UNBLOCK, HANDLED)
        keeper(front, signals, args)
    os.close(writing)
    child = Child(pid)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, HANDLED)
    handled = 0
    while child.status is None or rest >= 0:
        while child.status is None and handled < len(signals.came):
            send(child.pidfd, signals.came[handled])
            handled += 1
        fds = [] if rest < 0 else [rest]
        if child.status is None:
            if ended(child.pidfd):
                # From here the run is ending: its lock is the watcher's.
                if lock >= 0:
                    os.close(lock)
                    lock = -1
                _, child.status = os.waitpid(pid, 0)
                continue
            fds.append(child.pidfd)
        if rest in signals.wait(fds) and not os.read(rest, 1):
            os.close(rest)
            rest = -1
    status = child.status
    if os.WIFSIGNALED(status) and os.WTERMSIG(status) not in HANDLED:
        sig = os.WTERMSIG(status)
        say("The keeper of the run (process %d) ended by %s (signal %d); what it had started"
            " was ended as on SIGTERM." % (pid, signal_name(sig), sig), err=True)
    end_as(status)


if __name__ == "__main__":
    main(sys.argv[1:])
