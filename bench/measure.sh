#!/bin/bash
# SPDX-License-Identifier: MIT
# measure.sh -- twinflip side by side with its floor, in one table.
#
# The game's pace is fixed by its rests: a frame is its drawing plus a 50 ms
# rest. So the best it can do is a frame of exactly 50 ms that costs next to
# nothing. The yardstick is that floor: twinflip-floor, a bare program on the
# same library that only shows an empty picture of the window's size every
# 50 ms. Both are measured at window scales 1, 2 and 3 (twinflip --scale N,
# twinflip-floor N), launched, clicked and measured from outside like any
# user's program.
#
# Run by hand, never from ctest or CI: timings are no test. Everything runs on
# an Xvfb of the script's own, with public tools only (Google Benchmark,
# /usr/bin/time, /proc, xdotool). Takes a few minutes.
#
#   bench/measure.sh                               # builds into build-measure
#   TWINFLIP_MEASURE_BUILD=/tmp/b bench/measure.sh # or another build folder
#   TWINFLIP_MEASURE_ONLY="idle title" bench/measure.sh  # only those parts
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TWINFLIP_MEASURE_BUILD:-$root/build-measure}"

# How much of each: enough runs for a median that one hiccup cannot move.
readonly SHOW_RUNS=7         # exec-to-window runs per program
readonly PLAY_RUNS=3         # click sessions per program (CPU and peak memory)
readonly CLICKS=50           # clicks per session ...
readonly PLAY_SECONDS=10     # ... spread evenly over this long
readonly IDLE_RUNS=3         # closing-screen runs per program
readonly IDLE_SECONDS=10     # CPU is read over this long on the closing screen, and idle in play
readonly SETTLE_SECONDS=1    # lets start-up work finish before CPU is read
readonly WINDOW_TIMEOUT=20   # seconds a program may take to show its window

readonly SCALES=(1 2 3)      # window scales measured; 3 needs a 1920 by 1440 window
readonly XVFB_SCREEN=2048x1536x24

# Each program at each scale, as NAME@SCALE, in the order they take turns.
programs=()
for scale in "${SCALES[@]}"; do
    programs+=("twinflip@$scale" "floor@$scale")
done

note() { echo "measure: $*" >&2; }

# ---------------------------------------------------------------- set-up

# What the game's own set-up installs, plus what only measuring needs:
# /usr/bin/time for peak memory, jq to read the benchmark's JSON and the X
# headers for window-probe.
install_tools() {
    TWINFLIP_EXTRA_PACKAGES="time jq libx11-dev" sh "$root/scripts/setup.sh" test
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
cleanup() {
    local group
    for group in "${started_groups[@]}"; do
        kill -TERM -- "-$group" 2>/dev/null || true
    done
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# An X server of our own: no window manager, so a map shows a window at once,
# and nothing else on the desktop competes with the programs measured. Its
# screen holds the window of the largest scale measured.
start_display() {
    Xvfb -displayfd 3 -screen 0 "$XVFB_SCREEN" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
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

# One desktop session shared by all the programs: a home of its own and a
# sound device that throws the sound away (so the game mixes its music as it
# would for a player).
start_session() {
    export HOME="$work/home"
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    printf 'pcm.!default {\n    type null\n}\n' >"$HOME/.asoundrc"
}

# The program's name and scale of NAME@SCALE (scale 1 when none is given).
name_of() { echo "${1%@*}"; }
scale_of() { case "$1" in *@*) echo "${1#*@}" ;; *) echo 1 ;; esac; }

# Sets cmd (the command line) and dir (where it starts) for NAME@SCALE. All
# start in the build tree's sound folder, as the desktop entry starts the game.
program_command() {
    local scale
    scale="$(scale_of "$1")"
    dir="$build/share/twinflip/sounds"
    case "$(name_of "$1")" in
        twinflip) cmd=("$build/bin/twinflip" --scale "$scale") ;;
        floor) cmd=("$build/bench/measure/twinflip-floor" "$scale") ;;
        closing) cmd=("$build/bench/measure/twinflip-closing-screen") ;;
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

