#!/bin/sh
# SPDX-License-Identifier: MIT
# screenshot.sh -- makes doc/screenshot.png, the README's picture, from the
# game's real window: level 45, on the largest board, shown from a replay
# kept in the tests (a whole game solved), on an X server of its own.
#
#   scripts/screenshot.sh [BUILD_DIR]   (default: build in the clone)
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
TWINFLIP_EXTRA_PACKAGES=xvfb sh "$root/scripts/setup.sh" play
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target twinflip sounds window_shot >/dev/null

work="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

# The kept game up to the last move of level 44 (the title's click and the
# 63 moves of levels 0 to 44), then the pointer over a block of level 45,
# and the quit long after.
awk '/ click$/ { clicks++ } { print; look = $1 } clicks == 64 { exit }' \
    "$root/tests/replays/solved.replay" >"$work/level45.replay"
last="$(tail -n 1 "$work/level45.replay" | cut -d' ' -f1)"
printf '%s at 122 90\n%s quit\n' "$((last + 3))" "$((last + 5000))" >>"$work/level45.replay"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
# Silence for the game, wherever the machine's sound goes.
HOME="$work"
export HOME
printf 'pcm.!default {\n    type null\n}\n' >"$HOME/.asoundrc"

# Levels 0 to 44 write a digit each, level 45 the 46th; then a moment for
# the meter to run down a little, at eight times the game's pace.
"$build/tools/window_shot" "$root/doc/screenshot.png" 46 0.4 \
    "$build/bin/twinflip" --replay "$work/level45.replay" --speed 8
echo "$root/doc/screenshot.png"
