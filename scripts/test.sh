#!/bin/sh
# SPDX-License-Identifier: MIT
# test.sh -- installs what is missing, checks that every source file follows
# .clang-format, builds twinflip twice (plain, and with AddressSanitizer and
# UBSan) and runs every test against both builds.
# Window tests start their own Xvfb; no screen or sound card is needed.
#
# The soak, a whole game through the real window in the sanitized build,
# takes minutes at the game's own pace but mostly waits for it; it starts as
# soon as its build is ready and everything else runs beside it. The builds
# and the tests that keep the cores busy (unit and install) run at the lowest
# priority, so they never slow a game that a window test is watching: both
# builds' window tests run beside them, one pass after the other.
# The page is built with emscripten beside the soak too, and the browser
# tests drive it in headless Chromium as soon as it is built.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
sh "$root/scripts/setup.sh" test

jobs="$(nproc)"
started="$(date +%s)"
say() { echo "== $1 ($(($(date +%s) - started)) s)"; }
status=0

# build VARIANT BUILD_TYPE SANITIZE BENCH OPTIMISATION
build() {
    say "$1 build"
    # Warnings are errors here, where the project tests itself. The debugging
    # information is line tables only: all a backtrace or a sanitizer's
    # report needs, and a fifth quicker to build than the whole of it.
    build_type_flags="CMAKE_CXX_FLAGS_$(echo "$2" | tr '[:lower:]' '[:upper:]')"
    cmake -S "$root" -B "$root/build-test-$1" -DCMAKE_BUILD_TYPE="$2" -DTWINFLIP_SANITIZE="$3" \
        -DBUILD_TESTING=ON -DTWINFLIP_BENCH="$4" -DTWINFLIP_WERROR=ON "-D$build_type_flags=$5 -g1" >/dev/null
    nice -n 19 cmake --build "$root/build-test-$1" --parallel "$jobs"
    # Every test carries one of the labels the passes below run.
    unlabelled="$(cd "$root/build-test-$1" && ctest -N --label-exclude '^(unit|install|window|soak|web|server)$' | grep 'Test *#' || true)"
    if [ -n "$unlabelled" ]; then
        echo "tests without a label, which no pass runs:"
        echo "$unlabelled"
        status=1
    fi
}

# run_tests VARIANT LABEL [command to run ctest under...]: its status
run_tests() {
    variant="$1"
    label="$2"
    shift 2
    (cd "$root/build-test-$variant" && "$@" ctest --output-on-failure --parallel "$jobs" --label-regex "^($label)\$")
}
# tests VARIANT LABEL [...]: a failure marks the whole run failed
tests() { run_tests "$@" || status=1; }

# Every source file as clang-format (Debian's) lays it out, after .clang-format.
say "formatting"
unformatted="$(cd "$root" && git ls-files '*.cpp' '*.h' | while read -r file; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || echo "  $file"
done)"
if [ -n "$unformatted" ]; then
    echo "files that do not follow .clang-format (clang-format -i FILE lays them out):"
    echo "$unformatted"
    status=1
fi

# Unoptimised: the sanitizers find the same faults, and optimising
# instrumented code would take four times as long to build. The test programs
# that only watch the game are built plainly and optimised all the same.
build sanitized Debug ON OFF -O0
say "soak started"
soak_log="$root/build-test-sanitized/soak.log"
run_tests sanitized soak >"$soak_log" 2>&1 &
soak=$!

build plain RelWithDebInfo OFF ON "-O2 -DNDEBUG"

# The page, built at the lowest priority like the game's builds once the
# plain build no longer needs the processor, then its browser tests, which
# read the replays the page writes with the sanitized build's verifier and
# game. They wait on the page's frames for most of their time, so they run
# beside the rest at a middling priority: below the window tests' games,
# above the builds. A page that fails to build fails the run instead of
# skipping its tests.
say "the page's build and browser tests started"
web_log="$root/build-test-sanitized/web.log"
(TWINFLIP_WEB_TOOLS="$root/build-test-plain" nice -n 19 sh "$root/scripts/web.sh" --build-only &&
    export TWINFLIP_WEB_REQUIRED=1 &&
    run_tests sanitized web nice -n 10) >"$web_log" 2>&1 &
web=$!

# The games played in bursts spend minutes in verdicts up to the first level
# of four moves: they start at once, beside everything else.
say "the games played in bursts started"
bursts_log="$root/build-test-plain/bursts.log"
(cd "$root/build-test-plain" && ctest --output-on-failure --parallel "$jobs" --label-regex '^window$' \
    --tests-regex 'Bursts\.') >"$bursts_log" 2>&1 &
bursts=$!
# The window tests mostly wait for the game's frames, so they run beside the
# unit and install tests, which take what processor is left: the plain
# build's, then at once the sanitized build's, one window pass at a time.
say "unit and install tests, and the window tests beside them"
window_log="$root/build-test-plain/window.log"
sanitized_window_log="$root/build-test-sanitized/window.log"
(
    passed=true
    (cd "$root/build-test-plain" && ctest --output-on-failure --parallel "$jobs" --label-regex '^window$' \
        --exclude-regex 'Bursts\.') >"$window_log" 2>&1 || passed=false
    run_tests sanitized window >"$sanitized_window_log" 2>&1 || passed=false
    "$passed"
) &
windows=$!
# The server's tests (its store on SQLite and on a PostgreSQL cluster they
# start, the running server over loopback) with them, in the plain build.
tests plain 'unit|install|server' nice -n 19
# What the install tests check (the files laid out, the package, the
# installed game starting) is the same in either build; the plain build's
# are what a player installs.
tests sanitized unit nice -n 19
say "waiting for the window tests"
wait $windows || status=1
cat "$window_log" "$sanitized_window_log"

say "waiting for the games played in bursts"
wait $bursts || status=1
cat "$bursts_log"

say "waiting for the page's browser tests"
wait $web || status=1
cat "$web_log"

say "waiting for the soak"
wait $soak || status=1
cat "$soak_log"
say "done, status $status"
exit $status
