#!/bin/sh
# SPDX-License-Identifier: MIT
# play.sh -- installs what is missing, builds twinflip and twinflip-code, and
# starts the game, passing it whatever arguments it is given:
#
#   scripts/play.sh                       the game, in a window as large as the desktop fits
#   scripts/play.sh --scale 1             in a window of 640 by 480
#   scripts/play.sh --scores              the best games kept, as `twinflip --scores`
#   scripts/play.sh --help                the game's options
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
sh "$root/scripts/setup.sh" play

cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" --parallel "$(nproc)"

# A game opens as large as the desktop fits, as the desktop menu starts it,
# unless the player names a scale; the options that only answer and leave
# (--scores, --help, --version) go alone, as the game asks.
scale_auto=yes
for argument in "$@"; do
    case "$argument" in
        --scale | --scale=* | --scores | --help | -h | --version | -V) scale_auto=no ;;
    esac
done

# The game finds its sound files beside itself in the build tree.
if [ "$scale_auto" = yes ]; then
    exec "$root/build/bin/twinflip" --scale auto "$@"
fi
exec "$root/build/bin/twinflip" "$@"
