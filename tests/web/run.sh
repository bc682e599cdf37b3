#!/bin/sh
# SPDX-License-Identifier: MIT
# run.sh -- runs one file of browser tests with node's test runner, the page
# served from TWINFLIP_WEB_PAGE (build-web/test-page by default: the page's
# test build, which scripts/web.sh --build-only makes beside the page).
# Without a built page the file is skipped (status 77, which ctest counts as skipped) unless
# TWINFLIP_WEB_REQUIRED=1, as scripts/test.sh sets after building the page.
set -e
here="$(cd "$(dirname "$0")" && pwd)"
page="${TWINFLIP_WEB_PAGE:-$here/../../build-web/test-page}"
if [ ! -f "$page/index.html" ]; then
    if [ "${TWINFLIP_WEB_REQUIRED:-0}" = 1 ]; then
        echo "no page built in $page: scripts/web.sh --build-only builds it" >&2
        exit 1
    fi
    echo "skipped: no page built in $page (scripts/web.sh --build-only builds it)"
    exit 77
fi
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
    sh "$here/install.sh"
fi
cd "$here"
exec node --test "$@"
