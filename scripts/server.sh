#!/bin/sh
# SPDX-License-Identifier: MIT
# server.sh -- installs what is missing, builds twinflip-server and the page,
# and serves both on 127.0.0.1, passing the server whatever options it is given:
#
#   scripts/server.sh                          SQLite in $XDG_DATA_HOME/twinflip-server, any free port
#   scripts/server.sh --port 8640              on that port
#   scripts/server.sh --data DIR               SQLite in DIR
#   scripts/server.sh --database postgresql://USER@HOST/DB   everything in PostgreSQL
#
# It prints the address it serves, http://127.0.0.1:PORT/, on a line of its own.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
sh "$root/scripts/setup.sh" server

cmake -S "$root" -B "$root/build" -DTWINFLIP_SERVER=ON >/dev/null
cmake --build "$root/build" --parallel "$(nproc)" >&2
# The page's own build, with the font and icon tools of the build above.
TWINFLIP_WEB_TOOLS="$root/build" sh "$root/scripts/web.sh" --build-only >&2

exec "$root/build/bin/twinflip-server" --page "$root/build-web/page" "$@"
