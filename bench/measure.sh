#!/bin/bash
# SPDX-License-Identifier: MIT
# measure.sh -- twinflip side by side with two yardsticks, in one table.
#
# The game's pace is fixed by its rests: a frame is its drawing plus a 50 ms
# rest. So the best it can do is a frame of exactly 50 ms that costs next to
# nothing. The first yardstick is that floor: twinflip-floor, a bare program on
# the same library that only shows an empty picture every 50 ms. The second is
# two other puzzle games of the desktop, sgt-flip and lightsoff, launched,
# clicked and measured from outside like any user's program.
#
# Run by hand, never from ctest or CI: timings are no test. Everything runs on
# an Xvfb of the script's own, with public tools only (Google Benchmark,
# /usr/bin/time, /proc, xdotool). Takes a few minutes.
#
#   bench/measure.sh                               # builds into build-measure
#   TWINFLIP_MEASURE_BUILD=/tmp/b bench/measure.sh # or another build folder
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TWINFLIP_MEASURE_BUILD:-$root/build-measure}"

# How much of each: enough runs for a median that one hiccup cannot move.
readonly SHOW_RUNS=7         # exec-to-window runs per program
readonly PLAY_RUNS=3         # click sessions per program (CPU and peak memory)
readonly CLICKS=50           # clicks per session ...
readonly PLAY_SECONDS=10     # ... spread evenly over this long
readonly IDLE_RUNS=3         # closing-screen runs per program
readonly IDLE_SECONDS=10     # CPU is read over this long on the closing screen
readonly SETTLE_SECONDS=1    # lets start-up work finish before CPU is read
readonly WINDOW_TIMEOUT=20   # seconds a program may take to show its window

programs=(twinflip floor sgt-flip lightsoff)

note() { echo "measure: $*" >&2; }

# ---------------------------------------------------------------- set-up

# What the game's own set-up installs, plus what only measuring needs:
# /usr/bin/time for peak memory, jq to read the benchmark's JSON, the X
# headers for window-probe, a session bus for the peers, and the two peers.
install_tools() {
    TWINFLIP_EXTRA_PACKAGES="time jq libx11-dev dbus sgt-puzzles lightsoff" sh "$root/scripts/setup.sh" test
}

# A Release tree: the figures are for the game as players build it.
build_tree() {
    note "building in $build"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTWINFLIP_BENCH=ON >/dev/null
    cmake --build "$build" --parallel 2 \
        --target twinflip sounds frame_bench twinflip-floor twinflip-closing-screen window-probe >/dev/null
    probe="$build/bench/measure/window-probe"
}

# Scratch space and the list of process groups to end, whatever happens.
work="$(mktemp -d /tmp/twinflip-measure.XXXXXX)"
started_groups=()
xvfb_pid=""
bus_pid=""
cleanup() {
    local group
    for group in "${started_groups[@]}"; do
        kill -TERM -- "-$group" 2>/dev/null || true
    done
    [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# An X server of our own: no window manager, so a map shows a window at once,
# and nothing else on the desktop competes with the programs measured.
start_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    local _
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    if ! [ -s "$work/display" ]; then
        note "Xvfb did not start: $(cat "$work/xvfb.log")"
        exit 1
    fi
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
}

# One desktop session shared by all four programs: a home of its own, a sound
# device that throws the sound away (so the game mixes its music as it would
# for a player), and the session services the GTK peers look for, so that none
# of them hangs or gives up on something missing.
start_session() {
    export HOME="$work/home"
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    printf 'pcm.!default {\n    type null\n}\n' >"$HOME/.asoundrc"
    export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
    # The bus is started once, here, so that its start-up is counted against no one.
    local bus_info
    if bus_info="$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null)"; then
        DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus_info")"
        export DBUS_SESSION_BUS_ADDRESS
        bus_pid="$(sed -n 2p <<<"$bus_info")"
    else
        note "no session bus; the peers run without one"
    fi
}

# Sets cmd (the command line) and dir (where it starts) for a program.
program_command() {
    case "$1" in
        # Started in the build tree's sound folder, as the desktop entry starts the game.
        twinflip) cmd=("$build/bin/twinflip"); dir="$build/share/twinflip" ;;
        floor) cmd=("$build/bench/measure/twinflip-floor"); dir="$build/share/twinflip" ;;
        closing) cmd=("$build/bench/measure/twinflip-closing-screen"); dir="$build/share/twinflip" ;;
        sgt-flip) cmd=("$(command -v sgt-flip || echo /usr/games/sgt-flip)"); dir="$HOME" ;;
        lightsoff) cmd=("$(command -v lightsoff || echo /usr/games/lightsoff)"); dir="$HOME" ;;
    esac
}

