#!/usr/bin/env bash
# Sets everything up, builds, starts the controller emulator on loopback and
# runs the program against it.
#
#   scripts/run.sh                 emulator + program (a demo settings set is
#                                  written beside the program on first run,
#                                  and kept in line with the variables below)
#   ND_NO_EMULATOR=1 scripts/run.sh
#                                  the program alone, with whatever settings
#                                  lie beside it (for a real controller)
#
# Environment: ND_EMULATOR_PORT (UDP port on 127.0.0.2, default 47808),
# ND_SPINDLES (pressing spindles, default 1,2,3), ND_PERIOD_MS (one cycle per
# spindle every ND_PERIOD_MS, default 6000: the program collects three
# spindles up to about one cycle every 2.7 s, see the collection benchmark).
# ND_RUN_BUILD_DIR=DIR runs what an earlier build left in DIR (DIR/bin)
# without installing or building anything.
# Arguments go to the program (such as --device COM1=/dev/ttyUSB0).
#
# One run at a time on a build folder: a second one is refused while the
# first runs (and waits while the guard of a killed one, below, ends it).
# Without a display, or when the display in DISPLAY does not answer or
# refuses this user's key, the program runs on a virtual display (Xvfb) of
# its own, without a desktop bus. The demo settings are written only once
# the emulator and the display are up.
#
# While it builds (or installs packages), Ctrl+C, and SIGTERM or SIGHUP to
# this script alone, end the build; the script ends by that signal once
# nothing of the build runs any more.
#
# Ctrl+C ends the program as closing its window does, without questions
# (the program gets the terminal's signal itself); SIGTERM or SIGHUP to this
# script alone (kill PID, timeout, a service manager) is passed on to the
# program and ends it the same way. Then the emulator and the display are
# stopped. Should this script be killed outright (SIGKILL), a guard of its
# own asks the program to close and then stops the rest.
#
# The script ends with the program's exit status; after Ctrl+C, and when the
# program was ended by SIGINT, SIGTERM or SIGHUP, the script ends by that
# signal once everything is closed, so that whatever started it (a shell
# loop) sees it was interrupted; by another signal (a crash), with 128 + its
# number, as a shell reports it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Ctrl+C and Ctrl+\ reach the program as they reach this script: with their
# default actions, unless this script was started with them ignored (nohup,
# a background job of another script), which the program keeps.
defaults=()
for sig in INT QUIT; do
    [ -n "$(trap -p "$sig")" ] || defaults+=("$sig")
done

