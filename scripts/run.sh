#!/usr/bin/env bash
# Sets everything up, builds, starts the controller emulator on loopback and
# runs the program against it.
#
#   scripts/run.sh                 emulator + program (a demo settings set is
#                                  written beside the program on first run)
#   ND_NO_EMULATOR=1 scripts/run.sh
#                                  the program alone, with whatever settings
#                                  lie beside it (for a real controller)
#
# Environment: ND_EMULATOR_PORT (UDP port on 127.0.0.2, default 47808),
# ND_SPINDLES (pressing spindles, default 1,2,3), ND_PERIOD_MS (one cycle per
# spindle every ND_PERIOD_MS, default 2000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only what this script starts: the program (with the files it ships), the
# link library and the emulator; scripts/test.sh builds the rest.
ND_BUILD_TARGETS="nutdesk linkwire ctrl-emulator" "$root/scripts/setup.sh" "$root/build"
bin="$root/build/bin"
exe="$bin/nutdesk"
if [ ! -x "$exe" ]; then
    echo "The program was not built ($exe is missing)." >&2
    exit 1
fi

port=${ND_EMULATOR_PORT:-47808}
spindles=${ND_SPINDLES:-1,2,3}
period=${ND_PERIOD_MS:-2000}
settings="$bin/nutdesk.gin"

# The demo settings set, written only when the program has no settings file
# yet: a real set is never overwritten.
if [ -z "${ND_NO_EMULATOR:-}" ] && [ ! -e "$settings" ]; then
    echo "Writing a demo settings set beside the program (link to 127.0.0.2:$port)."
    printf '[Communication]\r\nMode=1\r\nLAN_IPAddress=127.0.0.2\r\nLAN_PortNumber=%s\r\nLAN_ReadTimeout=200\r\nRetryCount=2\r\n' \
        "$port" > "$settings"
    mkdir -p "$bin/Data"
    # Numerical results and four-channel waves of the pressing spindles.
    python3 - "$bin/ReceiveSetting.gdt" "$spindles" <<'PY'
import struct, sys
on = {int(s) for s in sys.argv[2].split(",") if s.strip()}
with open(sys.argv[1], "wb") as f:
    for s in range(1, 33):
        f.write(struct.pack("<5i", *((1, 0, 2, 0, 3) if s in on else (0, 0, 0, 0, 0))))
PY
    # The wave window's display settings: every wave slot shown with a line
    # width of 1 on a black chart, zone lines green and cyan, zone table 1 not
    # shown; so the collected waves appear at once.
    [ -e "$bin/WaveSetting.gdt" ] || cp "$root/scripts/demo/WaveSetting.gdt" "$bin/WaveSetting.gdt"
    # The wave monitor opens at start on the first pressing spindle (item n of
    # its spindle box is spindle n).
    first=${spindles%%,*}
    [ -e "$bin/Forms.gin" ] ||
        printf '[StartDisplay]\r\nCollect=1\r\nNumerical=1\r\nWave=1\r\nMultiWave=0\r\n[Wave_Monitor]\r\nSpindleIndex=%s\r\n' \
            "$first" > "$bin/Forms.gin"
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
        > "$root/build/ctrl-emulator.log" 2>&1 &
    emulator_pid=$!
    sleep 0.5
    if ! kill -0 "$emulator_pid" 2>/dev/null; then
        echo "The emulator did not start; see build/ctrl-emulator.log." >&2
        exit 1
    fi
    echo "Emulator on 127.0.0.2:$port, spindles $spindles pressing every $period ms (log: build/ctrl-emulator.log)."
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$exe" "$@"
else
    echo "No display: running under Xvfb."
    xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" "$@"
fi
