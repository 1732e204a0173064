#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark and probe against an existing build on a private Xvfb and prints a
# table of figures. Builds nothing.
#
# Usage: bench/run-benchmarks.sh BUILD_DIR [startup|instructions|wakeups]   (e.g. bench/run-benchmarks.sh build)
#   startup:      only the start-up and memory figures (STARTUP_RUNS runs each, 21 unless set).
#   instructions: only start-up in instructions under callgrind, with the window's checksum.
#   wakeups:      only the wake-ups, at rest (WAKEUP_SECONDS each, 20 unless set) and drawing.
set -euo pipefail

[ $# -eq 1 ] || { [ $# -eq 2 ] && [[ $2 =~ ^(startup|instructions|wakeups)$ ]]; } ||
    { echo "usage: $0 BUILD_DIR [startup|instructions|wakeups]" >&2; exit 2; }
build=$(cd "$1" && pwd)
only=${2:-}
program=$build/bartkringel
tools=$build/bench
x_helper=$build/tests/e2e/x_helper # the X server, openbox and windows, as the end-to-end tests see them
for file in "$program" "$x_helper" "$tools"/{bare_window,startup_probe,startup_breakdown,bench_framestep,bench_sequences}; do
    [ -x "$file" ] || { echo "missing $file: build $build first" >&2; exit 1; }
done

# --- A private X server on a free display; everything started here is ended on exit. ---
app_pid=
# shellcheck source=bench/private-x.sh
. "$(dirname "$0")/private-x.sh"
end_first() { [ -z "$app_pid" ] || end_process "$app_pid"; }
export QT_QPA_PLATFORM=xcb

# --- Helpers. ---
rows=()
row() { rows+=("$(printf '%-46s %14s   %s' "$1" "$2" "${3:-}")"); }
section() { rows+=("" "$1"); }
log() { echo "... $*" >&2; }

start_program() { # [BINARY TITLE]: the program unless told
    local binary=${1:-$program} title=${2:-Bartkringel}
    "$binary" >/dev/null 2>&1 &
    app_pid=$!
    window=$("$x_helper" find "$title" 10000)
}
stop_program() {
    end_process "$app_pid"
    app_pid=
}
# Context switches of all the program's threads so far: each one is a wake-up or a preemption.
switches() {
    cat /proc/"$app_pid"/task/*/status |
        awk '/^(non)?voluntary_ctxt_switches:/ { sum += $2 } END { print sum }'
}
# Waits for a quiet second (at most one switch), for at most idle_wait_s: the first paint,
# the warm-up job after it and the program's first second are over by then.
idle_wait_s=15
wait_until_idle() {
    local before after
    for _ in $(seq "$idle_wait_s"); do
        before=$(switches); sleep 1; after=$(switches)
        [ $((after - before)) -le 1 ] && return 0
    done
    log "$1 never had a quiet second in $idle_wait_s s"
}
# Sets rest_rate to the context switches per second of BINARY with its window TITLE at rest,
# over wakeup_seconds.
wakeup_seconds=${WAKEUP_SECONDS:-20}
rest_rate=
rate_at_rest() {
    local before after
    start_program "$1" "$2"
    wait_until_idle "$2"
    before=$(switches); sleep "$wakeup_seconds"; after=$(switches)
    stop_program
    rest_rate=$(calc %.2f "($after - $before) / $wakeup_seconds")
}

# Wake-ups at rest, against the bare window, without a window manager and under openbox;
# and during a drawing phase for comparison.
wakeups_section() {
    local program_rate with_wm where phase_rate x y geometry before after
    log "wake-ups: ${wakeup_seconds} s at rest for each program, bare and under openbox; 10 s in a drawing phase"
    section "Wake-ups (context switches of all threads per second)"
    for with_wm in no yes; do
        [ "$with_wm" = no ] || start_openbox
        rate_at_rest "$program" Bartkringel
        program_rate=$rest_rate
        rate_at_rest "$tools/bare_window" Bare
        [ "$with_wm" = no ] || stop_openbox
        where=$([ "$with_wm" = no ] && echo "no window manager" || echo openbox)
        row "at rest, $where [1/s]" "$program_rate" "over $wakeup_seconds s; goal <= 0.2"
        row "bare_window at rest, $where [1/s]" "$rest_rate" "the yardstick"
    done
    start_program "$program" Bartkringel
    wait_until_idle Bartkringel
    xdotool windowfocus --sync "$window"
    xdotool key Return
    sleep 10.5 # the talk, after which "Mal mich!" is offered
    geometry=$(xwininfo -id "$window")
    x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
    y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")
    xdotool mousemove $((x + 136)) $((y + 390)) click 1
    sleep 1
    before=$(switches); sleep 10; after=$(switches)
    phase_rate=$(calc %.1f "($after - $before) / 10")
    stop_program
    row "drawing phase [1/s]" "$phase_rate" "over 10 s, for comparison; client origin ($x,$y)"
}

# --- 1. Start-up in instructions: unlike wall time, the counts do not move with the machine's
# load. Each program runs under callgrind from exec to the end of its first painted frame (the
# first return from QBackingStore::flush); beside each count, a checksum of the window's pixels
# on the screen (x_helper checksum), so that a change that alters what it shows is seen.
# Prints "count checksum".
instructions() {
    local binary=$1 title=$2 scale=$3 dump= count sum
    rm -f "$runtime_dir"/callgrind.*
    QT_SCALE_FACTOR=$scale valgrind --tool=callgrind --dump-after='QBackingStore::flush*' \
        --callgrind-out-file="$runtime_dir/callgrind.%p" "$binary" >/dev/null 2>&1 &
    app_pid=$!
    for _ in $(seq 1200); do # up to two minutes under callgrind
        dump=$(find "$runtime_dir" -name 'callgrind.*.1' | head -n 1)
        [ -n "$dump" ] && break
        sleep 0.1
    done
    sum=$("$x_helper" checksum "$title" 20000 | sed -n 's/^checksum=\([^ ]*\).*/\1/p')
    stop_program
    count=$(awk '/^(summary|totals):/ { print $2; exit }' "${dump:-/dev/null}")
    echo "${count:-none} ${sum:-none}"
}
instructions_section() {
    local scale=$1 bare_count bare_sum prog_count prog_sum goal
    command -v valgrind >/dev/null || { echo "missing valgrind: run scripts/setup" >&2; exit 1; }
    log "instructions to the first painted frame at scale $scale"
    read -r bare_count bare_sum < <(instructions "$tools/bare_window" Bare "$scale")
    read -r prog_count prog_sum < <(instructions "$program" Bartkringel "$scale")
    goal=$([ "$scale" = 1 ] && echo 1.00 || echo 1.10)
    section "Start-up in instructions at QT_SCALE_FACTOR=$scale (exec to the first painted frame, callgrind)"
    row "bartkringel [instructions]" "$prog_count" "window checksum $prog_sum"
    row "bare_window [instructions]" "$bare_count" "window checksum $bare_sum"
    row "instructions ratio" "$(calc %.2f "$prog_count / $bare_count")" "goal <= $goal"
}
if [ "$only" = wakeups ]; then
    wakeups_section
    printf '%s\n' "${rows[@]}"
    exit 0
fi
if [ "$only" != startup ]; then
    instructions_section 1
    instructions_section 2
fi
if [ "$only" = instructions ]; then
    printf '%s\n' "${rows[@]}"
    exit 0
fi

# --- 2. Start-up time and peak memory against a bare window, alternating runs. ---
# The yardstick (bench/BareWindow.cpp) is a plain window of the same size with one button and
# one label. Runs alternate between the two programs, so that load from elsewhere on the
# machine falls on both alike; the figures are medians.
#
# Both programs' files are first put out of the page cache, so that the warm-up reads them in as
# a program is read after a restart, a few pages at a time. A file just built or installed is
# held in the large blocks it was written in, and on kernels with large page-cache folios the
# first touch of such a block maps all of it: the program's built-in pictures and fonts would
# count megabytes it never reads.
startup_runs=${STARTUP_RUNS:-21}
out_of_cache() { sync "$1" && dd if="$1" iflag=nocache count=0 status=none; }
startup_section() {
    local scale=$1 line pm bm pk bk pc bc pt bt
    local -a prog_ms=() prog_kb=() prog_cpu=() prog_map=() bare_ms=() bare_kb=() bare_cpu=() bare_map=()
    log "start-up at scale $scale: 1 warm-up + $startup_runs runs each"
    out_of_cache "$program"
    out_of_cache "$tools/bare_window"
    QT_SCALE_FACTOR=$scale "$tools/startup_probe" "$program" >/dev/null
    QT_SCALE_FACTOR=$scale "$tools/startup_probe" "$tools/bare_window" >/dev/null
    for _ in $(seq "$startup_runs"); do
        line=$(QT_SCALE_FACTOR=$scale "$tools/startup_probe" "$program")
        prog_ms+=("$(field startup_ms <<<"$line")") prog_kb+=("$(field vmhwm_kb <<<"$line")")
        prog_cpu+=("$(field cpu_ms <<<"$line")") prog_map+=("$(field cpu_to_map_ms <<<"$line")")
        line=$(QT_SCALE_FACTOR=$scale "$tools/startup_probe" "$tools/bare_window")
        bare_ms+=("$(field startup_ms <<<"$line")") bare_kb+=("$(field vmhwm_kb <<<"$line")")
        bare_cpu+=("$(field cpu_ms <<<"$line")") bare_map+=("$(field cpu_to_map_ms <<<"$line")")
    done
    pm=$(printf '%s\n' "${prog_ms[@]}" | median) bm=$(printf '%s\n' "${bare_ms[@]}" | median)
    pk=$(printf '%s\n' "${prog_kb[@]}" | median) bk=$(printf '%s\n' "${bare_kb[@]}" | median)
    pc=$(printf '%s\n' "${prog_cpu[@]}" | median) bc=$(printf '%s\n' "${bare_cpu[@]}" | median)
    pt=$(printf '%s\n' "${prog_map[@]}" | median) bt=$(printf '%s\n' "${bare_map[@]}" | median)
    section "Start-up at QT_SCALE_FACTOR=$scale (fork to map; medians of $startup_runs alternating runs)"
    row "bartkringel start-up [ms]" "$pm"
    row "bare_window start-up [ms]" "$bm"
    row "start-up ratio" "$(calc %.2f "$pm / $bm")" "goal <= 1.25; load average $(cut -d' ' -f1 /proc/loadavg)"
    row "bartkringel CPU time until mapped [ms]" "$pt"
    row "bare_window CPU time until mapped [ms]" "$bt"
    row "CPU time until mapped ratio" "$(calc %.2f "$pt / $bt")" "less sensitive to other load"
    row "bartkringel CPU time, whole run [ms]" "$pc" "start-up, warm-up and a second idle"
    row "bare_window CPU time, whole run [ms]" "$bc"
    row "CPU time ratio, whole run" "$(calc %.2f "$pc / $bc")"
    row "bartkringel peak RSS (VmHWM) [kB]" "$pk" "a second after the map, warm-up included"
    row "bare_window peak RSS (VmHWM) [kB]" "$bk"
    row "peak RSS ratio" "$(calc %.2f "$pk / $bk")" "goal <= $([ "$scale" = 1 ] && echo 1.15 || echo 1.20)"
}
startup_section 1
startup_section 2
section "Start-up steps of bartkringel (one run; time of the step, RSS after it)"
while read -r step ms kb; do
    row "  $step [ms]" "${ms#ms=}" "RSS ${kb#rss_kb=} kB"
done < <("$tools/startup_breakdown" 2>/dev/null)
if [ "$only" = startup ]; then
    printf '%s\n' "${rows[@]}"
    exit 0
fi

# --- 3. Painting cost per step (Google Benchmark, medians of 10 repetitions). ---
log "frame-step benchmarks"
csv=$("$tools/bench_framestep" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null)
bench_row() {
    local real cpu
    real=$(awk -F, -v n="\"$1_median\"" '$1 == n { printf "%.0f", $3 }' <<<"$csv")
    cpu=$(awk -F, -v n="\"$1_median\"" '$1 == n { printf "%.0f", $4 }' <<<"$csv")
    row "$2 [ns, wall]" "$real" "cpu $cpu ns${3:+; $3}"
}
section "Painting (median of 10 repetitions)"
bench_row frameStep "frame step show+repaint+hide" "goal < 500000 ns"
bench_row liveDot "live-painting dot"
bench_row replaySegment "replay line segment"

# --- 4. Sequence wall times on the real clock. ---
log "sequences on real time (about 2 minutes)"
seq_out=$("$tools/bench_sequences" 2>/dev/null)
deviation() { calc '%+.2f %%' "($1 - $2) / $2 * 100"; }
seq_row() {
    local value
    value=$(field "$1" <<<"$seq_out")
    row "$2 [s]" "$value" "target $3 s, off by $(deviation "$value" "$3"); goal within 1 %"
}
section "Sequences on real time (one run each)"
seq_row talk_s "talk (Hallo)" 9.8
seq_row subtitled_talk_s "subtitled talk (BitBtn2)" 18.525
seq_row wobble_s "wobble (Beweg mich!)" 8.0
seq_row replay_1000_strokes_s "replay of 1000 strokes, minus 6 s" 30.0
# The goals follow the build's timings: its countdown's first beat may come early, and the
# sampler should store 99 % of what a whole phase has room for.
[ -x "$build/tools/print_timings" ] || { echo "missing $build/tools/print_timings: build $build first" >&2; exit 1; }
timings=$("$build/tools/print_timings")
phase_ms=$(field phase_ms <<<"$timings") beat_ms=$(field countdown_ms <<<"$timings")
sampler_ms=$(field sampler_ms <<<"$timings") samples_per_phase=$(field samples_per_phase <<<"$timings")
phase_s=$(field phase_s <<<"$seq_out") slots=$(field phase_slots <<<"$seq_out")
row "drawing phase length [s]" "$phase_s" \
    "countdown beat runs free: $(calc %g "($phase_ms - $beat_ms) / 1000")..$(calc %g "$phase_ms / 1000") s"
row "slots stored in the phase" "$slots" \
    "goal >= $((samples_per_phase * 99 / 100)); the phase has room for $(calc %d "int($phase_s * 1000 / $sampler_ms)")"
row "sampler rate [slots/s]" "$(calc %.1f "$slots / $phase_s")" "$(calc %g "1000 / $sampler_ms") at best"

# --- 5. Window-manager pings answered during a talk. ---
log "pings during a talk"
start_program
xdotool windowfocus --sync "$window"
xdotool key Return
ping_out=$("$x_helper" ping-probe "$window" 20 400)
stop_program
section "_NET_WM_PING round trip during a talk (20 pings, 400 ms apart)"
row "median latency [ms]" "$(field median_ms <<<"$ping_out")"
row "max latency [ms]" "$(field max_ms <<<"$ping_out")" "goal < 100"
row "pings lost" "$(field lost <<<"$ping_out")"
row "talk frames seen while pinging" "$(field frames_seen <<<"$ping_out")" "> 1: the talk was running"

# --- 6. Wake-ups. ---
wakeups_section
printf '%s\n' "${rows[@]}"
