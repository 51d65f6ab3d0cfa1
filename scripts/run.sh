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
# Without a display the program runs on a virtual display (Xvfb) of its own.
# Ctrl+C ends the program as closing its window does, without questions
# (the program gets the terminal's signal itself); then the emulator and the
# display are stopped. The script ends with the program's exit status; when
# the program was ended by SIGINT, SIGTERM or SIGHUP, the script ends by the
# same signal, so that whatever started it (a shell loop) sees it was
# interrupted; by another signal (a crash), with 128 + its number, as a
# shell reports it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Ctrl+C and Ctrl+\ reach the program as they reach this script: with their
# default actions, unless this script was started with them ignored (nohup,
# a background job of another script), which the program keeps.
defaults=()
for sig in INT QUIT; do
    [ -n "$(trap -p "$sig")" ] || defaults+=("$sig")
done
if [ -n "${ND_RUN_BUILD_DIR:-}" ]; then
    build=$(cd "$ND_RUN_BUILD_DIR" && pwd)
else
    build="$root/build"
    # Only what this script starts: the program (with the files it ships),
    # the link library and the emulator; scripts/test.sh builds the rest.
    ND_BUILD_TARGETS="nutdesk linkwire ctrl-emulator" "$root/scripts/setup.sh" "$build"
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

# The demo settings set: written on the first run; later the user's settings
# stay and only the keys the demo owns (the emulator's port, the pressing
# spindles' collection) follow the variables above.
if [ -z "${ND_NO_EMULATOR:-}" ]; then
    python3 "$root/scripts/demo/settings.py" "$bin" "$port" "$spindles" "$build/demo-spindles"
fi

# The emulator and the virtual display run in sessions of their own: the
# terminal's Ctrl+C and hang-up reach the program only, and both serve its
# close before they are stopped here, after it.
emulator_pid=""
xvfb_pid=""
private=""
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
}
trap cleanup EXIT

if [ -z "${ND_NO_EMULATOR:-}" ]; then
    setsid "$bin/ctrl-emulator" --udp "$port" --address 127.0.0.2 --press "$spindles" \
        --period "$period" > "$build/ctrl-emulator.log" 2>&1 &
    emulator_pid=$!
    sleep 0.5
    if ! kill -0 "$emulator_pid" 2>/dev/null; then
        echo "The emulator did not start; see $build/ctrl-emulator.log." >&2
        exit 1
    fi
    echo "Emulator on 127.0.0.2:$port, spindles $spindles pressing every $period ms (log: $build/ctrl-emulator.log)."
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # Xvfb picks a free display number itself and says it once it takes
    # connections; only a client with the key in the private folder may
    # connect.
    private=$(mktemp -d "${TMPDIR:-/tmp}/nutdesk-run.XXXXXX")
    key=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    : > "$private/auth"
    : > "$private/display"
    xauth -q -f "$private/auth" add :0 . "$key"
    setsid Xvfb -displayfd 3 -auth "$private/auth" -nolisten tcp -screen 0 1280x1024x24 \
        3> "$private/display" > "$build/xvfb.log" 2>&1 &
    xvfb_pid=$!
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
    # Nothing shows on screen, so say how to end it and where its work goes.
    data=$(python3 "$root/scripts/demo/data_folder.py" "$exe")
    echo "No display: running under Xvfb. Stop it with Ctrl+C; collected files go to ${data%/}/."
fi

# The program gets the terminal's Ctrl+C and hang-up, and a shutdown's
# signals, itself (it runs in this script's process group) and ends by its
# close; here they only interrupt the wait, and the script waits on: a
# second signal from here could end the program at once.
signalled=""
trap 'signalled=1' INT TERM HUP
# Started in the background, so that the wait below can be interrupted, with
# the script's standard input and the signal actions above (a background
# command of a script would otherwise ignore SIGINT and SIGQUIT).
restore=()
if [ ${#defaults[@]} -gt 0 ]; then
    restore=("--default-signal=$(IFS=,; echo "${defaults[*]}")")
fi
env "${restore[@]}" "$exe" "$@" <&0 &
program_pid=$!
while :; do
    signalled=""
    status=0
    wait "$program_pid" || status=$?
    [ -n "$signalled" ] || break
done
if [ "$status" -gt 128 ]; then
    signal=$(kill -l "$status" 2>/dev/null || true)
    case "$signal" in
    INT | TERM | HUP)
        cleanup
        trap - EXIT INT TERM HUP
        kill -s "$signal" $$
        ;;
    esac
fi
exit "$status"
