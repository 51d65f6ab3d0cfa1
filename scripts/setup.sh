#!/usr/bin/env bash
# Installs what the build needs (Debian packages only), then configures and
# builds into the given folder.
#   scripts/setup.sh [build-dir] [extra cmake arguments...]
#   scripts/setup.sh --install PACKAGE...   only those packages, no build
#   scripts/setup.sh --ask                  only what installing the missing
#                                           packages needs of the person at
#                                           the terminal (sudo's password)
# After --ask, ND_SETUP_ASKED=1 has the install that follows ask nothing
# (scripts/run.sh runs it away from the terminal).
# ND_BUILD_TARGETS="a b" builds only those targets (default: everything).
# Installing packages needs root or sudo; without either, the script names
# the missing packages (scripts/packages.txt lists them all) and stops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# SIGINT ends this script by SIGINT once the command it waits for has
# ended, also when that command took the signal and ended with a status of
# its own (as apt-get does), which would otherwise be taken for a failure.
trap 'trap - INT; kill -s INT $$' INT
if [ "${1:-}" = --install ]; then
    shift
    wanted=("$@")
elif [ "${1:-}" = --ask ]; then
    asking=1
    mapfile -t wanted < "$root/scripts/packages.txt"
else
    build=${1:-$root/build}
    shift || true
    mapfile -t wanted < "$root/scripts/packages.txt"
fi

# Runs "$@" without the descriptors that scripts/run.sh holds its claim on
# the build folder with (ND_RUN_CLAIM): services that an install starts may
# outlive the run.
unclaimed() (
    for fd in ${ND_RUN_CLAIM:-}; do
        if [[ "$fd" =~ ^[0-9]+$ ]]; then
            eval "exec $fd>&-"
        fi
    done
    exec "$@"
)

missing=()
for pkg in "${wanted[@]}"; do
    [ -z "$pkg" ] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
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
        elif [ -n "${ND_SETUP_ASKED:-}" ]; then
            # Asked before: sudo may not ask again.
            sudo -n true 2>/dev/null || ask_administrator
        else
            if ! sudo -n true 2>/dev/null && ! [ -t 0 ]; then
                ask_administrator # a password is needed and nobody can type it
            fi
            echo "Installing: ${missing[*]}"
            # sudo asks for the password here, once; an account that may not
            # use sudo (or a wrong password) gets the same advice as no sudo
            # at all. It ends as this script ends, else it would take the next
            # line typed as a password try: the system sends the relay SIGTERM
            # then, which it passes on (sudo itself, started as root, keeps no
            # such signal).
            if ! setpriv --pdeathsig TERM timeout --foreground 0 sudo -v; then
                ask_administrator
            fi
        fi
        sudo_cmd=(sudo)
    fi
    [ -z "${asking:-}" ] || exit 0
    [ ${#sudo_cmd[@]} -gt 0 ] || echo "Installing: ${missing[*]}"
    if ! { unclaimed "${sudo_cmd[@]}" apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive unclaimed "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"; }; then
        [ ${#sudo_cmd[@]} -gt 0 ] && ask_administrator
        echo "apt-get could not install: ${missing[*]}" >&2
        exit 1
    fi
fi

[ -n "${build:-}" ] || exit 0

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
targets=()
for t in ${ND_BUILD_TARGETS:-}; do
    targets+=(--target "$t")
done
cmake --build "$build" "${targets[@]}"
