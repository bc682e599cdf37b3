#!/bin/sh
# SPDX-License-Identifier: MIT
# setup.sh -- installs the Debian packages twinflip needs that this machine
# lacks. Sourced by play.sh, package.sh and test.sh with the group they need:
#
#   . scripts/setup.sh play      building and playing the game
#   . scripts/setup.sh package   and building its Debian package
#   . scripts/setup.sh server    building and running the competition's server
#   . scripts/setup.sh test      and every test and benchmark
#
# Run as root or as a user with sudo.
set -e

# Building the game: the compiler and CMake, the game library, and the X11,
# PNG and XPM libraries the build uses directly (the window's class and icon,
# the icon theme's PNGs made from the XPM).
twinflip_play="build-essential cmake pkg-config liballegro4-dev libx11-dev libpng-dev libxpm-dev"
# The competition's server: HTTP (libmicrohttpd), SQLite, PostgreSQL's
# client, the JSON library, libsodium (the organiser's password), zlib
# (what many read, gzipped once) and ICU (entrants' names: Unicode's normal
# form and lookalike skeletons), and emscripten for the page it serves, with
# esbuild and zopfli, which make its files small.
twinflip_server_libraries="libmicrohttpd-dev libsqlite3-dev libpq-dev nlohmann-json3-dev libsodium-dev zlib1g-dev libicu-dev"
twinflip_server="$twinflip_play $twinflip_server_libraries emscripten node-acorn esbuild zopfli python3"
# CPack's DEB generator: dpkg-shlibdeps and dpkg-buildflags, and file to tell
# the binaries it computes dependencies for.
twinflip_package="$twinflip_play $twinflip_server_libraries dpkg-dev file"
# The tests and benchmarks: GoogleTest and Google Benchmark, Xvfb and the X
# tools that drive and read the window, the validators of the desktop entry,
# the metadata and the icons, the package checker, the manual reader, PostgreSQL
# (the server's tests start a cluster of their own), the server's tests'
# HTTP client, nginx in front of it with a certificate openssl makes and
# curl sending through it, and the formatter every source file must follow;
# and for the page, Debian's emscripten with the parser its optimiser runs
# under node, esbuild and zopfli, which make the page's files small, and
# Chromium, which the browser tests drive from node through npm packages.
twinflip_test="$twinflip_package libgtest-dev libbenchmark-dev xvfb xdotool x11-utils desktop-file-utils
  appstream libpng-tools lintian man-db clang-format git emscripten node-acorn esbuild zopfli chromium nodejs
  postgresql libcpp-httplib-dev nginx openssl curl"
# Debian's npm comes apart from its node; a node of another origin may bring
# its own npm, which Debian's would conflict with.
if ! command -v npm >/dev/null 2>&1; then
    twinflip_test="$twinflip_test npm"
fi

case "${1:-}" in
    play) TWINFLIP_PACKAGES="$twinflip_play" ;;
    package) TWINFLIP_PACKAGES="$twinflip_package" ;;
    server) TWINFLIP_PACKAGES="$twinflip_server" ;;
    test) TWINFLIP_PACKAGES="$twinflip_test" ;;
    *)
        echo "setup.sh: name the group to install: play, package, server or test" >&2
        exit 2
        ;;
esac
# A script that needs more (bench/measure.sh) names it in TWINFLIP_EXTRA_PACKAGES.
TWINFLIP_PACKAGES="$TWINFLIP_PACKAGES ${TWINFLIP_EXTRA_PACKAGES:-}"

missing=""
for package in $TWINFLIP_PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

if [ -n "$missing" ]; then
    echo "Installing:$missing" >&2
    # sudo resets the environment, so the setting goes through env.
    if [ "$(id -u)" -eq 0 ]; then
        as_root="env"
    else
        as_root="sudo env"
    fi
    $as_root apt-get update -qq
    $as_root DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