# ---------------------------------------------------------------- helpers

# The median of the numbers given; "n/a" when there are none.
median() {
    printf '%s\n' "$@" | grep -E '^[0-9.]+$' | sort -g |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a";
              else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# User plus system CPU of a process, all its threads, in milliseconds.
cpu_ms() {
    local fields
    # The command name may hold spaces: the fields go on after the last ')'.
    read -r -a fields < <(sed 's/.*) //' "/proc/$1/stat")
    echo $(((fields[11] + fields[12]) * 1000 / $(getconf CLK_TCK)))
}

now_ns() { date +%s%N; }

# Sleeps until the given time in nanoseconds (at once if it has passed).
sleep_until_ns() {
    local left=$(($1 - $(now_ns)))
    if [ "$left" -gt 0 ]; then
        sleep "$(awk -v ns="$left" 'BEGIN { printf "%.3f", ns / 1e9 }')"
    fi
}

# Starts a program through window-probe, optionally under extra wrapper words,
# and leaves it running. Sets group (the probe's child, leader of
# the program's process group), window, and out/err (its output files).
launch() {
    local name="$1"
    shift
    program_command "$name"
    out="$work/$name.out"
    err="$work/$name.err"
    local line
    line="$(cd "$dir" && "$probe" --keep --timeout "$WINDOW_TIMEOUT" --stdout "$out" --stderr "$err" \
        -- "$@" "${cmd[@]}")" || return 1
    read -r _ group window <<<"$line"
    started_groups+=("$group")
}

# Ends what launch started.
finish() {
    kill -TERM -- "-$1" 2>/dev/null || true
}

# The pid of the program itself when it runs under a wrapper (a direct child
# of the wrapper), waiting a moment for the wrapper to have started it.
program_pid_under() {
    local wrapper="$1" child _
    for _ in $(seq 50); do
        child="$(ps -o pid= --ppid "$wrapper" | head -n1 | tr -d ' ')"
        [ -n "$child" ] && { echo "$child"; return 0; }
        sleep 0.1
    done
    return 1
}

# The window's size as "width height".
window_size() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w, h }'
}

# Click number i of a session, as window coordinates "x y". twinflip (and
# the floor, which has the same 640 by 480 window) is clicked on the centres
# of the top-left 4 by 4 cells of its play board, on the board whatever its
# size; a peer on a 5 by 5 grid of points over the middle of its window,
# where its board is.
click_point() {
    local name="$1" i="$2" width="$3" height="$4"
    case "$name" in
        twinflip | floor) echo "$((26 + 32 * (i % 4))) $((26 + 32 * (i / 4 % 4)))" ;;
        *) awk -v i="$i" -v w="$width" -v h="$height" 'BEGIN {
               c = i % 5; r = int(i / 5) % 5
               printf "%d %d\n", w * (0.25 + 0.125 * c), h * (0.3 + 0.125 * r) }' ;;
    esac
}

click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1 2>/dev/null || true
}

# twinflip shows its title until a click; the first level's pattern number on
# standard output says play has begun. The title ignores clicks for its first
# five frames, so it is clicked again until the number appears.
start_play() {
    local window="$1" _
    for _ in $(seq 40); do
        [ -s "$out" ] && return 0
        click "$window" 26 26
        sleep 0.25
    done
    note "twinflip never left its title screen"
    return 1
}

