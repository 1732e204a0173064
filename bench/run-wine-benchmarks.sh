#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program's figures under Wine, against a given static Qt for Windows (as
# scripts/build-windows makes one): builds what it needs into OUT_DIR, then, on a private
# Xvfb with openbox, in a Wine folder of its own, runs the frame-step benchmark and
# alternating start-ups of bartkringel.exe and the bare window, and prints their medians.
#
# Usage: bench/run-wine-benchmarks.sh [--qt QT_PREFIX] [--pairs N] [--repetitions N] [--cpus LIST] OUT_DIR
#   --qt:          the Windows Qt (default build-windows/qt of this tree)
#   --pairs:       start-up pairs (program, bare window), 18 unless told
#   --repetitions: of the frame-step benchmark, 3 unless told
#   --cpus:        run the Wine part on these CPUs only (taskset -c LIST), e.g. 12-14
# Into OUT_DIR: Google Benchmark for Windows (from Debian's source, as apt-get source gives
# it), a Linux build of this tree for the probes (startup_probe, x_helper), the Windows
# build, the Wine folder, logs/ and the figures (results.txt, framestep.txt, startup-runs.txt).
# A rerun in the same OUT_DIR rebuilds only what changed.
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)

qt=$tree/build-windows/qt
pairs=18
repetitions=3
cpus=
usage() {
    echo "usage: $0 [--qt QT_PREFIX] [--pairs N] [--repetitions N] [--cpus LIST] OUT_DIR" >&2
    exit 2
}
while [ $# -gt 1 ]; do
    case $1 in
        --qt) qt=$2 ;;
        --pairs) pairs=$2 ;;
        --repetitions) repetitions=$2 ;;
        --cpus) cpus=$2 ;;
        *) usage ;;
    esac
    shift 2
