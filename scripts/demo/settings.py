#!/usr/bin/env python3
"""The demo settings set beside the program, for scripts/run.sh.

    settings.py BIN PORT SPINDLES STATE

BIN is the program's folder, PORT the emulator's UDP port on 127.0.0.2,
SPINDLES the pressing spindles ("1,2,3") and STATE a file in which the demo
keeps the spindles it last set up.

With no "nutdesk.gin" in BIN a demo set is written: the link to the
emulator, the wave window's display settings and collection on at start
(each file only when it is missing). Otherwise the user's settings stay, and
only the keys the demo owns are brought in line with PORT and SPINDLES:
"LAN_PortNumber" of [Communication]. In "ReceiveSetting.gdt" (written with
results and waves of the pressing spindles when it is missing) the demo owns
the entries of the pressing spindles (switched on when they collect nothing)
and of the spindles it set up last time and no longer presses (switched off
while they hold the demo's entry). One line says what changed.
"""
import os
import shutil
import struct
import sys

ADDRESS = "127.0.0.2"
SPINDLES = 32
ENTRY = struct.Struct("<5i")  # one spindle of ReceiveSetting.gdt
# Numerical results with every judgement, and four-channel waves.
DEMO_ENTRY = (1, 0, 2, 0, 3)
OFF_ENTRY = (0, 0, 0, 0, 0)


