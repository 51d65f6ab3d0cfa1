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
# first runs, and waits while one ends, saying so (below). Without a display,
# or when the display in DISPLAY does not answer or refuses this user's key,
# the program runs on a virtual display (Xvfb) of its own, without a desktop
# bus. The demo settings are written only once the emulator and the display
# are up.
#
# This script takes the lock on the build folder and becomes
# scripts/demo/runner.py, which does the rest and says how it passes
# signals on. In short: Ctrl+C and Ctrl+\, and SIGTERM or SIGHUP to this
# script alone (kill PID, timeout, a service manager), end the run at every
# stage. While it installs packages or builds, every process of the build
# gets the signal and the run ends once none is left; Ctrl+Z stops the
# build with the run and fg continues it. Once the program runs, it ends by
# its close, as closing its window does (without questions), and then the
# emulator and the display are stopped. Should this script, any other
# process of the run's own or their whole process group be killed outright
# (SIGKILL, timeout -s KILL, pkill), what is left of the run ends as on
# SIGTERM, holding the lock until nothing of it is left.
#
# The script ends with the program's exit status; after Ctrl+C or Ctrl+\,
# and when the program was ended by SIGINT, SIGQUIT, SIGTERM or SIGHUP, the
# script ends by that signal once everything is closed, so that whatever
# started it (a shell loop) sees it was interrupted; when the program was
# ended by another signal (a crash, the out-of-memory killer), one line says
# so and the status is 128 + its number, as a shell reports it. A signal
# before the program runs ends the script by that signal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# The name of the user with number $1, or the number when it has none.
user_name() {
    getent passwd "$1" 2>/dev/null | cut -d: -f1 | grep . || echo "$1"
}

if [ -n "${ND_RUN_BUILD_DIR:-}" ]; then
    build=$(cd "$ND_RUN_BUILD_DIR" && pwd)
else
    build="$root/build"
fi
me=$(user_name "$(id -u)")
# A build folder this user may not write in (another user's run made it).
if ! { [ -d "$build" ] || mkdir -p "$build"; } 2>/dev/null ||
    { [ ! -e "$build/run.lock" ] && [ ! -w "$build" ]; }; then
    folder=$build
    until [ -e "$folder" ]; do folder=$(dirname "$folder"); done
    owner=$(user_name "$(stat -c %u "$folder")")
    echo "scripts/run.sh: the folder $folder belongs to the user $owner, and the user $me" \
        "may not write in it: run the script as $owner, or from a clone of your own." >&2
    exit 1
fi

# Two runs on one build folder would build into it at once and write the
# same settings and day files and each other's logs. The lock is held by
# this script, by the processes of the run it becomes
# (scripts/demo/runner.py) and by everything they start, until the last of
# them has ended: the system keeps it whichever of them is killed. Only the
# program holds none of it, nor anything it starts (a session bus): a
# process of the run that the system ends with the program holds it for it.
lockfile="$build/run.lock"
# How long a run waits for one that is still ending: the program's close,
# and the build's end, take some seconds, more on a busy machine.
ending_wait=120
# Whether process $1 holds the lock: whether one of its descriptors of the
# lock file has the lock on (a run waiting for it has none). One whose
# descriptors this user may not see is taken to hold it.
holds_lock() {
    local fd
    [ -r "/proc/$1/fd" ] || { [ -e "/proc/$1" ] && return 0; } || return 1
    for fd in /proc/"$1"/fd/*; do
        if [ "$fd" -ef "$lockfile" ] && grep -qs '^lock:' "/proc/$1/fdinfo/${fd##*/}"; then
            return 0
        fi
    done 2>/dev/null
    return 1
}
# The processes this user may see that hold the lock, as "NAME (process
# N)", at most six of them, joined by commas. The one that holds it for the
# program (a sleep, the program's child) is named as the program.
lock_holders() {
    local dir pid name parent
    local -a found=()
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" != "$$" ] && [ -r "$dir/fd" ] && holds_lock "$pid" || continue
        name=$(cat "$dir/comm" 2>/dev/null) || continue
        if [ "$name" = sleep ]; then
            parent=$(sed 's/.*) . \([0-9]*\) .*/\1/' "$dir/stat" 2>/dev/null)
            if [ "$(cat "/proc/$parent/comm" 2>/dev/null)" = nutdesk ]; then
                name=nutdesk pid=$parent
            fi
        fi
        found+=("$name (process $pid)")
    done
    if [ ${#found[@]} -gt 6 ]; then
        found=("${found[@]:0:6}" "$((${#found[@]} - 6)) more")
    fi
    local IFS=,
    echo "${found[*]}" | sed 's/,/, /g'
}
if ! { exec {lock}>>"$lockfile"; } 2>/dev/null; then
    owner=$(user_name "$(stat -c %u "$lockfile")")
    echo "scripts/run.sh: the lock $lockfile belongs to the user $owner, and the user $me" \
        "may not write it: run the script as $owner, or from a clone of your own." >&2
    exit 1
fi
if command -v flock > /dev/null && ! flock -n "$lock"; then
    other=$(cat "$lockfile" 2>/dev/null || true)
    if [[ "$other" =~ ^[0-9]+$ ]] && ! holds_lock "$other"; then
        # That script has ended, or its run's keeper has (it was killed,
        # or the run is ending; its number may have been given to another
        # process since): what is left of the run holds the lock while it
        # ends the build or closes the program and stops the rest.
        left=$(lock_holders)
        echo "scripts/run.sh: the run on $build that process $other started is still ending${left:+ (}${left}${left:+ left)}:" \
            "this run waits for it, up to $ending_wait seconds." >&2
        if ! flock -w "$ending_wait" "$lock"; then
            left=$(lock_holders)
            echo "scripts/run.sh: the run on $build that process $other started has not ended" \
                "within $ending_wait seconds${left:+ (}${left}${left:+ left)}: end that first." >&2
            exit 1
        fi
    else
        echo "scripts/run.sh already runs on $build (process ${other:-unknown}): end that run first." >&2
        exit 1
    fi
fi
echo "$$" > "$lockfile"
export ND_RUN_LOCK_FD=$lock

export ND_RUN_ROOT="$root" ND_RUN_BUILD="$build" ND_RUN_SETUP=0
if [ -z "${ND_RUN_BUILD_DIR:-}" ]; then
    # Only what this script starts: the program (with the files it ships),
    # the link library and the emulator; scripts/test.sh builds the rest.
    export ND_RUN_SETUP=1 ND_BUILD_TARGETS="nutdesk linkwire ctrl-emulator"
    if ! command -v python3 > /dev/null; then
        # The run needs python3, which a minimal system may not have yet:
        # it is installed first, on its own (signals then act as on any
        # command the shell waits for).
        # (The install gets no descriptor of the lock: services it starts
        # may outlive it.)
        "$root/scripts/setup.sh" --install python3 {lock}>&-
    fi
fi
if ! command -v python3 > /dev/null; then
    echo "scripts/run.sh needs python3: install it (apt-get install python3)." >&2
    exit 1
fi
exec python3 "$root/scripts/demo/runner.py" "$@"
