#!/bin/sh
# SPDX-License-Identifier: MIT
# package.sh -- builds twinflip's Debian package and prints the path of the
# .deb: a Release build with Debian's layout for games and Debian's hardening
# flags, with the page for twinflip-server to serve, then CPack, which
# computes the dependencies with dpkg-shlibdeps.
#
#   scripts/package.sh [BUILD_DIR]   (default: build-package in the clone)
#   TWINFLIP_PAGE_FOLDER=build-web/page scripts/package.sh   (a page built already)
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-package}"
case "$build" in
    /*) ;;
    *) build="$PWD/$build" ;;
esac
# The page the package ships for twinflip-server to serve: the folder
# $TWINFLIP_PAGE_FOLDER names (a page built already, as the test run has
# one), or the page built here.
page="${TWINFLIP_PAGE_FOLDER:-}"
case "$page" in
    "" | /*) ;;
    *) page="$PWD/$page" ;;
esac
sh "$root/scripts/setup.sh" package
# dpkg-buildflags maps the folder it is run in out of the debugging paths.
cd "$root"

if [ -z "$page" ]; then
    sh "$root/scripts/web.sh" --build-only >&2
    page="$root/build-web/page"
fi

# The flags a Debian package is built with, all hardening on (reproducible
# paths, stack protection, read-only relocations bound at start-up).
DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_BUILD_MAINT_OPTIONS

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTWINFLIP_GAMES_LAYOUT=ON \
    -DBUILD_TESTING=OFF -DTWINFLIP_BENCH=OFF -DTWINFLIP_SANITIZE=OFF -DTWINFLIP_SERVER=ON \
    -DTWINFLIP_PAGE_FOLDER="$page" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null
rm -f "$build"/twinflip_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
ls "$build"/twinflip_*.deb
