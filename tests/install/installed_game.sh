# SPDX-License-Identifier: MIT
# installed_game.sh -- the checks of an installed twinflip that both
# install_test.sh and package_test.sh make: its manual pages, and the game in
# a window of its own, checked by the window tests' harness for what a player
# meets first (installed_game_test.cpp). Both scripts source this after
# making $work, a scratch folder, and setting $first_moments to the path of
# that test program.

# The pages are there and man renders them without a warning: check_manual_pages FOLDER.
check_manual_pages() {
    for page in twinflip.6.gz twinflip-code.6.gz twinflip-server.6.gz; do
        if [ ! -f "$1/$page" ]; then
            fail "$1/$page is missing"
            continue
        fi
        warnings="$(MANWIDTH=80 man --warnings -l "$1/$page" 2>&1 >/dev/null)"
        [ -z "$warnings" ] || fail "man warns about $page: $warnings"
    done
}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Ends the script with its verdict: finish WHAT-WAS-CHECKED.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failed"
        exit 1
    fi
    echo "$1 checked"
}

# play_first_moments NAME PROGRAM FOLDER: starts PROGRAM in FOLDER under an
# Xvfb of its own and checks the title screen with every sound file found,
# the music from the first click on both channels alike, and Esc ending the
# game with status 0. On failure the test's report follows, naming the
# scratch folder it kept, with the last pictures of the window.
play_first_moments() {
    if TWINFLIP_INSTALLED_GAME="$2" TWINFLIP_INSTALLED_FOLDER="$3" "$first_moments" >"$work/$1.log" 2>&1; then
        echo "$1: played"
    else
        sed 's/^/  /' "$work/$1.log"
        fail "$1: the first moments of the game went wrong (above)"
    fi
}
