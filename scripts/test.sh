#!/usr/bin/env bash
# Sets everything up and runs every test: a normal build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Widget tests run offscreen;
# the tests labelled "xvfb" need a real X display and get one from Xvfb.
#   scripts/test.sh            both builds
#   scripts/test.sh --quick    the normal build only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# Many tests spend much of their time waiting on the emulator's answers and
# on timers: with half as many tests again as processors the processors stay
# busy (on two, the suites take a fifth less time).
test_jobs=$((jobs + (jobs + 1) / 2))

run_suite() {
    # One CTest run under Xvfb: offscreen tests ignore the display, the tests
    # labelled "xvfb" draw on it.
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir "$1" --output-on-failure -j "$test_jobs"
}

# Only what the tests run is built (the target nd_tests): no benchmarks.
export ND_BUILD_TARGETS=nd_tests
# The normal build compiles each library and test as one batch of all its
# source files, one compiler run each: the headers are read once per library
# or test, not once per file, and a name that two sources of one library both
# keep file-local fails here, not in a later build that batches them
# differently. The sanitizer build compiles every source file on its own, as
# the run command's build (scripts/run.sh, plain cmake) does: a file that
# uses a header it does not include fails there, where a batch would have
# found the header included by the file before it.
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0)

if ! { "$root/scripts/setup.sh" "$root/build" "${unity[@]}" && run_suite "$root/build"; }; then
    if [ "${1:-}" != "--quick" ]; then
        echo "The normal build or suite failed: the sanitizer suite was skipped." >&2
    fi
    exit 1
fi

if [ "${1:-}" != "--quick" ]; then
    "$root/scripts/setup.sh" "$root/build-asan" -DCMAKE_UNITY_BUILD=OFF -DND_SANITIZE=ON \
        -DND_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    run_suite "$root/build-asan"
fi
