#!/bin/sh
# test.sh -- installs what is missing, builds twinflip twice (plain, and with
# AddressSanitizer and UBSan) and runs every test against both builds.
# Window tests start their own Xvfb; no screen or sound card is needed.
#
# The tests run in two passes, so that the window tests, which watch the game
# at its own pace, never share the cores with tests that keep them busy:
# first the unit and install tests of both builds, then the window tests of
# both builds beside the soak, a whole game in the sanitized build that spends
# most of its minutes waiting for the game.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
sh "$root/scripts/setup.sh" test

jobs="$(nproc)"
started="$(date +%s)"
say() { echo "== $1 ($(($(date +%s) - started)) s)"; }

# build VARIANT BUILD_TYPE SANITIZE BENCH
build() {
    say "$1 build"
    # Warnings are errors here, where the project tests itself.
    cmake -S "$root" -B "$root/build-test-$1" -DCMAKE_BUILD_TYPE="$2" -DTWINFLIP_SANITIZE="$3" \
        -DBUILD_TESTING=ON -DTWINFLIP_BENCH="$4" -DTWINFLIP_WERROR=ON >/dev/null
    cmake --build "$root/build-test-$1" --parallel "$jobs"
}
build plain RelWithDebInfo OFF ON
# Unoptimised: the sanitizers find the same faults, and optimising
# instrumented code would take four times as long to build.
build sanitized Debug ON OFF

status=0
# tests VARIANT LABELS [ctest options...]
tests() {
    variant="$1"
    labels="$2"
    shift 2
    (cd "$root/build-test-$variant" && ctest --output-on-failure --label-regex "$labels" "$@") || status=1
}

# Every test carries one of the labels the passes below run.
for variant in plain sanitized; do
    unlabelled="$(cd "$root/build-test-$variant" && ctest -N --label-exclude 'unit|install|window|soak' | grep 'Test *#' || true)"
    if [ -n "$unlabelled" ]; then
        echo "tests without a label, which no pass runs:"
        echo "$unlabelled"
        status=1
    fi
done

say "unit and install tests"
tests plain 'unit|install' --parallel "$jobs"
tests sanitized 'unit|install' --parallel "$jobs"

say "window tests, beside the soak"
soak_log="$root/build-test-sanitized/soak.log"
(cd "$root/build-test-sanitized" && ctest --output-on-failure --label-regex soak >"$soak_log" 2>&1) &
soak=$!
tests plain window --parallel "$jobs"
tests sanitized window --parallel "$jobs"
say "waiting for the soak"
wait $soak || status=1
cat "$soak_log"

say "done, status $status"
exit $status