# ---------------------------------------------------------------- figures

# a. Drawing one frame (clear, playfield, pointer, present into a memory
# screen), median of Google Benchmark repetitions, at 32 bits per pixel: the
# depth the game runs at on a 24-bit desktop. Sets draw_ms[4] and draw_ms[8].
measure_drawing() {
    note "a. frame drawing (Google Benchmark)"
    local json="$work/frame_bench.json" size
    declare -gA draw_ms=([4]=n/a [8]=n/a)
    if ! "$build/bench/frame_bench" --benchmark_filter='board:[48](/bpp:32)?$' \
        --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
        --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>"$work/frame_bench.err"; then
        note "frame_bench failed: $(tail -n3 "$work/frame_bench.err")"
        return 0
    fi
    for size in 4 8; do
        # The benchmark's own time unit is turned into milliseconds.
        draw_ms[$size]="$(jq -r --arg board "board:$size" '
            [.benchmarks[]
             | select(.aggregate_name == "median")
             | select(.run_name | test("(^|/)" + $board + "(/|$)"))
             | select(((.run_name | test("bpp:")) | not) or (.run_name | test("bpp:32(/|$)")))
             | .real_time * ({"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[.time_unit])][0] // "n/a"' "$json")"
    done
}

# b. From exec to the window shown, median of SHOW_RUNS runs per program.
# One warm-up launch each first, so that every program starts from a warm
# file cache, then the programs take turns so that a slow moment of the
# machine falls on all of them alike. Sets show_ms[name].
measure_start_up() {
    note "b. exec to window shown ($SHOW_RUNS runs each)"
    declare -gA show_ms
    local -A samples
    local name run line
    for run in $(seq 0 "$SHOW_RUNS"); do
        for name in "${programs[@]}"; do
            program_command "$name"
            if line="$(cd "$dir" && "$probe" --timeout "$WINDOW_TIMEOUT" -- "${cmd[@]}" 2>>"$work/probe.err")"; then
                [ "$run" -eq 0 ] || samples[$name]+=" ${line%% *}"
            else
                note "$name showed no window: $(tail -n1 "$work/probe.err")"
            fi
        done
    done
    for name in "${programs[@]}"; do
        # shellcheck disable=SC2086  # the samples are words
        show_ms[$name]="$(median ${samples[$name]:-})"
        note "  $name exec to window (ms):${samples[$name]:-}"
    done
}

# One click session: start the program under /usr/bin/time, bring it to play,
# read its CPU, click CLICKS times evenly over PLAY_SECONDS, read its CPU
# again, end it and read its peak memory. Sets session_cpu_ms and
# session_rss_kb. Run in this shell, not a subshell, so that the exit trap
# knows the process group it started.
play_session() {
    local name="$1" run="$2"
    local time_file="$work/time.$name.$run"
    launch "$name" /usr/bin/time -f %M -o "$time_file" || return 1
    local pid
    pid="$(program_pid_under "$group")" || { finish "$group"; return 1; }
    if [ "$name" = twinflip ]; then
        start_play "$window" || { finish "$group"; return 1; }
    fi
    sleep "$SETTLE_SECONDS"

    local width height
    read -r width height <<<"$(window_size "$window")"
    local before after start i x y
    before="$(cpu_ms "$pid")"
    start="$(now_ns)"
    for i in $(seq 0 $((CLICKS - 1))); do
        sleep_until_ns $((start + i * PLAY_SECONDS * 1000000000 / CLICKS))
        read -r x y <<<"$(click_point "$name" "$i" "$width" "$height")"
        click "$window" "$x" "$y"
    done
    sleep_until_ns $((start + PLAY_SECONDS * 1000000000))
    after="$(cpu_ms "$pid")"

    # /usr/bin/time writes its figure once the program has ended; a program
    # ended by a signal gets a line saying so first, so the last line is read.
    kill -TERM "$pid" 2>/dev/null || true
    local _
    for _ in $(seq 50); do
        tail -n1 "$time_file" 2>/dev/null | grep -qE '^[0-9]+$' && break
        sleep 0.1
    done
    finish "$group"
    session_cpu_ms=$((after - before))
    session_rss_kb="$(tail -n1 "$time_file" | grep -E '^[0-9]+$' || echo n/a)"
}

# c and d. Peak memory and CPU over the click sessions, PLAY_RUNS each, the
# programs taking turns. Sets click_cpu_ms[name] and peak_mib[name].
measure_play() {
    note "c, d. $PLAY_RUNS click sessions of ${PLAY_SECONDS}s each"
    declare -gA click_cpu_ms peak_mib
    local -A cpu_samples rss_samples
    local name run rss
    for run in $(seq "$PLAY_RUNS"); do
        for name in "${programs[@]}"; do
            if play_session "$name" "$run"; then
                cpu_samples[$name]+=" $session_cpu_ms"
                rss_samples[$name]+=" $session_rss_kb"
            else
                note "$name: click session $run failed"
            fi
        done
    done
    for name in "${programs[@]}"; do
        # shellcheck disable=SC2086  # the samples are words
        click_cpu_ms[$name]="$(median ${cpu_samples[$name]:-})"
        note "  $name CPU (ms):${cpu_samples[$name]:-}; max RSS (KiB):${rss_samples[$name]:-}"
        # shellcheck disable=SC2086
        rss="$(median ${rss_samples[$name]:-})"
        peak_mib[$name]="$(awk -v kb="$rss" 'BEGIN { if (kb == "n/a") print kb; else printf "%.1f", kb / 1024 }')"
    done
}

# e. CPU per second while the closing screen waits for Esc, against the
# floor's over the same time, median of IDLE_RUNS runs each. The closing
# screen comes from twinflip-closing-screen, which calls the game's own
# closing_screen(): no one waits through 150 levels for it. Sets idle_ms[name].
measure_closing_screen() {
    note "e. closing screen against the floor ($IDLE_RUNS runs of ${IDLE_SECONDS}s each)"
    declare -gA idle_ms
    local -A samples
    local name run before after
    for run in $(seq "$IDLE_RUNS"); do
        for name in closing floor; do
            if ! launch "$name"; then
                note "$name showed no window"
                continue
            fi
            sleep "$SETTLE_SECONDS"
            before="$(cpu_ms "$group")"
            sleep "$IDLE_SECONDS"
            after="$(cpu_ms "$group")"
            finish "$group"
            samples[$name]+=" $(awk -v d=$((after - before)) -v s="$IDLE_SECONDS" 'BEGIN { printf "%.1f", d / s }')"
        done
    done
    for name in closing floor; do
        # shellcheck disable=SC2086  # the samples are words
        idle_ms[$name]="$(median ${samples[$name]:-})"
        note "  $name CPU (ms per s):${samples[$name]:-}"
    done
}

# ---------------------------------------------------------------- the table

# a / b to two places, or "-" when either is missing.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/ || b == 0) print "-"; else printf "%.2f", a / b }'
}

# Whether a <= b (strict: a < b), or "?" when either is missing.
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/) print "?"; else print (a <= b) ? "yes" : "no" }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/) print "?"; else print (a < b) ? "yes" : "no" }'; }

