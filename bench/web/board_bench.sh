#!/bin/sh
# SPDX-License-Identifier: MIT
# board_bench.sh -- a competition's board as a person sees it, measured in a
# headless Chromium: the page's weight and its first paint, with a hundred
# entrants on it.
#
# Run by hand, never from ctest or CI: timings are no test. Needs a build of
# twinflip-server (BUILD, build/ unless set) and takes puppeteer-core from the
# browser tests' folder (installed there from their lockfile if missing). The
# server keeps its data in a scratch folder and listens on 127.0.0.1 only.
#
#   bench/web/board_bench.sh
set -e
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD:-$root/build}"
server_program="$build/bin/twinflip-server"
[ -x "$server_program" ] || server_program="$build/games/twinflip-server"

if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
    (cd "$root/tests/web" && (npm ci --offline >/dev/null 2>&1 || npm ci >/dev/null))
fi

scratch="$(mktemp -d)"
competition="$("$server_program" competition add "Board bench" --from 2026-01-01 --until 2099-12-31 \
    --data "$scratch")"
"$server_program" --port 0 --data "$scratch" --entries-per-minute 100000 >"$scratch/address" &
server=$!
trap 'kill $server; rm -rf "$scratch"' EXIT INT TERM
for _ in $(seq 100); do
    grep -q '^http' "$scratch/address" && break
    sleep 0.1
done
address="$(grep '^http' "$scratch/address")"

# A hundred entrants, each with the same finished game (kept, one score).
for i in $(seq 100); do
    curl -s -o /dev/null -F "name=Entrant $i" -F "code=9EmX2GYaBP0E" \
        -F "replay=@$root/tests/replays/solved.replay" "${address}api/competitions/$competition/entries"
done
NODE_PATH="$root/tests/web/node_modules" node "$root/bench/web/board_bench.js" \
    "${address}competitions/$competition"
