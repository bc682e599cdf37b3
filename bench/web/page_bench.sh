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

# What a first visit transfers, each file as scripts/web.sh's server sends
# it: the packed copy the build made beside it (NAME.gz).
echo "first visit, each file the page and its service worker load, as sent (packed):"
total=0
for file in index.html page.css page.js twinflip.js twinflip.wasm sounds_worker.js service-worker.js \
    manifest.webmanifest icon-192.png; do
    bytes=$(wc -c <"$root/build-web/page/$file.gz")
    total=$((total + bytes))
    printf '  %-22s %8d bytes (%d unpacked)\n' "$file" "$bytes" "$(wc -c <"$root/build-web/page/$file")"
done
printf '  %-22s %8d bytes\n' "in all" "$total"

. "$root/bench/web/serve_page.sh"
serve_page "$root" "$root/build-web/page" "$port"
NODE_PATH="$root/tests/web/node_modules" node "$root/bench/web/page_bench.js" "http://127.0.0.1:$port/" \
    "$root/tests/replays/solved.replay"
