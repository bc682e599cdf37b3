#!/bin/sh
# setup.sh -- installs whatever twinflip needs to build, play and test that this
# Debian machine lacks. Sourced by play.sh and test.sh; run as root or with sudo.
set -e

# A script that needs more (bench/measure.sh) names it in TWINFLIP_EXTRA_PACKAGES.
TWINFLIP_PACKAGES="build-essential cmake pkg-config liballegro4-dev libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils desktop-file-utils appstream libpng-tools ${TWINFLIP_EXTRA_PACKAGES:-}"

missing=""
for package in $TWINFLIP_PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

if [ -n "$missing" ]; then
    echo "Installing:$missing" >&2
    if [ "$(id -u)" -eq 0 ]; then
        as_root=""
    else
        as_root="sudo"
    fi
    $as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