# Whether the process runs (a zombie has ended).
alive() {
    local line
    { read -r line < "/proc/$1/stat"; } 2>/dev/null || return 1
    line=${line##*) }
    [ "${line:0:1}" != Z ]
}
# The processes under $1, itself first, in `tree`, and those of them in this
# script's process group (the ones the terminal's signals reach) in
# `in_group`; read from /proc (before the build has installed its packages
# there may be no python3).
under() {
    local -A children=() group_of=()
    local stat line pid ppid pgid i=0 mine
    for stat in /proc/[0-9]*/stat; do
        { read -r line < "$stat"; } 2>/dev/null || continue
        pid=${stat#/proc/}
        pid=${pid%/stat}
        read -r _ ppid pgid _ <<< "${line##*) }"
        children[$ppid]+=" $pid"
        group_of[$pid]=$pgid
    done
    mine=${group_of[$$]:-}
    tree=("$1")
    in_group=()
    while [ "$i" -lt "${#tree[@]}" ]; do
        pid=${tree[$i]}
        i=$((i + 1))
        [ "${group_of[$pid]:-}" != "$mine" ] || in_group+=("$pid")
        # shellcheck disable=SC2206 # numbers only
        tree+=(${children[$pid]:-})
    done
}

# Waits until process $1 has ended and sets `status` to its exit status. A
# trapped signal interrupts `wait`; its handler sets `woke`, and the wait
# goes on. A second signal that comes while the first one's handler runs
# (timeout signals this script and then its whole process group) can end the
# next `wait` at once with no handler run, so the process being gone is what
# ends the waiting: then one more `wait` gives its status, which the shell
# keeps.
wait_through_signals() {
    local gone=""
    while :; do
        woke=""
        status=0
        wait "$1" || status=$?
        [ -z "$woke" ] || continue
        [ -z "$gone" ] || break
        kill -0 "$1" 2>/dev/null || gone=1
    done
}

if [ -n "${ND_RUN_BUILD_DIR:-}" ]; then
    build=$(cd "$ND_RUN_BUILD_DIR" && pwd)
else
    build="$root/build"
    mkdir -p "$build"
fi

# Two runs on one build folder would write the same settings and day files
# and each other's logs. The lock is held by this script and its guard (so
# until everything of the run has ended), never by what they start.
lockfile="$build/run.lock"
if ! { exec {lock}>>"$lockfile"; } 2>/dev/null; then
    # Another user's run left it (or the build folder is theirs).
    owner=$(stat -c %U "$lockfile" 2>/dev/null || stat -c %U "$build" 2>/dev/null || echo "?")
    echo "scripts/run.sh: the lock $lockfile belongs to the user $owner, and the user" \
        "$(id -un 2>/dev/null || id -u) may not write it: run the script as $owner, or from a" \
        "clone of your own." >&2
    exit 1
fi
if command -v flock > /dev/null && ! flock -n "$lock"; then
    other=$(cat "$lockfile" 2>/dev/null || true)
    if [[ "$other" =~ ^[0-9]+$ ]] && ! alive "$other"; then
        # That script was killed; its guard holds the lock while it closes
        # the program and stops the rest, which takes a few seconds.
        if ! flock -w 30 "$lock"; then
            echo "scripts/run.sh: the run on $build whose script (process $other) was killed" \
                "is still ending: try again once its program has closed." >&2
            exit 1
        fi
    else
        echo "scripts/run.sh already runs on $build (process ${other:-unknown}): end that run first." >&2
        exit 1
    fi
fi
echo "$$" > "$lockfile"

# Ctrl+C and Ctrl+\ reach what this script starts in the background (the
# build, the program) with their default actions too.
restore=()
if [ ${#defaults[@]} -gt 0 ]; then
    restore=("--default-signal=$(IFS=,; echo "${defaults[*]}")")
fi

if [ -z "${ND_RUN_BUILD_DIR:-}" ]; then
    # The build runs in this script's process group, so the terminal's
    # Ctrl+C and hang-up reach it as they reach this script. SIGTERM or
    # SIGHUP to this script alone (kill PID, timeout) is passed on as the
    # terminal would send it: to each process of the build in this group
    # (ninja ends the compilers it started in groups of their own). The
    # script waits until all of the build has ended, holding the lock, and
    # then ends by the signal.
    ended_by=""
    build_pid=""
    build_tree=()
    end_build() {
        woke=1
        [ -n "$ended_by" ] || ended_by=$1
        [ -n "$build_pid" ] || return 0
        local pid
        under "$build_pid"
        build_tree+=("${tree[@]}")
        if [ "$1" != INT ]; then # the terminal's Ctrl+C has reached the build
            for pid in "${in_group[@]}"; do
                kill -s "$1" "$pid" 2>/dev/null || true
            done
        fi
    }
    trap 'end_build INT' INT
    trap 'end_build TERM' TERM
    trap 'end_build HUP' HUP
    # Only what this script starts: the program (with the files it ships),
    # the link library and the emulator; scripts/test.sh builds the rest.
    # In the background, so that the wait below can be interrupted, with the
    # script's standard input.
    ND_BUILD_TARGETS="nutdesk linkwire ctrl-emulator" env "${restore[@]}" \
        "$root/scripts/setup.sh" "$build" <&0 {lock}>&- &
    build_pid=$!
    # One that came while the build was being started.
    [ -z "$ended_by" ] || end_build "$ended_by"
    wait_through_signals "$build_pid"
    if [ -n "$ended_by" ]; then
        # What got the signal may outlive the build's first process (ninja
        # ends its compilers first); what is still there after 10 s is killed.
        for _ in $(seq 100); do
            left=()
            for pid in "${build_tree[@]}"; do
                ! alive "$pid" || left+=("$pid")
            done
            [ ${#left[@]} -gt 0 ] || break
            sleep 0.1
        done
        for pid in "${left[@]}"; do
            kill -KILL "$pid" 2>/dev/null || true
        done
        trap - INT TERM HUP
        kill -s "$ended_by" $$
    fi
    trap - INT TERM HUP
    [ "$status" -eq 0 ] || exit "$status"
fi
bin="$build/bin"
exe="$bin/nutdesk"
if [ ! -x "$exe" ]; then
    echo "The program was not built ($exe is missing)." >&2
    exit 1
fi

port=${ND_EMULATOR_PORT:-47808}
spindles=${ND_SPINDLES:-1,2,3}
period=${ND_PERIOD_MS:-6000}

# The emulator and the virtual display run in sessions of their own: the
# terminal's Ctrl+C and hang-up reach the program only, and both serve its
# close before they are stopped here, after it. The guard, in a session of
# its own too, learns what is started; it only acts when this script is
# killed before it could stop everything (see scripts/demo/guard.py).
emulator_pid=""
xvfb_pid=""
private=""
exec {guard}> >(exec setsid python3 "$root/scripts/demo/guard.py")
guard_pid=$!
tell() {
    # In a subshell: should the guard be gone, the write fails there.
    (echo "$*" >&"$guard") 2>/dev/null || true
}
stop() {
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    [ -z "$emulator_pid" ] || stop "$emulator_pid"
    [ -z "$xvfb_pid" ] || stop "$xvfb_pid"
    [ -z "$private" ] || rm -rf "$private"
    emulator_pid="" xvfb_pid="" private=""
    if [ -n "$guard_pid" ]; then
        tell done
        exec {guard}>&-
        wait "$guard_pid" 2>/dev/null || true
        # The wait returns at once while this script ends by a signal (Ctrl+C
        # before the program runs): the guard is gone in a moment.
        for _ in $(seq 100); do
            alive "$guard_pid" || break
            sleep 0.1
        done
        guard_pid=""
    fi
}
trap cleanup EXIT

if [ -z "${ND_NO_EMULATOR:-}" ]; then
    log="$build/ctrl-emulator.log"
    setsid "$bin/ctrl-emulator" --udp "$port" --address 127.0.0.2 --press "$spindles" \
        --period "$period" > "$log" 2>&1 {lock}>&- {guard}>&- &
    emulator_pid=$!
    tell "helper $emulator_pid"
    # It says its port once it listens, or ends (a port in use).
    for _ in $(seq 100); do
        grep -q "^UDP port " "$log" && break
        kill -0 "$emulator_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q "^UDP port " "$log"; then
        echo "The emulator did not start; see $log." >&2
        exit 1
    fi
    echo "Emulator on 127.0.0.2:$port, spindles $spindles pressing every $period ms (log: $log)."
fi

# A display that does not answer (an ssh session whose forwarding is gone)
# or refuses this user's key (sudo from a desktop session) would end the
# program at its start: it is used as no display. Ctrl+C during the check
# ends it, and then this script, by SIGINT.
if [ -n "${DISPLAY:-}" ] && [[ "${QT_QPA_PLATFORM:-xcb}" == xcb* ]]; then
    answer=0
    reason=$(exec python3 "$root/scripts/demo/display.py" 2>/dev/null) || answer=$?
    if [ "$answer" -eq 3 ]; then
        echo "The display $DISPLAY refuses the connection ($reason): no key in" \
            "${XAUTHORITY:-~/.Xauthority} lets this user in; running on a virtual display" \
            "instead. To see the window, run the script as the display's user (not through" \
            "sudo), or set XAUTHORITY to that user's key file."
    elif [ "$answer" -ne 0 ]; then
        echo "The display $DISPLAY does not answer (is its X server or ssh forwarding gone?):" \
            "running on a virtual display instead; to see the window, set DISPLAY to a display" \
            "that answers."
    fi
    [ "$answer" -eq 0 ] || unset DISPLAY
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # Xvfb picks a free display number itself and says it once it takes
    # connections; only a client with the key in the private folder may
    # connect.
    private=$(mktemp -d "${TMPDIR:-/tmp}/nutdesk-run.XXXXXX")
    tell "folder $private"
    key=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    : > "$private/auth"
    : > "$private/display"
    xauth -q -f "$private/auth" add :0 . "$key"
    setsid Xvfb -displayfd 3 -auth "$private/auth" -nolisten tcp -screen 0 1280x1024x24 \
        3> "$private/display" > "$build/xvfb.log" 2>&1 {lock}>&- {guard}>&- &
    xvfb_pid=$!
    tell "helper $xvfb_pid"
    number=""
    for _ in $(seq 300); do
        if IFS= read -r number < "$private/display"; then
            break
        fi
        number=""
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$number" ]; then
        echo "The virtual display did not start; see $build/xvfb.log." >&2
        exit 1
    fi
    xauth -q -f "$private/auth" add ":$number" . "$key"
    export DISPLAY=":$number" XAUTHORITY="$private/auth"
    # Without a session bus the toolkit would start one through dbus-launch
    # (dbus-x11), which outlives the program by some seconds; on a virtual
    # display nothing needs one.
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
        export DBUS_SESSION_BUS_ADDRESS=disabled:
    fi
    # Without a login session (root in a container, sudo) there is no
    # runtime folder, which the toolkit would say in a line of its own: the
    # private folder serves (it is the user's alone).
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        export XDG_RUNTIME_DIR="$private"
    fi
fi

# The demo settings set: written on the first run; later the user's settings
# stay and only the keys the demo owns (the emulator's port, the pressing
# spindles' collection) follow the variables above. They are touched only
# now, once the emulator and the display are up.
if [ -z "${ND_NO_EMULATOR:-}" ]; then
    python3 "$root/scripts/demo/settings.py" "$bin" "$port" "$spindles" "$build/demo-spindles"
fi
if [ -n "$xvfb_pid" ]; then
    # Nothing shows on screen, so say how to end it and where its work goes.
    data=$(python3 "$root/scripts/demo/data_folder.py" "$exe")
    echo "No display: running under Xvfb. Stop it with Ctrl+C; collected files go to ${data%/}/."
fi

# The program gets the terminal's Ctrl+C and hang-up, and a shutdown's
# signals, itself (it runs in this script's process group) and ends by its
# close; here Ctrl+C is only noted (a second SIGINT from here would end the
# program at once). SIGTERM and SIGHUP are passed on: sent to this script
# alone they would not reach the program otherwise, and a repeated one is
# absorbed by it. The script waits on until the program has ended.
interrupted=""
woke=""
pending=""
program_pid=""
pass() {
    woke=1
    if [ -z "$program_pid" ]; then
        pending=$1
    else
        kill -s "$1" "$program_pid" 2>/dev/null || true
    fi
}
trap 'woke=1 interrupted=1' INT
trap 'pass TERM' TERM
trap 'pass HUP' HUP
# Started in the background, so that the wait below can be interrupted, with
# the script's standard input and the signal actions above (a background
# command of a script would otherwise ignore SIGINT and SIGQUIT).
env "${restore[@]}" "$exe" "$@" <&0 {lock}>&- {guard}>&- &
program_pid=$!
tell "program $program_pid"
# One that came while the program was being started.
[ -z "$pending" ] || kill -s "$pending" "$program_pid" 2>/dev/null || true
wait_through_signals "$program_pid"
signal=""
if [ "$status" -gt 128 ]; then
    signal=$(kill -l "$status" 2>/dev/null || true)
fi
if [ -n "$interrupted" ] && [ "$status" -eq 0 ]; then
    signal=INT # the program's close ran after Ctrl+C
fi
case "$signal" in
INT | TERM | HUP)
    cleanup
    trap - EXIT INT TERM HUP
    kill -s "$signal" $$
    ;;
esac
exit "$status"