# "met" when every check given says yes, "MISSED" when one says no.
verdict() {
    case " $* " in
        *" no "*) echo MISSED ;;
        *" ? "*) echo "?" ;;
        *) echo met ;;
    esac
}

# A number to the given places, anything else as it is.
places() { awk -v p="$1" -v v="$2" 'BEGIN { if (v ~ /^[0-9.]+$/) printf "%.*f\n", p, v; else print v }'; }

row() {
    # figure, twinflip, floor, sgt-flip, lightsoff, target, verdict
    local tf="$2" fl="$3" sf="$4" lo="$5"
    printf '%-34s %9s %9s %9s %9s %9s %9s %9s  %-26s %s\n' "$1" "$tf" "$fl" "$sf" "$lo" \
        "$(ratio "$tf" "$fl")" "$(ratio "$tf" "$sf")" "$(ratio "$tf" "$lo")" "$6" "$7"
}

print_table() {
    local cpu_model cores
    cpu_model="$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
    cores="$(nproc)"
    echo
    echo "twinflip measured $(date '+%Y-%m-%d %H:%M %Z') on ${cpu_model:-unknown CPU}, $cores cores," \
        "Linux $(uname -r), load average at start $load_at_start"
    echo "Release build; Xvfb 1024x768x24 without a window manager; sound to ALSA's null device."
    echo
    printf '%-34s %9s %9s %9s %9s %9s %9s %9s  %-26s %s\n' figure twinflip floor sgt-flip lightsoff \
        tf/floor tf/sgt tf/lights target verdict
    printf '%.0s-' $(seq 150)
    echo

    local d8="${draw_ms[8]}"
    row "frame drawing, board 4 (ms)" "$(places 4 "${draw_ms[4]}")" - - - "" ""
    row "frame drawing, board 8 (ms)" "$(places 4 "$d8")" - - - "<= 0.5 ms" \
        "$(verdict "$(at_most "$d8" 0.5)")"

    local s="${show_ms[twinflip]}"
    row "exec to window shown (ms)" "$s" "${show_ms[floor]}" "${show_ms[sgt-flip]}" "${show_ms[lightsoff]}" \
        "< both peers" "$(verdict "$(below "$s" "${show_ms[sgt-flip]}")" "$(below "$s" "${show_ms[lightsoff]}")")"

    local m="${peak_mib[twinflip]}"
    row "peak memory, max RSS (MiB)" "$m" "${peak_mib[floor]}" "${peak_mib[sgt-flip]}" "${peak_mib[lightsoff]}" \
        "< both peers" "$(verdict "$(below "$m" "${peak_mib[sgt-flip]}")" "$(below "$m" "${peak_mib[lightsoff]}")")"

    local c="${click_cpu_ms[twinflip]}" f="${click_cpu_ms[floor]}" limit
    limit="$(awk -v f="$f" 'BEGIN { if (f ~ /^[0-9.]+$/) print 1.25 * f; else print "n/a" }')"
    row "CPU, $CLICKS clicks in ${PLAY_SECONDS} s (ms)" "$c" "$f" "${click_cpu_ms[sgt-flip]}" \
        "${click_cpu_ms[lightsoff]}" "< both peers, <= 1.25 floor" \
        "$(verdict "$(below "$c" "${click_cpu_ms[sgt-flip]}")" "$(below "$c" "${click_cpu_ms[lightsoff]}")" \
            "$(at_most "$c" "$limit")")"

    local e="${idle_ms[closing]}"
    row "CPU on closing screen (ms per s)" "$e" "${idle_ms[floor]}" - - "<= floor" \
        "$(verdict "$(at_most "$e" "${idle_ms[floor]}")")"
    echo
    echo "Medians: frame drawing of 9 benchmark repetitions (32 bpp), exec to window of $SHOW_RUNS runs," \
        "memory and CPU of $PLAY_RUNS click sessions, closing screen of $IDLE_RUNS runs of ${IDLE_SECONDS} s."
    echo "The closing-screen row's twinflip figure is twinflip-closing-screen (the game's own closing_screen())."
}

# ---------------------------------------------------------------- main

main() {
    install_tools
    build_tree
    load_at_start="$(cut -d' ' -f1-3 /proc/loadavg)"
    # Drawing first, before any window program shares the machine with it.
    measure_drawing
    start_display
    start_session
    measure_start_up
    measure_play
    measure_closing_screen
    print_table
}

main "$@"
