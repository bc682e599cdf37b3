#!/bin/sh
# SPDX-License-Identifier: MIT
# page_bench.sh -- the page measured in a headless Chromium: the bytes of the
# page's files (gzip); first visits, each in a browser of its own with an
# empty profile (load to the first title frame, the bytes on the wire with
# what the service worker fetches, the longest task in the first 5 s); later
# visits (the same, from warm caches); a frame's drawing and presenting
# (median and 99th percentile over 600 frames); the tab's memory.
#
# Run by hand, never from ctest or CI: timings are no test. Builds the page
# with scripts/web.sh, takes puppeteer-core from the browser tests' folder
# (installed there from their lockfile if missing), and serves the page on
# 127.0.0.1 at $PORT (8649 unless set) with scripts/serve_page.py, as
# scripts/web.sh serves it, while it runs. Takes a few minutes.
#
#   bench/web/page_bench.sh
set -e
root="$(cd "$(dirname "$0")/../.." && pwd)"
port="${PORT:-8649}"

sh "$root/scripts/web.sh" --build-only >/dev/null
if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
    (cd "$root/tests/web" && (npm ci --offline >/dev/null 2>&1 || npm ci >/dev/null))
fi

# What a first visit transfers, each file compressed as scripts/web.sh's
# server sends it (the .gz the build made beside it).
echo "first visit, gzip -9 of each file the page loads:"
total=0
for file in index.html page.css page.js twinflip.js twinflip.wasm; do
    bytes=$(gzip -9c "$root/build-web/page/$file" | wc -c)
    total=$((total + bytes))
    printf '  %-14s %8d bytes (%d unpacked)\n' "$file" "$bytes" "$(wc -c <"$root/build-web/page/$file")"
done
printf '  %-14s %8d bytes\n' "in all" "$total"

. "$root/bench/web/serve_page.sh"
serve_page "$root" "$root/build-web/page" "$port"
NODE_PATH="$root/tests/web/node_modules" node "$root/bench/web/page_bench.js" "http://127.0.0.1:$port/" \
    "$root/tests/replays/solved.replay"