done
if [ $# -ne 1 ] || ! [[ $pairs =~ ^[1-9][0-9]*$ && $repetitions =~ ^[1-9][0-9]*$ ]]; then
    usage
fi
qt=$(cd "$qt" && pwd)
[ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ] || { echo "no Windows Qt in $qt (scripts/build-windows --qt)" >&2; exit 1; }
mkdir -p "$1"
out=$(cd "$1" && pwd)
logs=$out/logs
mkdir -p "$logs"
for tool in x86_64-w64-mingw32-g++-posix wine wineserver wineboot Xvfb openbox cmake ninja; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup --windows" >&2; exit 1; }
done
log() { echo "... $* ($(date +%T))" >&2; }
# Builds run beside other work: gently, and on at most four cores.
build() { nice -n 10 cmake --build "$@" -j4; }
# COMMAND... with its output in logs/NAME.log, shown only if it fails.
logged() {
    local name=$1
    shift
    "$@" >"$logs/$name.log" 2>&1 || { tail -40 "$logs/$name.log" >&2; echo "failed: see $logs/$name.log" >&2; exit 1; }
}

# Wine's settings for everything here: this folder's own Wine folder, no debug output, and
# no dialogs offering Wine's .NET and HTML parts. Windows programs get no QT_ variables.
export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset QT_QPA_PLATFORM QT_SCALE_FACTOR

# --- 1. Google Benchmark for Windows: Debian's source, cross-built static, without its tests. ---
benchmark=$out/benchmark-windows
if [ ! -f "$benchmark/lib/cmake/benchmark/benchmarkConfig.cmake" ]; then
    if [ ! -d "$out/benchmark-source" ]; then
        log "Google Benchmark: Debian's source (apt-get source benchmark)"
        rm -rf "$out/benchmark-fetch"
        mkdir -p "$out/benchmark-fetch"
        (cd "$out/benchmark-fetch" && logged benchmark-source apt-get source benchmark) || {
            echo "apt-get source needs deb-src lines: scripts/fetch-qt-source adds them" >&2
            exit 1
        }
        mv "$out"/benchmark-fetch/benchmark-*/ "$out/benchmark-source"
        rm -rf "$out/benchmark-fetch"
    fi
    log "Google Benchmark: build for Windows"
    version=$(sed -n '1s/^benchmark (\([0-9.]*\).*/\1/p' "$out/benchmark-source/debian/changelog")
    logged benchmark-configure cmake -S "$out/benchmark-source" -B "$out/benchmark-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$tree/packaging/windows/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$benchmark" -DBUILD_SHARED_LIBS=OFF -DGIT_VERSION="$version" \
        -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
        -DBENCHMARK_INSTALL_DOCS=OFF
    logged benchmark-build build "$out/benchmark-build"
    logged benchmark-install cmake --install "$out/benchmark-build"
fi

# --- 2. The Linux side's probes: the start-up probe and the end-to-end tests' X helper. ---
host=$out/host
log "probes: Linux build of startup_probe and x_helper"
logged host-configure cmake -S "$tree" -B "$host" -G Ninja -DBUILD_TESTING=ON -DBARTKRINGEL_WERROR=ON
logged host-build build "$host" --target startup_probe x_helper
probe=$host/bench/startup_probe
x_helper=$host/tests/e2e/x_helper

# --- 3. A Wine folder of this run's own. ---
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log "Wine: a Wine folder of its own"
    logged wineboot wineboot --init
    wineserver --wait
fi

# --- 4. The Windows build, configured as scripts/build-windows does, with the benchmarks. ---
program=$out/program
toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
# Another Qt needs a new build folder: the toolchain is read once.
if [ -f "$program/CMakeCache.txt" ] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$program/CMakeCache.txt" &&
    ! grep -qxF "CMAKE_TOOLCHAIN_FILE:UNINITIALIZED=$toolchain" "$program/CMakeCache.txt"; then
    rm -rf "$program"
fi
log "Windows build against $qt"
logged program-configure cmake -S "$tree" -B "$program" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
    -DBUILD_TESTING=ON -DBARTKRINGEL_WERROR=ON -Dbenchmark_DIR="$benchmark/lib/cmake/benchmark" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=$WINEDEBUG;WINEDLLOVERRIDES=$WINEDLLOVERRIDES;$tree/packaging/windows/wine-run"
logged program-build build "$program" --target bartkringel bare_window bench_framestep
wineserver --wait # the icon tool's server, before this run's own
for file in "$program"/{bartkringel,bare_window,bench_framestep}.exe; do
    [ -f "$file" ] || { echo "the build made no $file" >&2; exit 1; }
done

# --- 5. From here on the measurements: on the CPUs named, with all they start. ---
[ -z "$cpus" ] || taskset -pc "$cpus" $$ >/dev/null
wine=$(command -v wine)
server_pid=
# shellcheck source=bench/private-x.sh
. "$tree/bench/private-x.sh"
end_first() {
    [ -n "$server_pid" ] || return 0
    wineserver --kill 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
}
# A Windows desktop always has a window manager, and Wine waits for one to place a window.
start_openbox
# One Wine server for the whole run, kept up between programs (-p), with Wine's own services
# (explorer, services, plugplay, ...) started before the first measured run and left running:
# every run, of either program, finds Wine as warm as the one before.
wineserver --foreground --persistent &
server_pid=$!
"$wine" cmd /c exit </dev/null >/dev/null 2>&1

rows=()
row() { rows+=("$(printf '%-40s %12s %12s %8s %8s   %s' "$@")"); }
section() { rows+=("" "$1"); }
# CPU time of the Wine server so far [ms], from the scheduler's nanosecond count.
server_cpu_ms() { awk '{ printf "%.1f", $1 / 1e6 }' /proc/"$server_pid"/schedstat; }
# The whole machine's busy share since the "cpu" line given (of /proc/stat), in per cent,
# this run's own work included; the guest fields are in the user time already.
busy_since() {
    awk -v before="$1" 'BEGIN { split(before, b, " ") }
        /^cpu / { for (i = 2; i <= 9; i++) { total += $i - b[i]; if (i == 5 || i == 6) idle += $i - b[i] } }
        END { printf "%.0f", 100 * (total - idle) / total }' /proc/stat
}
machine() { echo "load average $(cut -d' ' -f1-3 /proc/loadavg), ${cpus:+on CPUs $cpus of }$(nproc --all) CPUs"; }

size_kb() { echo $(($(stat -c %s "$1") / 1024)); }
rows+=("Under Wine ($(wine --version)) with the Qt of $qt" "machine at the start: $(machine)"
    "bartkringel.exe $(size_kb "$program/bartkringel.exe") KiB, bare_window.exe $(size_kb "$program/bare_window.exe") KiB")

# --- 6. Painting cost per step: the frame-step benchmark's own table. ---
log "frame-step benchmark, $repetitions repetitions"
stat_before=$(grep '^cpu ' /proc/stat)
"$wine" "$program/bench_framestep.exe" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true 2>&1 | tr -d '\r' >"$out/framestep.txt"
section "Painting under Wine: the frame-step benchmark, $repetitions repetitions (machine $(busy_since "$stat_before") % busy)"
while IFS= read -r line; do
    rows+=("  $line")
done < <(sed -n '/^-----/,$p' "$out/framestep.txt")

# --- 7. Start-up time and peak memory against the bare window, in alternating pairs. ---
# As on Linux (bench/run-benchmarks.sh): both files first out of the page cache, a warm-up
# run each, then the pairs; the figures are medians. startup_probe forks wine, which runs the
# .exe in its own process: the time from the fork to the map of the window's frame, and that
# process's CPU time and peak resident set (Wine's own libraries included). The Wine server's
# CPU time over each run (start, a second idle, end) is counted beside it.
out_of_cache() { sync "$1" && dd if="$1" iflag=nocache count=0 status=none; }
declare -A runs=()
measure() { # NAME EXE: one run, its figures appended to runs[NAME.<key>]
    local line before after key
    before=$(server_cpu_ms)
    line=$("$probe" "$wine" "$2")
    after=$(server_cpu_ms)
    line="$line server_cpu_ms=$(calc %.1f "$after - $before")"
    echo "$1 $line" >>"$out/startup-runs.txt"
    for key in "${keys[@]}"; do
        runs[$1.$key]+="$(field "$key" <<<"$line") "
    done
}
keys=(startup_ms cpu_to_map_ms cpu_ms server_cpu_ms vmhwm_kb)
values() { tr ' ' '\n' <<<"${runs[$1]}" | grep .; }
# KEY LABEL [NOTE]: both medians, the ratio of the medians and the median of the pairs' ratios.
startup_row() {
    local p b pair
    p=$(values "program.$1" | median) b=$(values "bare.$1" | median)
    pair=$(paste <(values "program.$1") <(values "bare.$1") | awk '{ print $1 / $2 }' | median)
    row "$2" "$p" "$b" "$(calc %.2f "$p / $b")" "$(calc %.2f "$pair")" "${3:-}"
}
log "start-up: 1 warm-up + $pairs pairs"
: >"$out/startup-runs.txt"
out_of_cache "$program/bartkringel.exe"
out_of_cache "$program/bare_window.exe"
"$probe" "$wine" "$program/bartkringel.exe" >/dev/null
"$probe" "$wine" "$program/bare_window.exe" >/dev/null
stat_before=$(grep '^cpu ' /proc/stat)
for _ in $(seq "$pairs"); do
    measure program "$program/bartkringel.exe"
    measure bare "$program/bare_window.exe"
done
section "Start-up under Wine: fork of wine to the map, medians of $pairs alternating pairs (machine $(busy_since "$stat_before") % busy)"
row "" bartkringel bare_window ratio pairs "ratio: of the medians; pairs: the median of the pairs' ratios"
startup_row startup_ms "start-up [ms]"
startup_row cpu_to_map_ms "CPU time until mapped [ms]" "the .exe's process alone"
startup_row cpu_ms "CPU time, whole run [ms]" "start-up, a second idle and the end"
startup_row server_cpu_ms "Wine server CPU time, whole run [ms]"
startup_row vmhwm_kb "peak RSS (VmHWM) [kB]" "a second after the map; Wine's libraries included"
rows+=("" "machine at the end: $(machine)")
printf '%s\n' "${rows[@]}" | tee "$out/results.txt"
