#!/bin/sh
# SPDX-License-Identifier: MIT
# install_test.sh -- installs the built game the two ways a person or a packager
# does (a prefix of their own; a staging DESTDIR for a prefix elsewhere) and
# checks what a desktop needs: the programs, the sounds, the icon in every
# size, an entry and metadata that the freedesktop and AppStream validators
# accept, manual pages that render cleanly, and a manifest from which the
# uninstall instructions really remove everything. The game itself, in the
# build tree and installed, is started from an empty folder under Xvfb by
# FIRST_MOMENTS (installed_game_test.cpp) and must find its sound files.
#
#   sh install_test.sh CMAKE BUILD_DIR GAME FIRST_MOMENTS
set -u
cmake="$1"
build="$2"
game="$3"
first_moments="$4"
here="$(cd "$(dirname "$0")" && pwd)"

sounds="musica.wav musica2.wav musica3.wav change.wav ok.wav fail.wav"
icon_sizes="16 32 48 64 128"

work="$(mktemp -d)"
# Installing rewrites the build's install_manifest.txt, which a real install
# may still need for uninstalling: keep it and put it back.
manifest="$build/install_manifest.txt"
had_manifest=no
if [ -f "$manifest" ]; then
    cp -p "$manifest" "$work/kept_manifest"
    had_manifest=yes
fi
restore() {
    if [ "$had_manifest" = yes ]; then
        cp -p "$work/kept_manifest" "$manifest"
    else
        rm -f "$manifest"
    fi
    rm -rf "$work"
}
trap restore EXIT

. "$here/installed_game.sh"

for tool in desktop-file-validate appstreamcli pngfix man Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

# Width and height from a PNG's header, or nothing if it is no PNG.
png_size() {
    [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || return 0
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

# check_tree ROOT PREFIX: ROOT is where the files landed, PREFIX the folder
# they will run from.
check_tree() {
    root="$1"
    prefix="$2"

    for program in twinflip twinflip-code twinflip-server; do
        [ -x "$root/bin/$program" ] || fail "$root/bin/$program is missing or not executable"
    done
    # The player's games and scores are kept in share/twinflip too (with
    # --prefix ~/.local): nothing installed lies there but the sound folder.
    strays="$(find "$root/share/twinflip" -mindepth 1 -maxdepth 1 ! -name sounds)"
    [ -z "$strays" ] || fail "installed beside the player's data in $root/share/twinflip: $strays"
    for sound in $sounds; do
        file="$root/share/twinflip/sounds/$sound"
        if [ ! -f "$file" ]; then
            fail "$file is missing"
        elif [ "$(head -c 4 "$file")" != RIFF ]; then
            fail "$file is not a WAV file"
        fi
    done

    for size in $icon_sizes; do
        icon="$root/share/icons/hicolor/${size}x${size}/apps/twinflip.png"
        if [ ! -f "$icon" ]; then
            fail "$icon is missing"
            continue
        fi
        found="$(png_size "$icon")"
        [ "$found" = "$size $size" ] || fail "$icon is '${found:-not a PNG}', not $size by $size"
        pngfix --quiet "$icon" || fail "$icon is damaged (pngfix status $?)"
    done

    entry="$root/share/applications/twinflip.desktop"
    if [ -f "$entry" ]; then
        desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
        exec_line="$(sed -n 's/^Exec=//p' "$entry")"
        [ "$exec_line" = "$prefix/bin/twinflip --scale auto" ] ||
            fail "$entry starts '$exec_line', not $prefix/bin/twinflip --scale auto"
        path="$(sed -n 's/^Path=//p' "$entry")"
        [ "$path" = "$prefix/share/twinflip/sounds" ] ||
            fail "$entry starts the game in '$path', not $prefix/share/twinflip/sounds where the sounds are"
        icon_name="$(sed -n 's/^Icon=//p' "$entry")"
        [ -f "$root/share/icons/hicolor/48x48/apps/$icon_name.png" ] ||
            fail "$entry names icon '$icon_name', which was not installed"
    else
        fail "$entry is missing"
    fi

    metainfo="$root/share/metainfo/io.github.twinflip.metainfo.xml"
    if [ -f "$metainfo" ]; then
        appstreamcli validate --no-net "$metainfo" >"$work/validate.log" 2>&1 ||
            { cat "$work/validate.log"; fail "appstreamcli rejects $metainfo"; }
        # The whole tree too: file names, and the entry the metadata launches.
        appstreamcli validate-tree --no-net "$root" >"$work/validate.log" 2>&1 ||
            { cat "$work/validate.log"; fail "appstreamcli rejects the tree $root"; }
        grep -q '<launchable type="desktop-id">twinflip.desktop</launchable>' "$metainfo" ||
            fail "$metainfo does not launch twinflip.desktop"
    else
        fail "$metainfo is missing"
    fi

    check_manual_pages "$root/share/man/man6"
    for doc in copyright changelog.gz; do
        [ -s "$root/share/doc/twinflip/$doc" ] || fail "$root/share/doc/twinflip/$doc is missing"
    done
}


# Uninstalling as the README says must leave no file behind: uninstall ROOT
# PREFIX MANIFEST.
uninstall() {
    root="$1"
    prefix="$2"
    if [ ! -f "$3" ]; then
        fail "no install manifest"
        return
    fi
    find "$root" -type f | sort >"$work/on_disk"
    sed "s|^$prefix/|$root/|" "$3" | sort >"$work/listed"
    comm -23 "$work/on_disk" "$work/listed" >"$work/unlisted"
    [ -s "$work/unlisted" ] && fail "installed but not in the manifest: $(cat "$work/unlisted")"
    # Never remove anything outside this test's own folders.
    if grep -v "^$root/" "$work/listed" >"$work/outside"; then
        fail "the manifest lists files outside the install: $(cat "$work/outside")"
    fi
    grep "^$root/" "$work/listed" | xargs rm
    left="$(find "$root" -type f)"
    [ -z "$left" ] || fail "uninstalling left: $left"
}

echo "== the build tree"
mkdir "$work/empty"
play_first_moments build-tree "$game" "$work/empty"

echo "== a prefix of its own"
"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install --prefix failed"; }
cp "$manifest" "$work/prefix_manifest" 2>/dev/null
check_tree "$work/prefix" "$work/prefix"
play_first_moments prefix "$work/prefix/bin/twinflip" "$work/empty"
uninstall "$work/prefix" "$work/prefix" "$work/prefix_manifest"

echo "== staged under DESTDIR for /opt/twinflip"
DESTDIR="$work/stage" "$cmake" --install "$build" --prefix /opt/twinflip >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "DESTDIR cmake --install failed"; }
cp "$manifest" "$work/stage_manifest" 2>/dev/null
check_tree "$work/stage/opt/twinflip" /opt/twinflip
uninstall "$work/stage/opt/twinflip" /opt/twinflip "$work/stage_manifest"

finish installs
