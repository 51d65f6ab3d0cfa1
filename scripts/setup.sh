#!/usr/bin/env bash
# Installs what the build needs (Debian packages only), then configures and
# builds into the given folder.
#   scripts/setup.sh [build-dir] [extra cmake arguments...]
# ND_BUILD_TARGETS="a b" builds only those targets (default: everything).
# Installing packages needs root or sudo; without either, the script names
# the missing packages (scripts/packages.txt lists them all) and stops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

missing=()
while read -r pkg; do
    [ -z "$pkg" ] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < "$root/scripts/packages.txt"
ask_administrator() {
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root or sudo. Ask an administrator to run:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    echo "(scripts/packages.txt lists every package the build needs.)" >&2
    exit 1
}
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            ask_administrator
        elif ! sudo -n true 2>/dev/null && ! [ -t 0 ]; then
            ask_administrator # a password is needed and nobody can type it
        fi
        echo "Installing: ${missing[*]}"
        # sudo asks for the password here, once; an account that may not use
        # sudo (or a wrong password) gets the same advice as no sudo at all.
        if ! sudo -v; then
            ask_administrator
        fi
        sudo_cmd=(sudo)
    else
        echo "Installing: ${missing[*]}"
    fi
    if ! { "${sudo_cmd[@]}" apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"; }; then
        [ ${#sudo_cmd[@]} -gt 0 ] && ask_administrator
        echo "apt-get could not install: ${missing[*]}" >&2
        exit 1
    fi
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
targets=()
for t in ${ND_BUILD_TARGETS:-}; do
    targets+=(--target "$t")
done
cmake --build "$build" "${targets[@]}"
