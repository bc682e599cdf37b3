#!/bin/sh
# SPDX-License-Identifier: MIT
# web.sh -- installs what is missing, builds twinflip's page and serves it on
# this machine:
#
#   scripts/web.sh                 builds into build-web/ and serves build-web/page/
#   scripts/web.sh --build-only    only builds
#
# Beside the page it builds build-web/test-page/, the same page with the
# calls only the browser tests make (tests/web/ opens that one).
#
# The port is $PORT, 8640 unless set. The page needs nothing but the folder
# it is served from: any static web server will do, with no network.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
build_only=false
case "${1:-}" in
    "") ;;
    --build-only) build_only=true ;;
    *)
        echo "web.sh: the one option is --build-only, not '$1'" >&2
        exit 2
        ;;
esac

# The game's build needs, Debian's emscripten, the parser its optimiser
# runs under node, and esbuild and zopfli, which make the page's files small.
TWINFLIP_EXTRA_PACKAGES="emscripten node-acorn esbuild zopfli python3" sh "$root/scripts/setup.sh" play

# The font table is read from the desktop's library by a native tool, and
# the page's icons are made from the game's own by another. A desktop build
# that has made both already may lend them ($TWINFLIP_WEB_TOOLS, the test
# run's plain build).
tools="${TWINFLIP_WEB_TOOLS:-$root/build-web-tools}"
if [ -z "${TWINFLIP_WEB_TOOLS:-}" ]; then
    cmake -S "$root" -B "$tools" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$tools" --target twinflip_font make_icons --parallel "$(nproc)"
fi
for made in generated/font_glyphs.h tools/make_icons; do
    if [ ! -e "$tools/$made" ]; then
        echo "web.sh: $tools has no $made" >&2
        exit 1
    fi
done

# Debian's node finds Debian's acorn only here.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S "$root" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release \
    -DTWINFLIP_FONT_GLYPHS="$tools/generated/font_glyphs.h" \
    -DTWINFLIP_ICON_MAKER="$tools/tools/make_icons" >/dev/null
cmake --build "$root/build-web" --parallel "$(nproc)"

if [ "$build_only" = true ]; then
    exit 0
fi
port="${PORT:-8640}"
echo "twinflip: the page is at http://127.0.0.1:$port/ (Ctrl+C stops serving it)"
# Our own little server: each file gzipped, as the build made it, to a
# browser that takes that, which python's own http.server does not do.
exec python3 "$root/scripts/serve_page.py" "$port" "$root/build-web/page"