def read_lines(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8", errors="surrogateescape")
    eol = "\r\n" if "\r\n" in text or "\n" not in text else "\n"
    return text.splitlines(), eol


def write_lines(path, lines, eol):
    with open(path, "wb") as f:
        f.write((eol.join(lines) + eol).encode("utf-8", errors="surrogateescape"))


def section_bounds(lines, section):
    """(first line after the header, end) of the first such section, or None."""
    start = None
    for i, line in enumerate(lines):
        t = line.strip()
        if t.startswith("[") and "]" in t:
            if start is not None:
                return start, i
            if t[1 : t.index("]")].strip().lower() == section.lower():
                start = i + 1
    return (start, len(lines)) if start is not None else None


def entry(line):
    t = line.strip()
    if "=" not in t or t.startswith(";") or t.startswith("["):
        return None
    key, value = t.split("=", 1)
    return key.strip(), value.strip()


def get_key(lines, section, key, default=None):
    bounds = section_bounds(lines, section)
    if bounds:
        for line in lines[bounds[0] : bounds[1]]:
            e = entry(line)
            if e and e[0].lower() == key.lower():
                return e[1]
    return default


def set_key(lines, section, key, value):
    """Sets the key as the program's profile functions do."""
    bounds = section_bounds(lines, section)
    if bounds is None:
        lines += ["[%s]" % section, "%s=%s" % (key, value)]
        return
    at = bounds[0]
    for i in range(bounds[0], bounds[1]):
        e = entry(lines[i])
        if e and e[0].lower() == key.lower():
            lines[i] = "%s=%s" % (e[0], value)
            return
        if e:
            at = i + 1
    lines.insert(at, "%s=%s" % (key, value))


def to_int(text, default):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


def write_demo_set(bin_dir, port, spindles, here):
    crlf = "\r\n"
    with open(os.path.join(bin_dir, "nutdesk.gin"), "w", newline="") as f:
        f.write(crlf.join(["[Communication]", "Mode=1", "LAN_IPAddress=" + ADDRESS,
                           "LAN_PortNumber=%d" % port, "LAN_ReadTimeout=200", "RetryCount=2"])
                + crlf)
    os.makedirs(os.path.join(bin_dir, "Data"), exist_ok=True)
    # The wave window's display settings: every wave slot shown with a line
    # width of 1 on a black chart, zone lines green and cyan, zone table 1
    # not shown; so the collected waves appear at once.
    wave = os.path.join(bin_dir, "WaveSetting.gdt")
    if not os.path.exists(wave):
        shutil.copyfile(os.path.join(here, "WaveSetting.gdt"), wave)
    # Collection on at start, and the wave monitor on the first pressing
    # spindle (item n of its spindle box is spindle n).
    forms = os.path.join(bin_dir, "Forms.gin")
    if not os.path.exists(forms):
        with open(forms, "w", newline="") as f:
            f.write(crlf.join(["[StartDisplay]", "Collect=1", "Numerical=1", "Wave=1",
                               "MultiWave=0", "[Wave_Monitor]",
                               "SpindleIndex=%d" % min(spindles)]) + crlf)
    print("Writing a demo settings set beside the program (link to %s:%d)." % (ADDRESS, port))


def write_receive(path, entries):
    with open(path, "wb") as f:
        for e in entries:
            f.write(ENTRY.pack(*e))


def update_link(bin_dir, port, changes, notes):
    path = os.path.join(bin_dir, "nutdesk.gin")
    lines, eol = read_lines(path)
    old = get_key(lines, "Communication", "LAN_PortNumber")
    # Without the key the link uses its default port.
    if to_int(old, 5008) != port:
        set_key(lines, "Communication", "LAN_PortNumber", str(port))
        write_lines(path, lines, eol)
        changes.append("LAN_PortNumber %s -> %d" % (old if old is not None else "(none)", port))
    mode = to_int(get_key(lines, "Communication", "Mode"), 0)
    address = get_key(lines, "Communication", "LAN_IPAddress", "(none)")
    if mode == 0 or address != ADDRESS:
        notes.append("nutdesk.gin links to %s, not to the emulator: set Mode=1 and "
                     "LAN_IPAddress=%s in [Communication] to collect from it"
                     % ("a serial port" if mode == 0 else address, ADDRESS))


def collects(e):
    """Whether the poll collects anything with this entry."""
    return e[4] != 0 and (e[0] != 0 or e[2] != 0)


def update_receive(bin_dir, spindles, last, changes, notes):
    path = os.path.join(bin_dir, "ReceiveSetting.gdt")
    if not os.path.exists(path):
        write_receive(path, [DEMO_ENTRY if s in spindles else OFF_ENTRY
                             for s in range(1, SPINDLES + 1)])
        return
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != ENTRY.size * SPINDLES:
        notes.append("ReceiveSetting.gdt is not a collection settings file (%d bytes); "
                     "left as it is" % len(data))
        return
    entries = [ENTRY.unpack_from(data, ENTRY.size * i) for i in range(SPINDLES)]
    on, off = [], []
    for s in range(1, SPINDLES + 1):
        e = entries[s - 1]
        if s in spindles and not collects(e):
            entries[s - 1] = DEMO_ENTRY
            on.append(s)
        elif s not in spindles and s in last and e == DEMO_ENTRY:
            entries[s - 1] = OFF_ENTRY
            off.append(s)
    if on or off:
        write_receive(path, entries)
    if on:
        changes.append("collecting from spindle(s) %s" % ",".join(map(str, on)))
    if off:
        changes.append("no longer from spindle(s) %s" % ",".join(map(str, off)))


def read_state(path):
    try:
        with open(path) as f:
            return parse_spindles(f.read().strip())
    except (OSError, ValueError):
        return set()


def parse_spindles(text):
    spindles = {int(s) for s in text.split(",") if s.strip()}
    if not spindles or not all(1 <= s <= SPINDLES for s in spindles):
        raise ValueError(text)
    return spindles


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    bin_dir, state = argv[1], argv[4]
    try:
        port = int(argv[2])
        spindles = parse_spindles(argv[3])
    except ValueError:
        sys.stderr.write("ND_EMULATOR_PORT must be a port number and ND_SPINDLES a list of "
                         "spindles from 1 to %d (such as 1,2,3).\n" % SPINDLES)
        return 2
    if not 1 <= port <= 65535:
        sys.stderr.write("ND_EMULATOR_PORT must lie between 1 and 65535.\n")
        return 2
    changes, notes = [], []
    if not os.path.exists(os.path.join(bin_dir, "nutdesk.gin")):
        write_demo_set(bin_dir, port, spindles, os.path.dirname(os.path.abspath(__file__)))
    else:
        update_link(bin_dir, port, changes, notes)
    update_receive(bin_dir, spindles, read_state(state), changes, notes)
    if changes:
        print("Demo settings brought in line with the emulator: %s." % "; ".join(changes))
    for note in notes:
        print("Note: %s." % note)
    with open(state, "w") as f:
        f.write(",".join(map(str, sorted(spindles))) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
