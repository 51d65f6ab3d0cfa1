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

The run's own processes:

- The front: this process, whose number the caller knows (kill PID, timeout,
  a service manager) and run.lock names. It passes every signal it gets on
  to the keeper (with SIGCONT, so that a keeper someone stopped takes it)
  and ends as the keeper ends: with its status, or by the signal that ended
  the run, once nothing of the run is left. Should the keeper be killed
  outright, the front says so at once in one line and ends with 128 + the
  signal's number once the rest has ended.
- The keeper, its child, which does the work. Should the front be killed
  outright (SIGKILL), the keeper learns it as SIGTERM and ends the run as
  SIGTERM to the front would.
- While the first run installs packages and builds: the watcher, the
  keeper's child in a session of its own, which no signal to the run's
  process group reaches. It runs the install and the build below it and
  ends them on the keeper's word, or as on SIGTERM should the keeper end
  before the build has. Should the watcher be killed, the keeper ends the
  build itself, and should both be, the front does: the processes of the
  build are left to the nearest of the three that still runs.
- Once the build is done: the starter, the keeper's child, which starts the
  emulator, the display and the steps before the program, and then becomes
  the program.

What the run has started does not depend on any one of these to end, nor
to keep the build folder's claim:

- The claim is the lock on run.lock, an open file description that every
  process of the run holds: the front, the keeper, the watcher, the
  starter, and every process they start but the program (the build, the
  steps, the emulator and the virtual display), so that the system keeps
  the lock until the last of them has ended, whichever was killed. Each
  also holds the writing end of a pipe whose other end the front reads: its
  end tells the front that nothing of the run is left. The program holds
  neither, so that nothing it starts (a session bus, a browser) holds them
  after it; a process the starter leaves as the program's own child holds
  them for it, and the system kills that one as the program ends. An
  install gets neither either, since services it starts outlive it.
- The system sends the starter, and so the program, SIGTERM should the
  keeper end before it, and the program closes by its close. The emulator
  and the virtual display are the starter's children, which the system
  sends SIGTERM as the program ends, however it ends: they stay while the
  program closes, and stop after it. The steps get SIGTERM should the
  starter end before them (the demo settings, which ignore it, are written
  to their end). The install and the build get the system's SIGTERM through
  timeout(1) as their watcher ends, which passes it on to their process
  group.
- The virtual display's key lives in a private folder only until the
  display and the program have it open: it is removed before the program
  starts, and they read it through those descriptors.

Once the keeper has ended, a run that starts is told that this one is
still ending, and waits for it (scripts/run.sh).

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
import fcntl
import os
import re
import select
import shutil
import signal
import socket
import stat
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

# The descriptors of the run's claim on the build folder: the lock and the
# writing end of the pipe the front reads (see the top). Every process the
# run starts holds them, but the program.
CLAIM = []
# Where the program finds the virtual display's key.
PROGRAM_KEY = 3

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


def how_it_ended(status):
    """"by SIGKILL (signal 9)" or "with status N", as wait status `status` says."""
    if os.WIFSIGNALED(status):
        sig = os.WTERMSIG(status)
        return "by %s (signal %d)" % (signal_name(sig), sig)
    return "with status %d" % os.waitstatus_to_exitcode(status)


def end_as(status):
    """Ends this process as a child that ended with wait status `status`."""
    if os.WIFSIGNALED(status):
        sig = os.WTERMSIG(status)
        if sig in HANDLED:
            die_by(sig)
        os._exit(128 + sig)
    os._exit(os.waitstatus_to_exitcode(status) & 0xFF)


def send_note(sock, text, fd=None):
    """Sends `text` (with descriptor `fd`) on `sock`, if there is one; a peer
    that has gone is no error here."""
    if sock is None:
        return
    try:
        if fd is None:
            sock.send(text.encode())
        else:
            socket.send_fds(sock, [text.encode()], [fd])
    except OSError:
        pass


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


def send_on(pidfd, sig):
    """Sends `sig` and then SIGCONT, so that a process someone stopped
    takes it at once."""
    send(pidfd, sig)
    send(pidfd, signal.SIGCONT)


