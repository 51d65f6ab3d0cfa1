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

run_suite() {
    # One CTest run under Xvfb: offscreen tests ignore the display, the tests
    # labelled "xvfb" draw on it.
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir "$1" --output-on-failure -j "$test_jobs"
}

# Only what the tests run is built (the target nd_tests): no benchmarks.
export ND_BUILD_TARGETS=nd_tests
# The normal build compiles each library and test as one batch of all its
# source files, one compiler run each (ND_UNITY, cmake/NdTargets.cmake): the
# headers are read once per library or test, not once per file, and a name
# that two sources of one library both keep file-local fails here, not in a
# later build that batches them differently. The sanitizer build compiles
# every source file on its own, as the run command's build (scripts/run.sh,
# plain cmake) does: a file that uses a header it does not include fails
# there, where a batch would have found the header included by the file
# before it.
asan_args=(-DCMAKE_UNITY_BUILD=OFF -DND_UNITY=OFF -DND_SANITIZE=ON -DND_BUILD_BENCH=OFF
    -DCMAKE_BUILD_TYPE=Debug)

if ! "$root/scripts/setup.sh" "$root/build" -DCMAKE_UNITY_BUILD=OFF -DND_UNITY=ON; then
    [ "${1:-}" = "--quick" ] || echo "The normal build failed: the sanitizer suite was skipped." >&2
    exit 1
fi
if [ "${1:-}" = "--quick" ]; then
    run_suite "$root/build"
    exit
fi

# The sanitizer build compiles while the normal suite runs, at a lower
# priority: the suite's tests wait much of their time on timers and the
# emulator's answers, and the compilers take the processors meanwhile. It runs
# in a session of its own, so that it can be ended as a whole, with its output
# in a file that follows the suite's. Whatever ends this script (its end, a
# failure, Ctrl+C, Ctrl+\, a hang-up, kill, or kill -9 through the parent-death
# signal) ends that build too.
mkdir -p "$root/build-asan"
asan_log="$root/build-asan/build-output.txt"
setsid setpriv --pdeathsig TERM bash -c '
    trap "trap - TERM; kill -TERM 0; exit 143" TERM
    nice -n 10 "$@" &
    wait $!' build "$root/scripts/setup.sh" "$root/build-asan" "${asan_args[@]}" \
    > "$asan_log" 2>&1 < /dev/null &
asan_build=$!
end_asan_build() {
    # Only while it is ours: once waited for, its number may be another's.
    [ -z "$asan_build" ] || kill -TERM -- "-$asan_build" 2>/dev/null || true
}
trap end_asan_build EXIT
for sig in INT QUIT TERM HUP; do
    trap "end_asan_build; trap - $sig; kill -s $sig \$\$" "$sig"
done

if ! run_suite "$root/build"; then
    echo "The normal suite failed: the sanitizer suite was skipped." >&2
    exit 1
fi
echo "The sanitizer build (in build-asan/, beside the normal suite):"
asan_status=0
wait "$asan_build" || asan_status=$?
asan_build=
cat "$asan_log"
if [ "$asan_status" -ne 0 ]; then
    echo "The sanitizer build failed." >&2
    exit 1
fi
run_suite "$root/build-asan"
