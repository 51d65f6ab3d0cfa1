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
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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

emulator_pid=""
cleanup() {
    if [ -n "$emulator_pid" ]; then
        kill "$emulator_pid" 2>/dev/null || true
        wait "$emulator_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

if [ -z "${ND_NO_EMULATOR:-}" ]; then
    "$bin/ctrl-emulator" --udp "$port" --address 127.0.0.2 --press "$spindles" --period "$period" \
        > "$build/ctrl-emulator.log" 2>&1 &
    emulator_pid=$!
    sleep 0.5
    if ! kill -0 "$emulator_pid" 2>/dev/null; then
        echo "The emulator did not start; see $build/ctrl-emulator.log." >&2
        exit 1
    fi
    echo "Emulator on 127.0.0.2:$port, spindles $spindles pressing every $period ms (log: $build/ctrl-emulator.log)."
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$exe" "$@"
else
    # Nothing shows on screen, so say how to end it and where its work goes.
    data=$(python3 "$root/scripts/demo/data_folder.py" "$exe")
    echo "No display: running under Xvfb. Stop it with Ctrl+C; collected files go to ${data%/}/."
    xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" "$@"
fi
