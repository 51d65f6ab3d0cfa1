#!/usr/bin/env bash
# Sets everything up, builds, and runs the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
exe="$root/build/bin/nutdesk"
if [ ! -x "$exe" ]; then
    echo "Built everything. The program's main window is not part of the build yet, so there is nothing to start."
    exit 0
fi
exec "$exe" "$@"