class Child:
    """A process this script started."""

    def __init__(self, pid):
        self.pid = pid
        self.pidfd = os.pidfd_open(pid)
        self.status = None

    def running(self):
        return self.status is None and not ended(self.pidfd)


def become(argv, env, fds, claim):
    """Runs `argv` in this process with descriptors `fds` ({number:
    descriptor}; 0, 1 and 2 are this process's unless given), those of the
    run's claim when `claim`, and no other."""
    # Moved out of the way first, so that one target is not another one's
    # source, nor a descriptor of the claim.
    claimed = []
    if claim:
        claimed = [fd if fd not in fds else fcntl.fcntl(fd, fcntl.F_DUPFD, 64) for fd in CLAIM]
    moved = {target: os.dup(source) for target, source in fds.items()}
    for target, source in moved.items():
        os.dup2(source, target)
    keep = {0, 1, 2, *fds}
    for fd in claimed:
        os.set_inheritable(fd, True)
        keep.add(fd)
    for name in os.listdir("/proc/self/fd"):
        fd = int(name)
        if fd not in keep:
            try:
                os.close(fd)
            except OSError:
                pass
    os.execvpe(argv[0], argv, env)


def parent_death(sig, parent):
    """Has the system send this process `sig` as its parent `parent` ends;
    whether the parent still runs (it may have ended before)."""
    prctl(PR_SET_PDEATHSIG, sig)
    return os.getppid() == parent


