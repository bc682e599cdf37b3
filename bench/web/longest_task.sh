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
. "$root/bench/web/serve_page.sh"
serve_page "$root" "$page" "$port"
NODE_PATH="$root/tests/web/node_modules" node "$root/bench/web/longest_task.js" "http://127.0.0.1:$port/" "${1:-5}"
