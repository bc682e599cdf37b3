# SPDX-License-Identifier: MIT
# installed_game.sh -- the checks of an installed twinflip that both
# install_test.sh and package_test.sh make: its manual pages, and the game in
# a window of its own under Xvfb, checked for what a player meets first: the
# title screen with every sound file found, the music from the first click on
# both sides alike, and Esc ending the game with status 0. Both scripts source
# this after making $work, a scratch folder.

# Both pages are there and man renders them without a warning: check_manual_pages FOLDER.
check_manual_pages() {
    for page in twinflip.6.gz twinflip-code.6.gz; do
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

# Polls a command ten times a second until it succeeds, for SECONDS at most:
# wait_for SECONDS COMMAND [ARGUMENT...]; fails when time runs out.
wait_for() {
    tries=$(($1 * 10))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

xvfb_pid=""

# Starts Xvfb on a display it picks itself; its frame buffer is an XWD file
# in $work/fb, which is how the screen is read here.
start_display() {
    mkdir -p "$work/fb"
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 800x600x24 -fbdir "$work/fb" -nolisten tcp -noreset \
        3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    if ! wait_for 30 grep -q . "$work/display"; then
        fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        return 1
    fi
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
}

stop_display() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
}

# One 32-bit field of the XWD header, by its index.
xwd_field() {
    od -An -tu4 --endian=big -j "$(($2 * 4))" -N 4 "$1" | tr -d ' '
}

# The number of white pixels in a rectangle of the screen: LEFT TOP WIDTH HEIGHT.
white_pixels() {
    framebuffer="$work/fb/Xvfb_screen0"
    # The pixels follow the header and the colour map (12 bytes an entry).
    first=$(($(xwd_field "$framebuffer" 0) + $(xwd_field "$framebuffer" 19) * 12))
    line=$(xwd_field "$framebuffer" 12)
    row=$2
    while [ "$row" -lt $(($2 + $4)) ]; do
        od -An -v -w4 -tu1 -j $((first + row * line + $1 * 4)) -N $(($3 * 4)) "$framebuffer"
        row=$((row + 1))
    done | awk '$1 == 255 && $2 == 255 && $3 == 255 { white++ } END { print white + 0 }'
}

# Whether the title's "MOUSE CLICK TO BEGIN" stands where the game centres
# it, in the window at LEFT TOP: white in the line of its first seven
# letters, none just under them (further right, the meter and the separator
# run down the screen).
shows_title() {
    [ "$(white_pixels $(($1 + 240)) $(($2 + 240)) 56 8)" -gt 20 ] &&
        [ "$(white_pixels $(($1 + 240)) $(($2 + 250)) 56 8)" -eq 0 ]
}

# What the sound capture holds from byte OFFSET on, as "FRAMES SOUNDING APART":
# stereo frames, frames not silent, and frames whose two channels differ by
# more than the library's centre does (128 parts of 255 on the right, 127 on
# the left). Silence is the file's first sample: 0, or 32768 for unsigned sound.
listen() {
    silence=$(od -An -tu2 -N 2 "$1" | tr -d ' ')
    od -An -v -w4 -tu2 -j "$2" "$1" | awk -v silence="${silence:-0}" '
        NF == 2 {
            l = $1; r = $2
            if (silence == 32768) { l -= 32768; r -= 32768 }
            else { if (l >= 32768) l -= 65536; if (r >= 32768) r -= 65536 }
            frames++
            if (l != 0 || r != 0) sounding++
            apart_by = l - r; if (apart_by < 0) apart_by = -apart_by
            level = l < 0 ? -l : l
            if (apart_by > 4 + level / 50) apart++
        }
        END { print frames + 0, sounding + 0, apart + 0 }'
}

# Holds a key or button long enough for the game's polling to see it.
press() {
    xdotool "${1}down" "$2"
    sleep 0.2
    xdotool "${1}up" "$2"
}

# play_first_moments NAME PROGRAM FOLDER: starts PROGRAM in FOLDER with a
# home of its own, whose ALSA settings write the sound to a file; checks the
# title, that no sound file went missing, the music after the first click,
# and Esc. Needs start_display first.
play_first_moments() {
    name="$1"
    home="$work/home-$name"
    capture="$work/capture-$name.raw"
    mkdir -p "$home"
    printf 'pcm.!default {\n    type file\n    slave.pcm "null"\n    file "%s"\n    format "raw"\n}\n' \
        "$capture" >"$home/.asoundrc"
    # The sound library's ALSA driver never frees a few bytes (sanitized builds).
    printf 'leak:install_sound\n' >"$work/leaks.supp"
    (cd "$3" && HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        LSAN_OPTIONS="suppressions=$work/leaks.supp:fast_unwind_on_malloc=0:print_suppressions=0" \
        exec "$2" <"/dev/null" >"$work/$name.out" 2>"$work/$name.err") &
    game=$!

    window=$(timeout 60 xdotool search --sync --onlyvisible --classname twinflip 2>/dev/null | head -n 1)
    if [ -z "$window" ]; then
        fail "$name: no window ($(cat "$work/$name.err"))"
        kill "$game" 2>/dev/null
        wait "$game" 2>/dev/null
        return
    fi
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wait_for 30 shows_title "$X" "$Y" || fail "$name: the title screen never showed"
    if grep -q "sound file" "$work/$name.err"; then
        fail "$name: sound files went missing: $(grep "sound file" "$work/$name.err")"
    fi

    # The first click starts level 0, whose pattern number goes to stdout,
    # and the music.
    xdotool mousemove --sync $((X + 60)) $((Y + 60))
    sleep 0.3
    started_at=$(stat -c %s "$capture" 2>/dev/null || echo 0)
    press mouse 1
    wait_for 15 test -s "$work/$name.out" || fail "$name: the click did not start the game"
    sleep 1.5
    set -- $(listen "$capture" "$started_at")
    [ "${2:-0}" -ge 22050 ] || fail "$name: no music after the start (${1:-0} frames, ${2:-0} sounding)"
    [ "${3:-1}" -eq 0 ] || fail "$name: the two channels differ on $3 of $1 frames"

    xdotool windowfocus "$window"
    press key Escape
    if ! wait_for 30 game_ended; then
        fail "$name: Esc did not end the game"
        kill "$game"
    fi
    wait "$game"
    status=$?
    [ "$status" -eq 0 ] || fail "$name: exit status $status after Esc ($(cat "$work/$name.err"))"
    echo "$name: played"
}

game_ended() {
    ! kill -0 "$game" 2>/dev/null
}