def spawn(argv, env, *, session=False, ignore=(), fds=None, announce=None, pdeath=None,
          claim=True):
    """Starts `argv` with the signal actions this script was started with
    (those in `ignore` ignored too), in a session of its own when
    `session`, with descriptors `fds` ({number: descriptor}; 0, 1 and 2
    are this script's unless given), those of the run's claim unless not
    `claim`, and no other. With `pdeath` the system sends it that signal as
    this process ends (should this one have ended already, it does not
    start). `announce` is called with the Child before it runs its program;
    should this process end before that, the child ends without running
    it."""
    fds = dict(fds or {})
    hold = os.pipe2(os.O_CLOEXEC) if announce else None
    parent = os.getpid()
    pid = os.fork()
    if pid == 0:
        try:
            if pdeath and not parent_death(pdeath, parent):
                os._exit(127)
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
            become(argv, env, fds, claim)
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
    """The run's work: the keeper's, and that of the watcher and the
    starter, which are forked from it; the front ends with it a build that
    was left to it."""

    def __init__(self, signals):
        self.signals = signals
        self.handled = 0  # signals in `signals.came` acted on
        self.cause = None  # the signal that ends the run
        self.statuses = {}  # wait statuses of ended children, by number
        self.helpers = []  # the emulator and the virtual display (the starter's)
        self.private = None  # the virtual display's private folder, while it is there
        self.watcher = None  # the keeper's socket to the watcher
        self.watcher_child = None  # the watcher, while it builds
        self.front = None  # the keeper's socket to the front
        self.link = None  # the starter's socket to the keeper
        self.built = None  # the build's wait status, once the watcher said it
        self.watcher_lost = False  # the watcher ended before it said the build's end
        self.stop_asked = False  # the stop key came while the watcher builds
        self.apart = None  # a child that descendants() leaves out (the watcher)
        self.relay = None  # the watcher's relay of the build (see start_build)
        self.program_fds = {}  # descriptors the program gets: the virtual display's key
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
            send_on(child.pidfd, sig)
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
        self.drop_private()

    def drop_private(self):
        if self.private:
            shutil.rmtree(self.private, ignore_errors=True)
            self.private = None
            self.tell("private")

    def fail(self, text, status=1):
        say(text, err=True)
        self.close_down()
        os._exit(status)

    def start(self, kind, argv, env=None, **how):
        """Starts a process of the starter's as spawn does, once the keeper
        has its descriptor (`kind`: "helper", "step" or "whole", a step
        that runs to its end whatever comes); the system sends it SIGTERM
        should the starter end before it."""
        return spawn(argv, self.env if env is None else env, pdeath=signal.SIGTERM,
                     announce=lambda child: self.tell("watch " + kind, child.pidfd), **how)

    def tell(self, text, fd=None):
        """Says `text` (with descriptor `fd`) to the keeper, from the
        starter; once the keeper has gone the system ends this process."""
        send_note(self.link, text, fd)

    def tell_front(self, text, fd=None):
        """Says `text` (with descriptor `fd`) to the front; once the front
        has gone this process has SIGTERM."""
        send_note(self.front, text, fd)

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
        that runs the build below it and ends it, on this process's word or
        should this process end before the build has."""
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
        self.watcher_child = Child(pid)
        self.apart = pid
        # Should this process end too, the front ends the build once the
        # watcher has gone.
        self.tell_front("build", self.watcher_child.pidfd)

    def order(self, text):
        """Says `text` to the watcher, which takes it even if someone
        stopped it."""
        try:
            self.watcher.send(text.encode())
        except OSError:
            pass  # the watcher has gone (see hear)
        send(self.watcher_child.pidfd, signal.SIGCONT)

    def hear(self, answer=None):
        """Takes the watcher's next word (waiting for it), until `answer`
        when given; notes the build's status when that comes, and a
        watcher that has gone before it."""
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
                if self.built is None:
                    self.watcher_lost = True
                return
            if answer is None or word == answer:
                return

    def end_lost_build(self, sig):
        """The watcher ended before the build did (it was killed): the
        build's processes, which have come to this process, end here by
        `sig` (see end_build). Returns the watcher's wait status."""
        watcher = self.watcher_child
        while watcher.status is None:
            self.wait_for(watcher)
        sent = signal.SIGTERM if sig == signal.SIGQUIT else sig
        say("The watcher of the run (process %d) ended %s; the build is ending as on %s." %
            (watcher.pid, how_it_ended(watcher.status), signal_name(sent)), err=True)
        self.apart = None
        self.end_build(sig)
        self.tell_front("built")
        return watcher.status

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
        core dump or a shell's job line). Until the build has ended, this
        process is a subreaper too: what the build leaves, should the
        watcher end before it, comes here."""
        prctl(PR_SET_CHILD_SUBREAPER, 1)
        setup = os.path.join(self.root, "scripts/setup.sh")
        env = dict(self.env, ND_BUILD_TARGETS=self.targets)
        asking = spawn([setup, "--ask"], env, ignore=(signal.SIGQUIT,), pdeath=signal.SIGTERM)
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

        self.start_watcher()
        self.order("build")
        catching = TSTP_START == signal.SIG_DFL
        if catching:
            signal.signal(signal.SIGTSTP, self._stop_key)
        while self.built is None and not self.watcher_lost:
            sig = self.next_signal()
            if sig is not None:
                # From here the stop key stops this process alone.
                signal.signal(signal.SIGTSTP, TSTP_START)
                self.order("end %d" % sig)
                self.hear("ended")
                if self.watcher_lost:
                    self.end_lost_build(sig)
                die_by(sig)
            if self.stop_asked:
                self.order("stop")
                self.hear("stopped")
                if self.watcher_lost:
                    break
                self.stop_here()
                self.stop_asked = False
                # Continued: so is the build, unless a signal that ends the
                # run came meanwhile (`kill %1` sends SIGCONT after it); the
                # build's processes then get SIGCONT with that signal.
                if self.handled == len(self.signals.came):
                    self.order("cont")
                continue
            if self.signals.wait([self.watcher.fileno()]):
                self.hear()
            self.reap()
        if catching:
            signal.signal(signal.SIGTSTP, TSTP_START)
        if self.watcher_lost:
            status = self.end_lost_build(signal.SIGTERM)
            sig = self.next_signal()
            if sig is not None:
                die_by(sig)
            os._exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else 1)
        # The watcher ends what the build left, and then itself.
        while self.watcher_child.status is None:
            self.wait_for(self.watcher_child)
        self.watcher.close()
        self.watcher = self.watcher_child = self.apart = None
        self.tell_front("built")
        prctl(PR_SET_CHILD_SUBREAPER, 0)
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
        process gets SIGCONT with it, so that it takes it at once. The
        watcher's relay gets none of it (it would pass it on once more):
        it ends as the build does."""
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
            relay = self.relay
            if relay is not None and below.pop(relay.pid, None) is not None:
                send(relay.pidfd, signal.SIGKILL if killing else signal.SIGCONT)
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

    # --- the rest of the run: the starter ---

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
        with its key may connect to. The key is written into a private
        folder, which is removed again once Xvfb and the program-to-be have
        the key open: they read it through those descriptors."""
        self.private = tempfile.mkdtemp(prefix="nutdesk-run.",
                                        dir=self.env.get("TMPDIR") or "/tmp")
        self.tell("private " + self.private)
        auth = os.path.join(self.private, "auth")
        open(auth, "wb").close()
        key = os.urandom(16).hex()
        if self.step(["xauth", "-q", "-f", auth, "add", ":0", ".", key]) != 0:
            self.fail("The key of the virtual display could not be written (xauth).")
        server_key = os.open(auth, os.O_RDONLY | os.O_CLOEXEC)
        reading, writing = os.pipe2(os.O_CLOEXEC)
        log = os.open(os.path.join(self.build, "xvfb.log"),
                      os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o644)
        null = os.open(os.devnull, os.O_RDONLY | os.O_CLOEXEC)
        xvfb = self.start("helper", ["Xvfb", "-displayfd", "3", "-auth", "/proc/self/fd/4",
                                     "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                          session=True, fds={0: null, 1: log, 2: log, 3: writing, 4: server_key})
        for fd in (writing, log, null, server_key):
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
        self.program_fds[PROGRAM_KEY] = os.open(auth, os.O_RDONLY | os.O_CLOEXEC)
        self.drop_private()
        self.env["DISPLAY"] = ":" + number
        self.env["XAUTHORITY"] = "/proc/self/fd/%d" % PROGRAM_KEY
        # Without a session bus the toolkit would start one through
        # dbus-launch (dbus-x11), which outlives the program by some
        # seconds; on a virtual display nothing needs one.
        if not self.env.get("DBUS_SESSION_BUS_ADDRESS"):
            self.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
        # Without a login session (root in a container, sudo) there is no
        # runtime folder, which the toolkit would say in a line of its own:
        # one in the build folder serves (see runtime_folder).
        if not self.env.get("XDG_RUNTIME_DIR"):
            runtime = runtime_folder(self.build)
            if runtime:
                self.env["XDG_RUNTIME_DIR"] = runtime

    def start_program(self, exe, args):
        """The starter's work: the emulator, the display and the steps, and
        then the program, which this process becomes."""
        bin_dir = os.path.dirname(exe)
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

        # From here a signal acts as it acts on the program: one that comes
        # before the program runs ends this process by it (and without a
        # core dump, which the program's own start allows again).
        prctl(PR_SET_DUMPABLE, 0)
        for sig in HANDLED:
            signal.signal(sig, signal.SIG_IGN if sig in IGNORED else signal.SIG_DFL)
        self.check_signal()
        self.hold_claim()
        self.tell("program")
        signal.set_wakeup_fd(-1)
        for sig in (signal.SIGCHLD, signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(sig, signal.SIG_DFL)
        signal.signal(signal.SIGTSTP, TSTP_START)
        signal.pthread_sigmask(signal.SIG_SETMASK, [])
        become([exe, *args], self.env, self.program_fds, claim=False)

    def hold_claim(self):
        """Leaves a process that holds the run's claim for the program (see
        the top): this process's child, which the program it becomes
        keeps as its own, and which the system kills as the program ends."""
        starter = os.getpid()
        pid = os.fork()
        if pid == 0:
            try:
                if parent_death(signal.SIGKILL, starter):
                    os.setsid()
                    signal.set_wakeup_fd(-1)
                    null = os.open(os.devnull, os.O_RDWR | os.O_CLOEXEC)
                    become(["sleep", "infinity"], self.env, {0: null, 1: null, 2: null},
                           claim=True)
            finally:
                os._exit(127)

    # --- the rest of the run: the keeper ---

    def run_rest(self, exe, args):
        """Starts the starter (see the top), passes the signals that end
        the run on to it and, once it is the program, to the program, and
        waits for it and for what it started. Ends the run."""
        mine, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        keeper = os.getpid()
        signal.pthread_sigmask(signal.SIG_BLOCK, HANDLED)
        pid = os.fork()
        if pid == 0:
            mine.close()
            if self.front is not None:
                self.front.close()
                self.front = None
            self.signals.close()
            self.signals = Signals()
            self.handled = 0
            self.statuses = {}
            self.link = theirs
            if not parent_death(signal.SIGTERM, keeper):
                self.signals.came.append(signal.SIGTERM)
            signal.pthread_sigmask(signal.SIG_UNBLOCK, HANDLED)
            try:
                self.start_program(exe, args)
            except SystemExit:
                raise
            except BaseException as error:  # pylint: disable=broad-except
                say("scripts/run.sh: %s" % error, err=True)
                self.close_down()
            os._exit(1)
        theirs.close()
        starter = Child(pid)
        signal.pthread_sigmask(signal.SIG_UNBLOCK, HANDLED)
        watched = []  # (kind, process descriptor) of what the starter started
        private = None
        program = False  # the starter has become the program
        asked = False  # the program was asked to end
        link = mine
        while starter.status is None or link is not None:
            while self.handled < len(self.signals.came):
                sig = self.signals.came[self.handled]
                self.handled += 1
                if self.cause is None:
                    self.cause = sig
                if not program:
                    # The starter ends the run by it (see end).
                    send_on(starter.pidfd, sig)
                elif not asked:
                    asked = True
                    # Ctrl+C and Ctrl+\ reached the program from the
                    # terminal; sent to the front alone they did not.
                    # SIGTERM begins the same close, and one that follows
                    # the terminal's signal is absorbed.
                    send_on(starter.pidfd,
                            signal.SIGHUP if sig == signal.SIGHUP else signal.SIGTERM)
            fds = [] if link is None else [link.fileno()]
            if starter.status is None:
                fds.append(starter.pidfd)
            ready = self.signals.wait(fds)
            if link is not None and link.fileno() in ready:
                try:
                    data, got, _, _ = socket.recv_fds(link, 4096, 1)
                except InterruptedError:
                    data, got = None, []
                except OSError:
                    data, got = b"", []
                if data == b"":
                    link.close()
                    link = None
                elif data:
                    word, _, rest = data.decode().partition(" ")
                    if word == "watch" and got:
                        watched.append((rest, got[0]))
                    elif word == "private":
                        private = rest or None
                    elif word == "program":
                        program = True
                        if self.cause is not None and not asked:
                            # It came as the starter became the program.
                            asked = True
                            send_on(starter.pidfd, signal.SIGHUP if self.cause == signal.SIGHUP
                                    else signal.SIGTERM)
            self.reap()
            if starter.status is None and starter.pid in self.statuses:
                starter.status = self.statuses.pop(starter.pid)

        # The system has sent what the starter started SIGTERM as it ended
        # (the program, or the starter before it became it): it stops.
        for kind, pidfd in reversed(watched):
            if kind == "whole":
                ended(pidfd, None)
            elif not ended(pidfd):
                send_on(pidfd, signal.SIGTERM)
                if not ended(pidfd, STOP_GRACE):
                    send(pidfd, signal.SIGKILL)
                    ended(pidfd, STOP_GRACE)
            os.close(pidfd)
        if private:
            shutil.rmtree(private, ignore_errors=True)
        status = starter.status
        if not program:
            if os.WIFSIGNALED(status) and os.WTERMSIG(status) not in HANDLED:
                say("The starter of the run (process %d) ended %s; what it had started was"
                    " ended as on SIGTERM." % (pid, how_it_ended(status)), err=True)
            end_as(status)
        if os.WIFSIGNALED(status):
            sig = os.WTERMSIG(status)
            if sig not in HANDLED:
                say("The program ended by %s (signal %d); the emulator and the virtual display"
                    " were stopped." % (signal_name(sig), sig), err=True)
            end_as(status)
        if self.cause in (signal.SIGINT, signal.SIGQUIT) and os.WEXITSTATUS(status) == 0:
            die_by(self.cause)  # the program's close ran after Ctrl+C or Ctrl+\
        end_as(status)

    def run(self, args):
        if self.setup:
            self.run_build()
        exe = os.path.join(self.build, "bin", "nutdesk")
        if not os.access(exe, os.X_OK):
            self.fail("The program was not built (%s is missing)." % exe)
        self.run_rest(exe, args)


def runtime_folder(build):
    """The runtime folder of the runs on `build` (the user's alone), made
    when it is missing; None when it cannot be the user's alone. It is kept
    from run to run, so that no run leaves one behind."""
    path = os.path.join(build, "runtime")
    try:
        os.mkdir(path, 0o700)
    except FileExistsError:
        pass
    except OSError:
        return None
    try:
        st = os.lstat(path)
        if stat.S_ISDIR(st.st_mode) and st.st_uid == os.geteuid() and st.st_mode & 0o077:
            os.chmod(path, 0o700)
            st = os.lstat(path)
    except OSError:
        return None
    if not stat.S_ISDIR(st.st_mode) or st.st_uid != os.geteuid() or st.st_mode & 0o077:
        return None
    return path


class Watcher:
    """The keeper's child in a session of its own (see the top): it runs
    the build below it, and ends it on the keeper's word, or as on SIGTERM
    should the keeper end before the build has; then it ends what the build
    left, and itself.

    The keeper's words, one a message: "build", "end SIGNAL", "stop",
    "cont". Its own: "built STATUS", "ended", "stopped"."""

    def __init__(self, keeper, sock):
        self.keeper = keeper
        self.sock = sock
        self.build = None

    def run(self):
        os.setsid()
        keeper = self.keeper
        keeper.signals.close()
        keeper.signals = Signals(catch=False)
        keeper.apart = None
        keeper.statuses = {}
        if keeper.front is not None:
            keeper.front.close()
            keeper.front = None
        prctl(PR_SET_CHILD_SUBREAPER, 1)
        while True:
            fds = [self.sock.fileno()]
            build = self.build
            if build is not None and build.status is None:
                fds.append(build.pidfd)
            ready = keeper.signals.wait(fds)
            keeper.reap()
            if build is not None and build.status is None and build.pid in keeper.statuses:
                build.status = keeper.statuses.pop(build.pid)
                self.say("built %d" % build.status)
                break
            if self.sock.fileno() not in ready:
                continue
            try:
                data = self.sock.recv(4096)
            except InterruptedError:
                continue
            except OSError:
                data = b""  # the keeper has gone before it read all it was told
            if not data:
                break  # the keeper has gone
            word, _, rest = data.decode().partition(" ")
            if word == "build":
                self.build = self.start_build()
            elif word == "end":
                keeper.end_build(int(rest))
                self.say("ended")
            elif word == "stop":
                keeper.stop_build()
                self.say("stopped")
            elif word == "cont":
                keeper.cont_build()
        # What is left of the build ends as on SIGTERM.
        keeper.end_build(signal.SIGTERM)

    def say(self, text):
        try:
            self.sock.send(text.encode())
        except OSError:
            pass

    def start_build(self):
        """Starts the install and the build in a session of their own,
        below a relay (timeout(1) with no time limit) that the system sends
        SIGTERM should this process end before it: it passes that on to
        their process group."""
        keeper = self.keeper
        null = os.open(os.devnull, os.O_RDONLY | os.O_CLOEXEC)
        argv = [os.path.join(keeper.root, "scripts/setup.sh"), keeper.build]
        relay = shutil.which("timeout", path=keeper.env.get("PATH"))
        if relay:
            argv = [relay, "0", *argv]
        env = dict(keeper.env, ND_BUILD_TARGETS=keeper.targets, ND_SETUP_ASKED="1",
                   ND_RUN_CLAIM=" ".join(str(fd) for fd in CLAIM))
        build = spawn(argv, env, session=True, fds={0: null}, pdeath=signal.SIGTERM)
        os.close(null)
        if relay:
            keeper.relay = build
        return build


def keeper(front, signals, args, talk):
    # Should the front end before this one (SIGKILL), this one gets SIGTERM.
    if not parent_death(signal.SIGTERM, front):
        signals.came.append(signal.SIGTERM)
    try:
        run = Keeper(signals)
        run.front = talk
        run.run(args)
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
    # The pipe whose writing end every process of the run holds (see the
    # top): at its end nothing of the run is left.
    rest, writing = os.pipe2(os.O_CLOEXEC)
    # Away from the numbers that what the run starts gets its own
    # descriptors on.
    high = fcntl.fcntl(writing, fcntl.F_DUPFD_CLOEXEC, 64)
    os.close(writing)
    writing = high
    ears, talk = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    signals = Signals()
    # What the run leaves, should the keeper and the watcher end before it,
    # comes here.
    prctl(PR_SET_CHILD_SUBREAPER, 1)
    pid = os.fork()
    if pid == 0:
        os.close(rest)
        ears.close()
        CLAIM[:] = [fd for fd in (lock, writing) if fd >= 0]
        signals.close()
        signals = Signals()
        signal.pthread_sigmask(signal.SIG_UNBLOCK, HANDLED)
        keeper(front, signals, args, talk)
    os.close(writing)
    talk.close()
    child = Child(pid)
    ending = Keeper(signals)  # for a build left to this process
    ending.pause = None
    watcher = None  # the watcher, while the keeper builds
    building = False
    signal.pthread_sigmask(signal.SIG_UNBLOCK, HANDLED)
    handled = 0
    while child.status is None or rest >= 0:
        while child.status is None and handled < len(signals.came):
            send_on(child.pidfd, signals.came[handled])
            handled += 1
        fds = [] if rest < 0 else [rest]
        if ears is not None:
            fds.append(ears.fileno())
        if child.status is None:
            if ended(child.pidfd):
                # From here the run is ending: what is left holds its lock.
                if lock >= 0:
                    os.close(lock)
                    lock = -1
                ending.reap()
                child.status = ending.statuses.pop(pid, None)
                if child.status is None:
                    _, child.status = os.waitpid(pid, 0)
                status = child.status
                if os.WIFSIGNALED(status) and os.WTERMSIG(status) not in HANDLED:
                    sig = os.WTERMSIG(status)
                    say("The keeper of the run (process %d) ended by %s (signal %d); what it had"
                        " started is ending as on SIGTERM." % (pid, signal_name(sig), sig),
                        err=True)
                continue
            fds.append(child.pidfd)
        elif building and (watcher is None or ended(watcher)):
            # The keeper and the watcher have gone before the build: what
            # is left of it has come here.
            building = False
            ending.end_build(signal.SIGTERM)
            continue
        elif watcher is not None:
            fds.append(watcher)
        ready = signals.wait(fds)
        if rest in ready and not os.read(rest, 1):
            os.close(rest)
            rest = -1
        if ears is not None and ears.fileno() in ready:
            try:
                data, got, _, _ = socket.recv_fds(ears, 256, 1)
            except InterruptedError:
                continue
            except OSError:
                data, got = b"", []
            if not data:
                ears.close()
                ears = None
            elif data == b"build" and got:
                watcher, building = got[0], True
            elif data == b"built":
                building = False
                if watcher is not None:
                    os.close(watcher)
                    watcher = None
        # (What the run left comes here as it ends: taken at once.)
        ending.reap()
    end_as(child.status)


if __name__ == "__main__":
    main(sys.argv[1:])
