#!/bin/sh
# SPDX-License-Identifier: MIT
# install.sh -- puts the browser tests' npm packages, exactly as the committed
# lockfile names them, into tests/web/node_modules: from npm's cache when it
# has them, else from the registry. Nothing is done when the packages there
# came from this very lockfile. puppeteer-core drives the system's Chromium
# and downloads no browser of its own.
set -e
cd "$(dirname "$0")"
stamp=node_modules/.installed-from-package-lock.json
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
    exit 0
fi
npm ci --offline --no-audit --no-fund --loglevel=error 2>/dev/null ||
    npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json "$stamp"
echo "npm packages installed from package-lock.json into $(pwd)/node_modules"
