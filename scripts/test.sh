#!/usr/bin/env bash
# Sets everything up and runs every test: a normal build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Widget tests run offscreen;
# the tests labelled "xvfb" need a real X display and get one from Xvfb.
#   scripts/test.sh            both builds
#   scripts/test.sh --quick    the normal build only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# Most tests spend most of their time waiting on the emulator's answers,
# on timers and on the processes they start, and the sanitizer build compiles
# beside the normal suite at a lower priority: with more than twice as many
# tests as processors the processors stay busy.
test_jobs=$((2 * jobs + 1))

# Each stage (a build, a suite) runs in a session of its own, and every
# process it starts carries the stage's mark in its environment (a variable
# named after this script's process and the stage, scripts/marked.sh): what
# the stage starts stays marked in whichever session or process group it
# moves to, as ninja's compilers and what the tests start in sessions of
# their own do, and when its parent has gone. Whatever ends this script (its
# end, a failure, Ctrl+C, Ctrl+\, a hang-up, kill, timeout, or kill -9) ends
# every process of every stage it started: the process that waits for the
# stage in its session gets SIGTERM as the script ends (the parent-death
# signal), and then ends what carries the stage's mark (what waits for a
# suite, that of the sanitizer build too, `also`, which may have ended before
# the suite), at once also while the script waits for the stage. Should that
# process be killed, the script ends them; should the script end before that
# process has its parent-death signal, that process ends at once. A stage
# gets SIGINT and SIGQUIT back, which bash ignores in what it starts in the
# background. Its temporary folder (TMPDIR, the mark's value) is its own,
# holds its status once it has ended (in a file made before the folder was
# opened to every user), and goes with everything in it once nothing of it
# is left. (A command, not a function: started in the background, its
# number is that of the session it makes.)
marked="$root/scripts/marked.sh"
own_session=(setsid setpriv --pdeathsig TERM bash -c '
    marked=$1 mark=$2 also=$3 folder=${2#*=}
    shift 3
    trap "trap - TERM; \"\$marked\" end \"\$mark\" \"\$folder\"
        [ -z \"\$also\" ] || \"\$marked\" end \"\$also\" \"\${also#*=}\"; exit 143" TERM
    [ "$PPID" = '$$' ] || exec rm -rf -- "$folder"
    env --default-signal=INT,QUIT "$mark" TMPDIR="$folder" "$@" &
    wait $!
    echo $? > "$folder/nd-stage-status"' stage "$marked")
# A new stage's mark, in the variable $1: its value is the stage's temporary
# folder, open to every user as /tmp is (tests run commands as other users).
new_mark() {
    local folder
    folder=$(mktemp -d "${TMPDIR:-/tmp}/nd-test-stage.XXXXXX") &&
        install -m 600 /dev/null "$folder/nd-stage-status" && chmod 1777 "$folder" || exit 1
    printf -v "$1" %s "ND_TEST_STAGE_$$_${folder##*.}=$folder"
}
stage_mark= asan_mark=
# bash keeps SIGQUIT ignored for itself: Ctrl+\ ends the script with the
# status a shell gives a command that signal ended.
trap 'exit 131' QUIT
# Ctrl+Z stops every process of the stages with the script, which the
# terminal's signal does not reach in their sessions and process groups, and
# fg (SIGCONT) goes on with those it stopped that still carry their stage's
# mark. What waits for a stage in its session runs on, so that it can end the
# stage should the script be killed while it is stopped. Until fg, another
# press of the key is this same stop; from fg on, it stops them all again.
# scripts/marked.sh, which the script waits for, ignores it: it must not stop.
stop_with_stages() {
    trap '' TSTP
    local -A stopped=()
    local mark
    for mark in "$stage_mark" "$asan_mark"; do
        [ -z "$mark" ] || stopped[$mark]=$("$marked" stop "$mark")
    done
    kill -STOP $$
    trap stop_with_stages TSTP
    for mark in "${!stopped[@]}"; do
        env --ignore-signal=TSTP "$marked" cont "$mark" ${stopped[$mark]}
    done
}
trap stop_with_stages TSTP
# Waits for process $1 and answers its status; a signal the script traps
# interrupts `wait`, which then waits on (`wait -p` names the process that
# ended, and none when a signal interrupted it or $1 is no child any more).
wait_for() {
    local status ended
    while :; do
        status=0
        wait -p ended "$1" 2> /dev/null || status=$?
        [ -z "${ended:-}" ] && [ "$status" -gt 128 ] || return "$status"
    done
}
# Ends what is left of the stage with mark $1 (its process that waited for
# the rest may have been killed outright) and removes its temporary folder;
# again should what ends it be killed. In the background, where the
# terminal's stop key stops it with the script and fg goes on with it: what
# ends the script meanwhile (Ctrl+C, a hang-up, timeout's SIGTERM to the
# script's group) leaves it to end the stage.
end_stage() {
    local status=129
    while [ "$status" -gt 128 ]; do
        status=0
        env --ignore-signal=HUP,TERM "$marked" end "$1" "${1#*=}" &
        wait_for $! || status=$?
    done
}
# Waits for the stage with mark $2, whose process $1 waits for the rest, ends
# it and answers the status that process left in its folder (bash keeps a
# reaped child's status only until a child it forks gets the same number),
# or 1 where it left none, killed outright.
finish_stage() {
    local status
    wait_for "$1" || :
    read -r status 2> /dev/null < "${2#*=}/nd-stage-status" || status=1
    end_stage "$2"
    return "$status"
}
# Runs "$@" as a stage and answers its status.
run_stage() {
    new_mark stage_mark
    "${own_session[@]}" "$stage_mark" "$asan_mark" "$@" < /dev/null &
    finish_stage $! "$stage_mark"
}

run_suite() {
    # One CTest run under Xvfb: offscreen tests ignore the display, the tests
    # labelled "xvfb" draw on it.
    run_stage xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir "$1" --output-on-failure -j "$test_jobs"
}

# Only what the tests run is built (the target nd_tests): no benchmarks.
export ND_BUILD_TARGETS=nd_tests
# Each build compiles each library and test as one batch of all its source
# files, one compiler run each (ND_UNITY, cmake/NdTargets.cmake): the headers
# are read once per library or test, not once per file, and a name that two
# sources of one library both keep file-local fails here, not in a later build
# that batches them differently. A file in a batch sees the headers that the
# files before it included, so a file that uses a header it does not include
# would compile here and fail in a build that compiles each file on its own,
# as the run command's build (scripts/run.sh, plain cmake) does. The normal
# build batches the files in their order, the sanitizer build in the opposite
# one, so the first and the last file of each batch are compiled as if alone;
# the sanitizer build checks every other file on its own (ND_ALONE_CHECK),
# without generating its code. The exception: a header that the target's
# precompiled headers already hold (the standard library's <cmath> or
# <vector> in the core and window libraries, the toolkit's <QPainter> in the
# widget layer, its <QImage> in the widget tests) reaches every file of the
# target in every build of the tree, so a file that uses it without including
# it fails neither build, as it compiled in the per-file build before.
normal_args=(-DCMAKE_UNITY_BUILD=OFF -DND_UNITY=ON -DND_UNITY_REVERSED=OFF -DND_ALONE_CHECK=OFF)
asan_args=(-DCMAKE_UNITY_BUILD=OFF -DND_UNITY=ON -DND_UNITY_REVERSED=ON -DND_ALONE_CHECK=ON
    -DND_SANITIZE=ON -DND_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)

# Whoever must answer sudo's question for the packages answers it here, at
# the terminal; the builds that follow ask nothing (ND_SETUP_ASKED, theirs
# alone: the tests run setup.sh as a user would). In the background with the
# terminal as its input and Ctrl+C and Ctrl+\ back, as the script waits for
# a stage: Ctrl+Z stops it with the script, and fg goes on with both; it ends
# as the script ends (else it would take the next line typed as its answer).
setpriv --pdeathsig TERM env --default-signal=INT,QUIT "$root/scripts/setup.sh" --ask <&0 &
wait_for $! || exit
setup=(env ND_SETUP_ASKED=1 "$root/scripts/setup.sh")
if ! run_stage "${setup[@]}" "$root/build" "${normal_args[@]}"; then
    [ "${1:-}" = "--quick" ] || echo "The normal build failed: the sanitizer suite was skipped." >&2
    exit 1
fi
if [ "${1:-}" = "--quick" ]; then
    run_suite "$root/build"
    exit
fi

# The sanitizer build compiles while the normal suite runs, at a lower
# priority (its session's too, where the system shares the processors among
# sessions first, autogroups, else a line says so): the suite's tests wait
# much of their time on timers and the emulator's answers, and the compilers
# take the processors meanwhile. Its output, in a file, follows the suite's.
mkdir -p "$root/build-asan"
asan_log="$root/build-asan/build-output.txt"
new_mark asan_mark
"${own_session[@]}" "$asan_mark" "" sh -c '[ ! -e /proc/self/autogroup ] ||
    echo 10 2> /dev/null > /proc/self/autogroup ||
    echo "The sanitizer build competes with the normal suite at full share." >&3
    exec nice -n 10 "$@" 3>&-' nice "${setup[@]}" "$root/build-asan" "${asan_args[@]}" \
    3>&2 > "$asan_log" 2>&1 < /dev/null &
asan_build=$!

if ! run_suite "$root/build"; then
    echo "The normal suite failed: the sanitizer suite was skipped." >&2
    end_stage "$asan_mark"
    exit 1
fi
echo "The sanitizer build (in build-asan/, beside the normal suite):"
asan_status=0
finish_stage "$asan_build" "$asan_mark" || asan_status=$?
cat "$asan_log"
[ "$asan_status" -eq 0 ] || { echo "The sanitizer build failed." >&2; exit 1; }
run_suite "$root/build-asan"
