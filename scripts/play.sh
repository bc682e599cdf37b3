#!/bin/sh
# SPDX-License-Identifier: MIT
# play.sh -- installs what is missing, builds twinflip and twinflip-code, and
# starts the game, passing it whatever arguments it is given:
#
#   scripts/play.sh                       the game, in a window of 640 by 480
#   scripts/play.sh --scale auto          in a window as large as the desktop fits
#   scripts/play.sh --help                the game's options
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
sh "$root/scripts/setup.sh" play

cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" --parallel "$(nproc)"

# The game finds its sound files beside itself in the build tree.
exec "$root/build/bin/twinflip" "$@"
