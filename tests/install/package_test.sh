#!/bin/sh
# SPDX-License-Identifier: MIT
# package_test.sh -- builds the Debian package as scripts/package.sh does and
# checks it as a packager and a player would: its control fields, exactly the
# files it holds, lintian, apt's view of installing it, and the game unpacked
# into a scratch root and started from its desktop entry under Xvfb by
# FIRST_MOMENTS (installed_game_test.cpp).
#
#   sh package_test.sh SOURCE_DIR VERSION FIRST_MOMENTS
set -u
source_dir="$1"
version="$2"
first_moments="$3"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
cleanup() {
    rm -rf "$work"
}
trap cleanup EXIT

. "$here/installed_game.sh"

for tool in dpkg-deb lintian apt-get man Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

echo "== building"
deb="$(sh "$source_dir/scripts/package.sh" "$work/build" 2>"$work/package.log" | tail -n 1)"
if [ ! -f "$deb" ]; then
    cat "$work/package.log"
    echo "FAIL: scripts/package.sh made no package"
    exit 1
fi
echo "$deb"
[ "$(basename "$deb")" = "twinflip_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "the package is named $(basename "$deb")"

echo "== control fields"
dpkg-deb --info "$deb" >"$work/info"
field() {
    sed -n "s/^ $1: //p" "$work/info"
}
[ "$(field Package)" = twinflip ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section), not games"
# Computed by dpkg-shlibdeps from the binaries: the game library and libc.
case "$(field Depends)" in
    *liballegro4*libc6* | *libc6*liballegro4*) ;;
    *) fail "Depends: '$(field Depends)' does not name the Allegro library and libc" ;;
esac
for name in Maintainer Homepage Description; do
    [ -n "$(field "$name")" ] || fail "no $name field"
done

echo "== contents"
# Every entry owned by root, directories 755, programs 755, the rest 644.
dpkg-deb --contents "$deb" >"$work/contents"
awk '
    $2 != "root/root" { print "owned by " $2 ": " $6 }
    $6 ~ /\/$/ && $1 != "drwxr-xr-x" { print "mode " $1 ": " $6 }
    $6 ~ /\/usr\/games\/[^\/]+$/ && $1 != "-rwxr-xr-x" { print "mode " $1 ": " $6 }
    $6 !~ /\/$/ && $6 !~ /\/usr\/games\// && $1 != "-rw-r--r--" { print "mode " $1 ": " $6 }
' "$work/contents" >"$work/bad_entries"
[ -s "$work/bad_entries" ] && fail "$(cat "$work/bad_entries")"
# The page's built files, whatever they are, apart: its index is checked below.
awk '$6 !~ /\/$/ && $6 !~ /^\.\/usr\/share\/twinflip-server\/page\// { print $6 }' "$work/contents" | sort >"$work/files"
{
    for program in twinflip twinflip-code twinflip-server; do
        echo "./usr/games/$program"
        echo "./usr/share/man/man6/$program.6.gz"
    done
    for sound in musica.wav musica2.wav musica3.wav change.wav ok.wav fail.wav; do
        echo "./usr/share/games/twinflip/sounds/$sound"
    done
    for size in 16 32 48 64 128; do
        echo "./usr/share/icons/hicolor/${size}x${size}/apps/twinflip.png"
    done
    echo ./usr/share/applications/twinflip.desktop
    echo ./lib/systemd/system/twinflip-server.service
    echo ./etc/default/twinflip-server
    echo ./usr/share/twinflip-server/nginx/twinflip-server.conf
    echo ./usr/share/metainfo/io.github.twinflip.metainfo.xml
    echo ./usr/share/doc/twinflip/copyright
    echo ./usr/share/doc/twinflip/changelog.gz
} | sort >"$work/expected"
diff "$work/expected" "$work/files" >"$work/contents.diff" ||
    fail "the package's files differ from the expected ('<' missing, '>' extra): $(cat "$work/contents.diff")"

echo "== lintian"
lintian --display-info --pedantic "$deb" >"$work/lintian" 2>&1
grep -v '^N: ' "$work/lintian" | grep -v '^$' | sed 's/^/  /'
if grep -q '^E: ' "$work/lintian"; then
    fail "lintian reports errors"
fi

echo "== apt"
# What `apt install ./twinflip_….deb` would do, without doing it.
apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get cannot install the package"; }

echo "== unpacked"
root="$work/root"
dpkg-deb -x "$deb" "$root"
gzip -dc "$root/usr/share/doc/twinflip/changelog.gz" | head -n 1 >"$work/changelog_top"
grep -q "^twinflip ($version) " "$work/changelog_top" ||
    fail "the changelog's latest entry is '$(cat "$work/changelog_top")', not version $version"
check_manual_pages "$root/usr/share/man/man6"

# The desktop entry's program and folder, moved into the scratch root.
entry="$root/usr/share/applications/twinflip.desktop"
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
program="${exec_line% --scale auto}"
folder="$(sed -n 's/^Path=//p' "$entry")"
[ "$exec_line" = "/usr/games/twinflip --scale auto" ] || fail "the entry starts '$exec_line'"
[ "$folder" = /usr/share/games/twinflip/sounds ] || fail "the entry starts the game in '$folder'"
# The competition's server as its unit starts it, moved into the scratch
# root, with a scratch data folder: it serves the page the package installed.
exec_start="$(sed -n 's/^ExecStart=//p' "$root/lib/systemd/system/twinflip-server.service")"
case "$exec_start" in
    *"--page /usr/share/twinflip-server/page"*) ;;
    *) fail "the unit serves no page: ExecStart=$exec_start" ;;
esac
[ -f "$root/usr/share/twinflip-server/page/index.html" ] || fail "the package holds no page"
served_command="$(echo "$exec_start" | sed "s|^/usr/|$root/usr/|; s| /usr/| $root/usr/|g; s|--port 8640|--port 0|")"
# shellcheck disable=SC2086 # the unit's own words
$served_command --data "$work/served-data" >"$work/served.out" 2>"$work/served.err" &
served=$!
for _ in $(seq 100); do
    [ -s "$work/served.out" ] && break
    sleep 0.1
done
address="$(head -n 1 "$work/served.out")"
if curl -sS --max-time 20 -o "$work/served-index.html" "$address"; then
    cmp -s "$work/served-index.html" "$root/usr/share/twinflip-server/page/index.html" ||
        fail "the installed server answers / with something else than the page"
else
    fail "the installed server, as its unit starts it, answers nothing at ${address:-no address}: $(cat "$work/served.err")"
fi
kill "$served" 2>/dev/null
wait "$served" 2>/dev/null

play_first_moments desktop-entry "$root$program" "$root$folder"
mkdir "$work/empty"
play_first_moments package-from-elsewhere "$root$program" "$work/empty"

finish package