# Click number i of a session, as window coordinates "x y": the centres of
# the top-left 4 by 4 cells of the game's play board, on the board whatever
# its size, each picture position times the scale. The floor, whose window is
# the game's at the same scale, is clicked at the same points.
click_point() {
    local i="$1" scale="$2"
    echo "$(((26 + 32 * (i % 4)) * scale)) $(((26 + 32 * (i / 4 % 4)) * scale))"
}

click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1 2>/dev/null || true
}

# twinflip shows its title until a click; the first level's pattern number on
# standard output says play has begun. The title ignores clicks for its first
# five frames, so it is clicked again until the number appears.
start_play() {
    local window="$1" scale="$2" _
    for _ in $(seq 40); do
        [ -s "$out" ] && return 0
        click "$window" $((26 * scale)) $((26 * scale))
        sleep 0.25
    done
    note "twinflip never left its title screen"
    return 1
}

# ---------------------------------------------------------------- figures

# a. Drawing one frame (clear, playfield, pointer, present into a memory
# screen of the window's size), median of Google Benchmark repetitions, at 32
# bits per pixel: the depth the game runs at on a 24-bit desktop. Sets
# draw_ms[BOARD@SCALE] for boards 4 and 8 at every scale measured.
measure_drawing() {
    note "a. frame drawing (Google Benchmark)"
    local json="$work/frame_bench.json" size scale
    declare -gA draw_ms
    local scales
    scales="$(printf '%s' "${SCALES[@]}")"
    if ! "$build/bench/frame_bench" --benchmark_filter="board:[48]/bpp:32/scale:[$scales]\$" \
        --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
        --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>"$work/frame_bench.err"; then
        note "frame_bench failed: $(tail -n3 "$work/frame_bench.err")"
        return 0
    fi
    for scale in "${SCALES[@]}"; do
        for size in 4 8; do
            # The benchmark's own time unit is turned into milliseconds.
            draw_ms[$size@$scale]="$(jq -r --arg name "board:$size/bpp:32/scale:$scale" '
                [.benchmarks[]
                 | select(.aggregate_name == "median")
                 | select(.run_name | endswith("/" + $name))
                 | .real_time * ({"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[.time_unit])][0] // "n/a"' "$json")"
        done
    done
}

# b. From exec to the window shown, median of SHOW_RUNS runs per program and
# scale. One warm-up launch each first, so that every program starts from a
# warm file cache, then the programs take turns so that a slow moment of the
# machine falls on all of them alike. Sets show_ms[NAME@SCALE].
measure_start_up() {
    note "b. exec to window shown ($SHOW_RUNS runs each)"
    declare -gA show_ms
    local -A samples
    local program run line
    for run in $(seq 0 "$SHOW_RUNS"); do
        for program in "${programs[@]}"; do
            program_command "$program"
            if line="$(cd "$dir" && "$probe" --timeout "$WINDOW_TIMEOUT" -- "${cmd[@]}" 2>>"$work/probe.err")"; then
                [ "$run" -eq 0 ] || samples[$program]+=" ${line%% *}"
            else
                note "$program showed no window: $(tail -n1 "$work/probe.err")"
            fi
        done
    done
    for program in "${programs[@]}"; do
        # shellcheck disable=SC2086  # the samples are words
        show_ms[$program]="$(median ${samples[$program]:-})"
        note "  $program exec to window (ms):${samples[$program]:-}"
    done
}

# One click session: start the program under /usr/bin/time, bring it to play,
# read its CPU, click CLICKS times evenly over PLAY_SECONDS, read its CPU
# again, end it and read its peak memory. Sets session_cpu_ms and
# session_rss_kb. Run in this shell, not a subshell, so that the exit trap
# knows the process group it started.
play_session() {
    local program="$1" run="$2"
    local scale time_file="$work/time.$program.$run"
    scale="$(scale_of "$program")"
    launch "$program" /usr/bin/time -f %M -o "$time_file" || return 1
    local pid
    pid="$(program_pid_under "$group")" || { finish "$group"; return 1; }
    if [ "$(name_of "$program")" = twinflip ]; then
        start_play "$window" "$scale" || { finish "$group"; return 1; }
    fi
    sleep "$SETTLE_SECONDS"

    # A window of another size would mean the scale was not taken.
    local width height
    read -r width height <<<"$(window_size "$window")"
    if [ "$width x $height" != "$((640 * scale)) x $((480 * scale))" ]; then
        note "$program: the window is $width by $height, not $((640 * scale)) by $((480 * scale))"
    fi
    local before after start i x y
    before="$(cpu_ms "$pid")"
    start="$(now_ns)"
    for i in $(seq 0 $((CLICKS - 1))); do
        sleep_until_ns $((start + i * PLAY_SECONDS * 1000000000 / CLICKS))
        read -r x y <<<"$(click_point "$i" "$scale")"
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

# c and d. Peak memory and CPU over the click sessions, PLAY_RUNS each per
# program and scale, taking turns. Sets click_cpu_ms[NAME@SCALE] and
# peak_mib[NAME@SCALE], and click_cpu_range[NAME@SCALE] (lowest to highest).
measure_play() {
    note "c, d. $PLAY_RUNS click sessions of ${PLAY_SECONDS}s each"
    declare -gA click_cpu_ms click_cpu_range peak_mib
    local -A cpu_samples rss_samples
    local program run rss
    for run in $(seq "$PLAY_RUNS"); do
        for program in "${programs[@]}"; do
            if play_session "$program" "$run"; then
                cpu_samples[$program]+=" $session_cpu_ms"
                rss_samples[$program]+=" $session_rss_kb"
            else
                note "$program: click session $run failed"
            fi
        done
    done
    for program in "${programs[@]}"; do
        # shellcheck disable=SC2086  # the samples are words
        click_cpu_ms[$program]="$(median ${cpu_samples[$program]:-})"
        # shellcheck disable=SC2086
        click_cpu_range[$program]="$(spread ${cpu_samples[$program]:-})"
        note "  $program CPU (ms):${cpu_samples[$program]:-}; max RSS (KiB):${rss_samples[$program]:-}"
        # shellcheck disable=SC2086
        rss="$(median ${rss_samples[$program]:-})"
        peak_mib[$program]="$(awk -v kb="$rss" 'BEGIN { if (kb == "n/a") print kb; else printf "%.1f", kb / 1024 }')"
    done
}

# The CPU per second the program takes while it waits with no input at all,
# over IDLE_SECONDS once it has settled, into idle_sample; with "in-play",
# the game is first taken to its first level. Fails when there is no figure.
measure_waiting() {
    local program="$1" before after
    if ! launch "$program"; then
        note "$program showed no window"
        return 1
    fi
    if [ "${2:-}" = in-play ] && [ "$(name_of "$program")" = twinflip ]; then
        start_play "$window" "$(scale_of "$program")" || {
            finish "$group"
            return 1
        }
    fi
    sleep "$SETTLE_SECONDS"
    before="$(cpu_ms "$group")"
    sleep "$IDLE_SECONDS"
    after="$(cpu_ms "$group")"
    finish "$group"
    idle_sample="$(awk -v d=$((after - before)) -v s="$IDLE_SECONDS" 'BEGIN { printf "%.1f", d / s }')"
}

# e. CPU per second while the closing screen waits for Esc, against the
# floor's over the same time, median of IDLE_RUNS runs each, at scale 1. The
# closing screen comes from twinflip-closing-screen, which calls the game's
# own closing_screen(): no one waits through 150 levels for it. Sets
# idle_ms[closing] and idle_ms[floor@1].
measure_closing_screen() {
    note "e. closing screen against the floor ($IDLE_RUNS runs of ${IDLE_SECONDS}s each)"
    declare -gA idle_ms
    local -A samples
    local program run
    for run in $(seq "$IDLE_RUNS"); do
        for program in closing floor@1; do
            measure_waiting "$program" && samples[$program]+=" $idle_sample"
        done
    done
    for program in closing floor@1; do
        # shellcheck disable=SC2086  # the samples are words
        idle_ms[$program]="$(median ${samples[$program]:-})"
        note "  $program CPU (ms per s):${samples[$program]:-}"
    done
}

# f. CPU per second while a level waits for its first move, no click at all
# (the meter running down, the pointer still), against the floor at the same
# scale, median of IDLE_RUNS runs each. Sets idle_play_ms[NAME@SCALE] and
# idle_play_range[NAME@SCALE].
measure_idle_play() {
    note "f. idle in play against the floor ($IDLE_RUNS runs of ${IDLE_SECONDS}s each)"
    declare -gA idle_play_ms idle_play_range
    local -A samples
    local program run
    for run in $(seq "$IDLE_RUNS"); do
        for program in "${programs[@]}"; do
            measure_waiting "$program" in-play && samples[$program]+=" $idle_sample"
        done
    done
    for program in "${programs[@]}"; do
        # shellcheck disable=SC2086  # the samples are words
        idle_play_ms[$program]="$(median ${samples[$program]:-})"
        # shellcheck disable=SC2086
        idle_play_range[$program]="$(spread ${samples[$program]:-})"
        note "  $program idle CPU (ms per s):${samples[$program]:-}"
    done
}

# g. CPU per second while the title waits for its first click (the meter
# shimmering, nothing else moving), against the floor at the same scale,
# median of IDLE_RUNS runs each. Sets title_ms[NAME@SCALE] and
# title_range[NAME@SCALE].
measure_title() {
    note "g. the title against the floor ($IDLE_RUNS runs of ${IDLE_SECONDS}s each)"
    declare -gA title_ms title_range
    local -A samples
    local program run
    for run in $(seq "$IDLE_RUNS"); do
        for program in "${programs[@]}"; do
            measure_waiting "$program" && samples[$program]+=" $idle_sample"
        done
    done
    for program in "${programs[@]}"; do
        # shellcheck disable=SC2086  # the samples are words
        title_ms[$program]="$(median ${samples[$program]:-})"
        # shellcheck disable=SC2086
        title_range[$program]="$(spread ${samples[$program]:-})"
        note "  $program title CPU (ms per s):${samples[$program]:-}"
    done
}

# ---------------------------------------------------------------- the table

# The lowest and highest of the numbers given as "low-high"; "n/a" when none.
spread() {
    printf '%s\n' "$@" | grep -E '^[0-9.]+$' | sort -g |
        awk 'NR == 1 { low = $1 } { high = $1 } END { if (NR == 0) print "n/a"; else print low "-" high }'
}

# a / b to two places, or "-" when either is missing.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/ || b == 0) print "-"; else printf "%.2f", a / b }'
}

# Whether a <= b, or "?" when either is missing.
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/) print "?"; else print (a <= b) ? "yes" : "no" }'; }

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

# One line of the table: figure, twinflip, floor, ratio, target, verdict.
table_line() { printf '%-40s %11s %11s %9s  %-14s %s\n' "$@"; }

row() {
    # figure, twinflip, floor, target, verdict
    table_line "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4" "$5"
}

print_table() {
    local cpu_model cores
    cpu_model="$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
    cores="$(nproc)"
    echo
    echo "twinflip measured $(date '+%Y-%m-%d %H:%M %Z') on ${cpu_model:-unknown CPU}, $cores cores," \
        "Linux $(uname -r), load average at start $load_at_start, at the end $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "Release build; Xvfb $XVFB_SCREEN without a window manager; sound to ALSA's null device."
    echo
    table_line figure twinflip floor tf/floor target verdict
    printf '%.0s-' $(seq 100)
    echo

    local scale d8 c f limit
    for scale in "${SCALES[@]}"; do
        echo "scale $scale, window $((640 * scale)) by $((480 * scale)):"
        row "  frame drawing, board 4 (ms)" "$(places 3 "${draw_ms[4@$scale]:-n/a}")" - "" ""
        d8="$(places 3 "${draw_ms[8@$scale]:-n/a}")"
        if [ "$scale" -eq 1 ]; then
            row "  frame drawing, board 8 (ms)" "$d8" - "<= 0.5 ms" "$(verdict "$(at_most "$d8" 0.5)")"
        else
            row "  frame drawing, board 8 (ms)" "$d8" - "" ""
        fi
        row "  exec to window shown (ms)" "${show_ms[twinflip@$scale]:-n/a}" "${show_ms[floor@$scale]:-n/a}" "" ""
        row "  peak memory, max RSS (MiB)" "${peak_mib[twinflip@$scale]:-n/a}" "${peak_mib[floor@$scale]:-n/a}" "" ""
        c="${click_cpu_ms[twinflip@$scale]:-n/a}"
        f="${click_cpu_ms[floor@$scale]:-n/a}"
        limit="$(awk -v f="$f" 'BEGIN { if (f ~ /^[0-9.]+$/) print 1.25 * f; else print "n/a" }')"
        row "  CPU, $CLICKS clicks in ${PLAY_SECONDS} s (ms)" "$c" "$f" "<= 1.25 floor" \
            "$(verdict "$(at_most "$c" "$limit")")"
        row "    lowest-highest of $PLAY_RUNS" "${click_cpu_range[twinflip@$scale]:-n/a}" \
            "${click_cpu_range[floor@$scale]:-n/a}" "" ""
        c="${idle_play_ms[twinflip@$scale]:-n/a}"
        f="${idle_play_ms[floor@$scale]:-n/a}"
        limit="$(awk -v f="$f" 'BEGIN { if (f ~ /^[0-9.]+$/) print 1.1 * f; else print "n/a" }')"
        row "  CPU idle in play, no clicks (ms per s)" "$c" "$f" "<= 1.1 floor" \
            "$(verdict "$(at_most "$c" "$limit")")"
        row "    lowest-highest of $IDLE_RUNS" "${idle_play_range[twinflip@$scale]:-n/a}" \
            "${idle_play_range[floor@$scale]:-n/a}" "" ""
        c="${title_ms[twinflip@$scale]:-n/a}"
        f="${title_ms[floor@$scale]:-n/a}"
        limit="$(awk -v f="$f" 'BEGIN { if (f ~ /^[0-9.]+$/) print 1.1 * f; else print "n/a" }')"
        row "  CPU on the title, no clicks (ms per s)" "$c" "$f" "<= 1.1 floor" \
            "$(verdict "$(at_most "$c" "$limit")")"
        row "    lowest-highest of $IDLE_RUNS" "${title_range[twinflip@$scale]:-n/a}" \
            "${title_range[floor@$scale]:-n/a}" "" ""
        if [ "$scale" -eq 1 ]; then
            local e="${idle_ms[closing]:-n/a}"
            row "  CPU on closing screen (ms per s)" "$e" "${idle_ms[floor@1]:-n/a}" "<= floor" \
                "$(verdict "$(at_most "$e" "${idle_ms[floor@1]:-n/a}")")"
        fi
    done
    echo
    echo "Medians: frame drawing of 9 benchmark repetitions (32 bpp, presented at the scale)," \
        "exec to window of $SHOW_RUNS runs, memory and CPU of $PLAY_RUNS click sessions," \
        "closing screen, idle play and the title of $IDLE_RUNS runs of ${IDLE_SECONDS} s."
    echo "The floor at scale N blits an empty picture of the window's size (cleared once) to the window every 50 ms."
    echo "The closing-screen row's twinflip figure is twinflip-closing-screen (the game's own closing_screen())."
}

# ---------------------------------------------------------------- main

# Whether a part of the table is measured: every part, unless
# TWINFLIP_MEASURE_ONLY names some (drawing, start-up, play, closing, idle,
# title); the others' figures print as n/a.
wanted() {
    [ -z "${TWINFLIP_MEASURE_ONLY:-}" ] && return 0
    case " $TWINFLIP_MEASURE_ONLY " in *" $1 "*) return 0 ;; *) return 1 ;; esac
}

main() {
    declare -gA draw_ms show_ms click_cpu_ms click_cpu_range peak_mib idle_ms idle_play_ms idle_play_range \
        title_ms title_range
    install_tools
    build_tree
    load_at_start="$(cut -d' ' -f1-3 /proc/loadavg)"
    # Drawing first, before any window program shares the machine with it.
    wanted drawing && measure_drawing
    start_display
    start_session
    wanted start-up && measure_start_up
    wanted play && measure_play
    wanted closing && measure_closing_screen
    wanted idle && measure_idle_play
    wanted title && measure_title
    print_table
}

main "$@"
