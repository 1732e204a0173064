#!/usr/bin/env bash
# Start-up counted in instructions: the program and the bare window (bench/BareWindow.cpp)
# each run under callgrind from exec to the end of their first painted frame (the first
# return from QBackingStore::flush), at QT_SCALE_FACTOR 1 and 2, on a private Xvfb. Unlike
# wall time, the counts do not move with the machine's load. Beside each count, a checksum
# of the window's pixels on the screen (bench/WindowChecksum.cpp), so that a change that
# alters what the window shows is seen. Builds nothing.
#
# Usage: bench/startup-instructions.sh BUILD_DIR     (e.g. bench/startup-instructions.sh build)
# Goals: the program at most 1.00 times the bare window at scale 1, 1.10 times at scale 2.
# Wall time and peak memory: bench/run-benchmarks.sh BUILD_DIR startup.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
program=$build/bartkringel
bare=$build/bench/bare_window
checksum=$build/bench/window_checksum
for file in "$program" "$bare" "$checksum"; do
    [ -x "$file" ] || { echo "missing $file: build $build first" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "missing valgrind: run scripts/setup" >&2; exit 1; }

display=
for n in $(seq 57 99); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
work=$(mktemp -d)
run_pid=
cleanup() {
    [ -z "$run_pid" ] || kill "$run_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Instructions to the first painted frame and the window's checksum: "count checksum".
measure() {
    local binary=$1 title=$2 scale=$3 dump count sum
    rm -f "$work"/callgrind.*
    QT_SCALE_FACTOR=$scale valgrind --tool=callgrind --dump-after='QBackingStore::flush*' \
        --callgrind-out-file="$work/callgrind.%p" "$binary" >/dev/null 2>"$work/valgrind.log" &
    run_pid=$!
    dump=
    for _ in $(seq 1200); do # the first dump: up to two minutes under callgrind
        dump=$(find "$work" -name 'callgrind.*.1' | head -n 1)
        [ -n "$dump" ] && break
        sleep 0.1
    done
    [ -n "$dump" ] || { echo "no painted frame from $binary: see $work/valgrind.log" >&2; exit 1; }
    sum=$("$checksum" "$title" 20000 | sed -n 's/^checksum=\([^ ]*\).*/\1/p')
    kill "$run_pid" 2>/dev/null || true
    wait "$run_pid" 2>/dev/null || true
    run_pid=
    count=$(awk '/^(summary|totals):/ { print $2; exit }' "$dump")
    echo "$count ${sum:-none}"
}

printf '%-8s %-14s %16s %8s   %s\n' scale program instructions ratio "window checksum"
for scale in 1 2; do
    read -r bare_count bare_sum < <(measure "$bare" Bare "$scale")
    read -r prog_count prog_sum < <(measure "$program" Bartkringel "$scale")
    ratio=$(awk -v p="$prog_count" -v b="$bare_count" 'BEGIN { printf "%.2f", p / b }')
    printf '%-8s %-14s %16s %8s   %s\n' "$scale" bare_window "$bare_count" "" "$bare_sum"
    printf '%-8s %-14s %16s %8s   %s\n' "$scale" bartkringel "$prog_count" "$ratio" "$prog_sum"
done
