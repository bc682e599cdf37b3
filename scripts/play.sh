#!/bin/sh
# play.sh -- installs what is missing, builds twinflip and starts it.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/setup.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --parallel "$(nproc)" --target twinflip sounds

# The game reads its sound files from the folder it starts in.
cd "$root/build/sounds"
exec "$root/build/twinflip"
