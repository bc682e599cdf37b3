#!/bin/sh
# SPDX-License-Identifier: MIT
# longest_task.sh -- the longest task in the page's first 5 s on fresh visits,
# in a headless Chromium. Run by hand, never from ctest or CI: timings are no
# test. Measures the page already built in $TWINFLIP_WEB_PAGE (build-web/page
# unless set; scripts/web.sh --build-only builds it), served on 127.0.0.1 at
# $PORT (8648 unless set) by the page's own server.
#
#   bench/web/longest_task.sh [VISITS]
set -e
root="$(cd "$(dirname "$0")/../.." && pwd)"
port="${PORT:-8648}"
page="${TWINFLIP_WEB_PAGE:-$root/build-web/page}"
if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
    sh "$root/tests/web/install.sh" >/dev/null
fi
python3 "$root/scripts/serve_page.py" "$port" "$page" >/dev/null 2>&1 &
server=$!
trap 'kill $server' EXIT INT TERM
for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.1
done
NODE_PATH="$root/tests/web/node_modules" node "$root/bench/web/longest_task.js" "http://127.0.0.1:$port/" "${1:-5}"
