#!/bin/sh
# test.sh -- installs what is missing, builds twinflip twice (plain, and with
# AddressSanitizer and UBSan) and runs every test against both builds.
# Window tests start their own Xvfb; no screen or sound card is needed.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
sh "$root/scripts/setup.sh" test

jobs="$(nproc)"
status=0
for variant in plain sanitized; do
    build="$root/build-test-$variant"
    sanitize=OFF
    [ "$variant" = sanitized ] && sanitize=ON
    echo "== $variant build"
    # Warnings are errors here, where the project tests itself.
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINFLIP_SANITIZE=$sanitize \
        -DBUILD_TESTING=ON -DTWINFLIP_BENCH=ON -DTWINFLIP_WERROR=ON >/dev/null
    cmake --build "$build" --parallel "$jobs"
    echo "== $variant tests"
    (cd "$build" && ctest --output-on-failure --parallel "$jobs") || status=1
done
exit $status
