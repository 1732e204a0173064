#!/usr/bin/env bash
# Seeded random real X input against the real program on a private Xvfb, for as long as
# asked, and figures about what the program did meanwhile. A measurement, not a test: it
# fails nothing, it reports.
#
# Usage: bench/random-input.sh [OPTIONS] BINARY MINUTES [SEED]
#   BINARY    the program, e.g. build/bartkringel or build-sanitize/bartkringel
#   MINUTES   how long to send input; decimals allowed (0.5)
#   SEED      a number; the same seed sends the same actions on the same schedule,
#             which only the program's restarts shift (default: from the clock)
# Options:
#   --out DIR              logs and the report (default /tmp/bartkringel-soak-SEED,
#                          with --kill-x-after /tmp/bartkringel-killx-SEED)
#   --kill-x-after SECONDS instead of random input (MINUTES is then unused): play a
#                          visit (Hallo at 0.5 s, "Mal mich!" at 10.6 s, strokes on the
#                          picture until 50 s, "Las mal Sehen!" at 51 s), kill the X
#                          server with SIGKILL SECONDS after the window appeared and
#                          report how the program ended: exit code, time to exit, its
#                          last stderr lines
#   --weights C:D:K:X      relative weights of clicks, drags, keys and close requests
#                          (default 560:180:230:20; close 0 for one long run
#                          whose RSS slope means most)
#   --ping-ms MS           interval of _NET_WM_PING probes (default 2000)
#   --rss-every SECONDS    interval of VmRSS samples (default 5)
#   --rss-warmup SECONDS   RSS slope only from this far into a run (default 300)
#   --dry-run              print the actions SEED would send in MINUTES (index, ms, -,
#                          what), on a virtual clock, without X or the program
#
# What it does: starts Xvfb on a free display, openbox with a small configuration of its
# own (alt+F4 closes the focused window; no menus, no title-bar buttons, no moving or
# resizing, so that random clicks outside the window land on the bare desktop), compiles
# bench/soak-x.c into the output folder (window state, close requests, pings), starts the
# program and sends actions with xdotool: clicks (single, double, right) on every button,
# on the picture, the labels, anywhere in and outside the window; left-button drags in
# and out of the window; Return, space, Tab, Escape, letters; close requests, either
# alt+F4 through openbox or _NET_CLOSE_WINDOW (openbox then sends WM_DELETE_WINDOW).
# After each action a pause: mostly 50 ms..2 s, one in eight 10..45 s, so that drawing
# phases and sequences run out now and then.
#
# It restarts the program whenever it exits and records each exit code; an exit code
# other than 0, or an exit with no close request pending, is a finding. If the window
# has gone but the process still runs 30 s after a close request (and 10 s after the
# window went), that is "close lost": recorded with the seed and the action indices, the
# process killed and restarted. A window that goes without a close request is recorded
# and handled the same way, and so is the program's failure box. Meanwhile it pings the
# window (a reply later than 10 s counts as unanswered), samples VmRSS and keeps each
# run's stderr, whose sanitizer reports it counts; ASAN_OPTIONS and UBSAN_OPTIONS default
# to detect_leaks=1:abort_on_error=0 and print_stacktrace=1.
#
# Files in the output folder: report.txt, actions.log (index, ms since start, run, what),
# events.log, pings.log, rss.tsv, run-N.stderr and run-N.stdout.
set -uo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)

usage() { awk '/^# What it does/ { exit } /^# Usage:/ { on = 1 } on' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

# --- Arguments. ---
out='' kill_x_after='' dry_run=0 weights=560:180:230:20 ping_ms=2000 rss_every=5 rss_warmup=300
while [ $# -gt 0 ]; do
    case $1 in
    --out) out=$2; shift 2 ;;
    --kill-x-after) kill_x_after=$2; shift 2 ;;
    --weights) weights=$2; shift 2 ;;
    --dry-run) dry_run=1; shift ;;
    --ping-ms) ping_ms=$2; shift 2 ;;
    --rss-every) rss_every=$2; shift 2 ;;
    --rss-warmup) rss_warmup=$2; shift 2 ;;
    -h | --help) usage ;;
    --*) echo "unknown option $1" >&2; usage ;;
    *) break ;;
    esac
done
[ $# -ge 2 ] && [ $# -le 3 ] || usage
binary=$(realpath "$1" 2>/dev/null) || binary=$1
minutes=$2
seed=${3:-$(($(date +%s) % 100000))}
[ -x "$binary" ] || { echo "not an executable: $1" >&2; exit 2; }
[[ $seed =~ ^[0-9]+$ ]] || { echo "SEED must be a number" >&2; exit 2; }
[[ $minutes =~ ^[0-9]*\.?[0-9]+$ ]] || { echo "MINUTES must be a number" >&2; exit 2; }
[[ $weights =~ ^[0-9]+:[0-9]+:[0-9]+:[0-9]+$ ]] || { echo "--weights wants C:D:K:X" >&2; exit 2; }
IFS=: read -r w_click w_drag w_key w_close <<<"$weights"
w_total=$((w_click + w_drag + w_key + w_close))
[ "$w_total" -gt 0 ] || { echo "--weights are all zero" >&2; exit 2; }
for tool in Xvfb openbox xdotool xdpyinfo cc; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup" >&2; exit 1; }
done
duration_ms=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60000 }')

if [ -n "$kill_x_after" ]; then out=${out:-/tmp/bartkringel-killx-$seed}; else out=${out:-/tmp/bartkringel-soak-$seed}; fi
prepare_out() {
    mkdir -p "$out" || exit 1
    out=$(cd "$out" && pwd)
    rm -f "$out"/{report.txt,actions.log,events.log,pings.log,rss.tsv,openbox.log,xvfb.log} \
        "$out"/run-*.stderr "$out"/run-*.stdout
}
state=$(mktemp -d)
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"

# --- Clock and random numbers. Nothing random is drawn anywhere but the action loop, so
# the same seed gives the same actions whatever the program does. ---
now=0
tick() { local t=${EPOCHREALTIME/./}; now=$((t / 1000 - t0)); } # ms since start, in $now
t0=0
tick
t0=$now
now=0
rng=$((seed % 2147483646 + 1))
r=0
rand() { rng=$((rng * 48271 % 2147483647)); r=$((rng % $1)); } # 0 <= $r < $1 (Park-Miller)
for _ in 1 2 3 4 5 6 7 8; do rand 2; done

# --- Helpers for the logs. ---
event() { tick; echo "$now ${run:-0} $*" >>"$out/events.log"; }
secs() { awk -v ms="$1" 'BEGIN { printf "%.1f", ms / 1000 }'; }
atomic_write() { echo "$2" >"$1.tmp" && mv -f "$1.tmp" "$1"; }

# Sanitizer reports: the headline of each, and where each leak was allocated (the first
# frame outside the sanitizer).
sanitizer_digest() {
    awk '
        /ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|^SUMMARY: / { sub(/^==[0-9]+==/, ""); print; next }
        /^(Direct|Indirect) leak of/ { leak = $0; next }
        leak != "" && /^ *#[0-9]+ / {
            if ($0 ~ /libasan|libubsan|liblsan|sanitizer_common|asan_malloc|interceptor/) next
            sub(/^ *#[0-9]+ 0x[0-9a-f]+ +/, "")
            sub(/ allocated from:$/, "", leak)
            print "  " leak " at " $0
            leak = ""
        }' "$1"
}

# --- The X server, the window manager and the helper. ---
display='' xvfb_pid=''
start_x() {
    local n
    for n in $(seq 60 99); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        # -noreset: when its last client leaves, a resetting server refuses the next one
        # for a moment, and the window manager might be that one.
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        # Ours only if the lock names our server: a run started at the same moment may have won.
        if DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && [ "$(tr -d ' ' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
            display=:$n
            break
        fi
        kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=
    done
    [ -n "$display" ] || { echo "could not start Xvfb on any display :60..:99" >&2; exit 1; }
    export DISPLAY=$display XDG_RUNTIME_DIR=$runtime_dir QT_QPA_PLATFORM=xcb
}
# Sanitizer builds: report leaks at exit, keep going after a report, show where.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

pid='' pinger_pid='' sampler_pid='' openbox_pid=''
end_process() { # pid: TERM, then KILL after 3 s
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || { wait "$1" 2>/dev/null; return 0; }
    for _ in $(seq 30); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 0
}
cleanup() {
    end_process "$pid"
    end_process "$pinger_pid"
    end_process "$sampler_pid"
    end_process "$openbox_pid"
    end_process "$xvfb_pid"
    rm -rf "$state" "$runtime_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_window_manager() {
    cat >"$state/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><titleLayout>L</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>500</doubleClickTime>
    <context name="Frame">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
EOF
    openbox --sm-disable --config-file "$state/rc.xml" >>"$out/openbox.log" 2>&1 &
    openbox_pid=$!
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$openbox_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "openbox did not start; see $out/openbox.log" >&2
    exit 1
}

build_helper() {
    helper=$out/soak-x
    cc -O2 -o "$helper" "$here/soak-x.c" -lX11 || { echo "cannot compile bench/soak-x.c (libx11-dev?)" >&2; exit 1; }
}

sanitized=no
ldd "$binary" 2>/dev/null | grep -q 'libasan\|libubsan' && sanitized=yes

# --- The program. ---
run=0 win='' ox=0 oy=0
run_start=0 gone_since='' close_pending=() last_gone_index=''
declare -a exit_codes=() findings=() close_to_exit=()
restarts=0 kills=0 close_lost=0 vanished=0 iconified=0 failure_boxes=0 no_window=0
declare -A seen_box=()
index=0          # number of actions sent so far; the current one has this index
due=0            # when the next action is due (ms since start)
ending=0         # the soak is over: no more restarts

window_wait=60
start_program() {
    tick
    local began=$now
    for _ in 1 2 3; do
        run=$((run + 1))
        tick
        run_start=$now
        "$binary" >"$out/run-$run.stdout" 2>"$out/run-$run.stderr" &
        pid=$!
        atomic_write "$state/run" "$run $pid $run_start"
        win=$(timeout "$window_wait" xdotool search --sync --all --onlyvisible --pid "$pid" \
            --name '^Bartkringel$' 2>/dev/null | head -n 1)
        gone_since='' close_pending=()
        if [ -n "$win" ]; then
            atomic_write "$state/window" "$win"
            read -r _ ox oy < <("$helper" state "$win")
            event "start pid=$pid window=$win origin=$ox,$oy after_action=$index"
            sleep 0.3 # openbox focuses the new window
            tick
            due=$((due + now - began)) # the schedule waits for the window
            return 0
        fi
        no_window=$((no_window + 1))
        findings+=("run $run: no window within ${window_wait} s of start (seed $seed, after action $index)")
        event "no-window pid=$pid"
        end_process "$pid"
        pid=
        kills=$((kills + 1))
    done
    echo "the program showed no window three times in a row; giving up" >&2
    exit 1
}

alive() { # the program's process exists and is not a zombie
    local s
    [ -n "$pid" ] && [ -r "/proc/$pid/stat" ] || return 1
    read -r _ _ s _ <"/proc/$pid/stat" 2>/dev/null || return 1
    [ "$s" != Z ]
}

# The process has ended by itself: record how, and start it again unless the soak is over.
on_exit() {
    local code
    wait "$pid" 2>/dev/null
    code=$?
    event "exit code=$code pid=$pid last_action=$index pending_closes=${close_pending[*]:-none}"
    exit_codes+=("$code")
    [ "$code" -eq 0 ] || findings+=("run $run: exit code $code after action $index (seed $seed); stderr $out/run-$run.stderr")
    if [ ${#close_pending[@]} -gt 0 ]; then
        close_to_exit+=($((now - ${close_pending[0]#*@}))) # from the first close request still pending
    else
        findings+=("run $run: exited (code $code) with no close request pending, after action $index (seed $seed)")
    fi
    pid='' win=''
    atomic_write "$state/window" 0
    if [ "$ending" -eq 0 ]; then
        restarts=$((restarts + 1))
        start_program
    fi
}

# The process runs without its window: kill it, and start it again unless the soak is over.
kill_windowless() {
    end_process "$pid"
    kills=$((kills + 1))
    pid='' win=''
    atomic_write "$state/window" 0
    if [ "$ending" -eq 0 ]; then
        restarts=$((restarts + 1))
        start_program
    fi
}

check_boxes() { # the program's failure box ("von Olvin") is a finding of its own
    local box
    for box in $(xdotool search --onlyvisible --name '^von Olvin$' 2>/dev/null); do
        [ -n "${seen_box[$box]:-}" ] && continue
        seen_box[$box]=1
        failure_boxes=$((failure_boxes + 1))
        findings+=("run $run: failure box shown, after action $index (seed $seed)")
        event "failure-box window=$box after_action=$index"
    done
}

checks=0
check_program() {
    local st x y
    [ -n "$pid" ] || return 0
    if ! alive; then
        on_exit
        return
    fi
    checks=$((checks + 1))
    [ $((checks % 5)) -ne 0 ] || check_boxes
    if ! kill -0 "$openbox_pid" 2>/dev/null; then # figures without a window manager mean little
        wait "$openbox_pid" 2>/dev/null
        findings+=("openbox ended by itself after action $index (seed $seed), started again; see $out/openbox.log")
        event "openbox ended; starting it again"
        start_window_manager
    fi
    read -r st x y < <("$helper" state "$win")
    tick
    case $st in
    viewable)
        ox=$x oy=$y
        [ -z "$gone_since" ] || event "window back"
        gone_since=
        ;;
    iconic)
        iconified=$((iconified + 1))
        event "iconic; activating"
        xdotool windowactivate "$win" 2>/dev/null
        ;;
    *)
        if [ -z "$gone_since" ]; then
            gone_since=$now last_gone_index=$index
            event "window $st, process alive, after action $index"
        fi
        if [ ${#close_pending[@]} -gt 0 ]; then
            local last_close_ms=${close_pending[-1]#*@}
            if [ $((now - last_close_ms)) -ge 30000 ] && [ $((now - gone_since)) -ge 10000 ]; then
                close_lost=$((close_lost + 1))
                local list=${close_pending[*]%@*}
                findings+=("run $run: close lost: window $st, process alive $(secs $((now - last_close_ms))) s after the close request; seed $seed, close request(s) at action ${list// /, }, window went after action $last_gone_index")
                event "close-lost closes=${list// /,} gone_after=$last_gone_index; killing"
                kill_windowless
            fi
        elif [ $((now - gone_since)) -ge 30000 ]; then
            vanished=$((vanished + 1))
            findings+=("run $run: window $st without a close request, process alive 30 s later; seed $seed, window went after action $last_gone_index")
            event "window-vanished gone_after=$last_gone_index; killing"
            kill_windowless
        fi
        ;;
    esac
}

# Sleeps ms milliseconds in slices, watching the program.
pause() {
    local left=$1 slice
    while [ "$left" -gt 0 ]; do
        slice=$((left < 500 ? left : 500))
        sleep "$(printf '%d.%03d' $((slice / 1000)) $((slice % 1000)))"
        left=$((left - slice))
        check_program
    done
}

# --- Background: pings and RSS. ---
start_background() {
    atomic_write "$state/window" 0
    "$helper" ping "$state/window" "$ping_ms" 10000 >"$out/pings.log" 2>/dev/null &
    pinger_pid=$!
    (
        while :; do
            if [ -e "$state/run" ] && read -r rr pp rs <"$state/run"; then
                while read -r key value _; do
                    if [ "$key" = VmRSS: ]; then
                        t=${EPOCHREALTIME/./}
                        t=$((t / 1000 - t0))
                        echo "$t $rr $pp $value $((t - rs))"
                        break
                    fi
                done 2>/dev/null <"/proc/$pp/status"
            fi
            sleep "$rss_every"
        done >>"$out/rss.tsv"
    ) &
    sampler_pid=$!
}

# --- Where things are, in client pixels (left top width height). Step buttons in their
# raised form, which covers the resting one. ---
declare -A rect=(
    [Hallo]="8 379 80 22" [Malmich]="96 379 80 22" [LasmalSehen]="297 379 94 22"
    [Bewegmich]="401 379 94 22" [loudspeaker]="8 408 73 33" [picture]="0 0 500 375"
    [Restzeit]="181 384 68 17" [countdown]="248 384 42 16" [message]="88 408 409 33"
    [window]="0 0 502 447"
)
px=0 py=0
point_in() { # random point of a named rectangle, on the root
    local x y w h
    read -r x y w h <<<"${rect[$1]}"
    rand "$w"; px=$((ox + x + r))
    rand "$h"; py=$((oy + y + r))
}
point_outside() { # random point of the screen outside the client area
    while :; do
        rand 1280; px=$r
        rand 1024; py=$r
        ((px < ox || px >= ox + 502 || py < oy || py >= oy + 447)) && return
    done
}
point_anywhere() { # for drags: the picture, the window or outside, 2:1:1
    rand 4
    case $r in
    0 | 1) point_in picture ;;
    2) point_in window ;;
    *) point_outside ;;
    esac
}

send() { xdotool "$@" 2>/dev/null; }
send_close() { "$helper" close "$win"; }
declare -A count=()
counted() { count[$1]=$((${count[$1]:-0} + 1)); }
log_action() { tick; echo "$index $now $run $*" >>"$out/actions.log"; }
# A close request counts only when the window was there to receive it.
close_requested() { [ -z "$gone_since" ] && [ -n "$win" ] && close_pending+=("$index@$now"); }

letters=abcdefghijklmnopqrstuvwxyz
click_targets=(Hallo Malmich LasmalSehen Bewegmich loudspeaker picture Restzeit countdown message window outside)
click_weights=(12 12 12 12 14 12 2 2 3 7 12)

# Sleeps until the next action is due, watching the program.
wait_for_due() {
    local left
    while tick; left=$(((due < duration_ms ? due : duration_ms) - now)); [ "$left" -gt 0 ]; do
        left=$((left < 500 ? left : 500))
        sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"
        check_program
    done
}

# One random action, then a random pause. Actions keep to a schedule (due: when the next
# one is), so the time taken to send one does not add up; the program's restarts shift it.
act() {
    local target how args kind i n busy=0
    index=$((index + 1))
    rand "$w_total"
    if [ "$r" -lt "$w_click" ]; then
        rand 100
        i=0 n=${click_weights[0]}
        while [ "$r" -ge "$n" ]; do i=$((i + 1)); n=$((n + click_weights[i])); done
        target=${click_targets[$i]}
        if [ "$target" = outside ]; then point_outside; else point_in "$target"; fi
        rand 20
        if [ "$r" -lt 12 ]; then how=single args=(click 1)
        elif [ "$r" -lt 17 ]; then how=double args=(click --repeat 2 --delay 80 1) busy=80
        else how=right args=(click 3); fi
        counted "click $how"
        counted "on $target"
        [ "$target:$how" != loudspeaker:double ] || counted "double click on the loudspeaker"
        log_action "click $how $target $px,$py"
        send mousemove "$px" "$py" "${args[@]}"
    elif [ "$r" -lt $((w_click + w_drag)) ]; then
        point_anywhere
        args=(mousemove "$px" "$py" mousedown 1)
        local path="$px,$py"
        rand 10; n=$((3 + r))
        for ((i = 0; i < n; i++)); do
            rand 100
            if [ "$r" -lt 15 ]; then
                point_anywhere
            else
                rand 161; px=$((px + r - 80))
                rand 161; py=$((py + r - 80))
                px=$((px < 0 ? 0 : px > 1279 ? 1279 : px))
                py=$((py < 0 ? 0 : py > 1023 ? 1023 : py))
            fi
            rand 131
            busy=$((busy + 20 + r))
            args+=(sleep "0.$(printf '%03d' $((20 + r)))" mousemove "$px" "$py")
            path+=" $px,$py"
        done
        args+=(mouseup 1)
        counted drag
        log_action "drag $path"
        send "${args[@]}"
    elif [ "$r" -lt $((w_click + w_drag + w_key)) ]; then
        rand 20
        if [ "$r" -lt 6 ]; then kind=Return
        elif [ "$r" -lt 11 ]; then kind=space
        elif [ "$r" -lt 15 ]; then kind=Tab
        elif [ "$r" -lt 17 ]; then kind=Escape
        else
            rand 26
            kind=${letters:r:1}
        fi
        [ ${#kind} -eq 1 ] && counted "key letter" || counted "key $kind"
        log_action "key $kind"
        send key "$kind"
    else
        rand 2
        if [ "$r" -eq 0 ]; then
            counted "close alt+F4"
            log_action "close alt+F4"
            close_requested
            send key alt+F4
        else
            counted "close _NET_CLOSE_WINDOW"
            log_action "close _NET_CLOSE_WINDOW"
            close_requested
            [ -z "$win" ] || send_close
        fi
    fi
    rand 8
    if [ "$r" -eq 0 ]; then
        rand 35001; r=$((10000 + r)); counted "pause long"
    else
        rand 1951; r=$((50 + r)); counted "pause short"
    fi
    due=$((due + busy + r))
    wait_for_due
}

# --- The kill-X run. ---
kill_x_run() {
    local kill_ms phase code=none exited_ms=''
    kill_ms=$(awk -v s="$kill_x_after" 'BEGIN { printf "%d", s * 1000 }')
    start_program
    tick
    local shown=$now # times of the visit count from the window's appearance
    at() { tick; while [ $((now - shown)) -lt "$1" ]; do sleep 0.02; tick; done; }
    due() { tick; [ $((now - shown)) -lt "$kill_ms" ]; }
    local step
    for step in "500 Hallo" "10600 Malmich"; do
        set -- $step
        due || break
        at "$(( $1 < kill_ms ? $1 : kill_ms ))"
        due || break
        px=$((ox + ${rect[$2]%% *} + 20)) # well inside the resting form
        py=$((oy + 392))
        xdotool mousemove "$px" "$py" click 1 2>/dev/null
        event "visit: clicked $2"
    done
    due && at "$(( 11000 < kill_ms ? 11000 : kill_ms ))"
    while due && [ $((now - shown)) -lt 50000 ]; do
        point_in picture
        xdotool mousemove "$px" "$py" mousedown 1 2>/dev/null
        for _ in 1 2 3 4 5 6 7 8; do
            rand 41; px=$((px + r - 20)); rand 41; py=$((py + r - 20))
            xdotool mousemove "$px" "$py" 2>/dev/null
            sleep 0.03
            due || break
        done
        xdotool mouseup 1 2>/dev/null
    done
    if due; then
        at "$(( 51000 < kill_ms ? 51000 : kill_ms ))"
        if due; then
            xdotool mousemove $((ox + 320)) $((oy + 392)) click 1 2>/dev/null
            event "visit: clicked LasmalSehen"
        fi
    fi
    at "$kill_ms"
    tick
    local killed=$((now - shown))
    if ((killed < 10400)); then phase="the talk (Hallo)"
    elif ((killed < 11000)); then phase="between the talk and the drawing phase"
    elif ((killed < 51000)); then phase="the drawing phase"
    else phase="the replay or later"; fi
    exec 3>&2 2>/dev/null # no "Killed" notice from the shell
    kill -KILL "$xvfb_pid"
    tick
    local kill_at=$now
    event "killed Xvfb at $(secs "$killed") s"
    while [ $((now - kill_at)) -lt 60000 ]; do
        if ! alive; then
            wait "$pid" 2>/dev/null
            code=$?
            tick
            exited_ms=$((now - kill_at))
            pid=
            break
        fi
        sleep 0.01
        tick
    done
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    exec 2>&3 3>&-
    {
        echo "Bartkringel: X server killed mid-visit"
        echo "binary          $binary (sanitizer build: $sanitized)"
        echo "X server        $display, SIGKILL $(secs "$killed") s after the window appeared, during $phase"
        if [ -n "$exited_ms" ]; then
            echo "program         exited with code $code, $exited_ms ms after the kill"
        else
            echo "program         still running 60 s after the kill; killed by this script"
        fi
        echo "stderr          $(wc -l <"$out/run-$run.stderr") lines, $out/run-$run.stderr; the program's own, the last ten:"
        # What the program said before any sanitizer report at its end.
        awk '/^=+$|^==[0-9]+==/ { exit } { print }' "$out/run-$run.stderr" | tail -n 10 | sed 's/^/    | /'
        echo "sanitizer       $(grep -c -e 'ERROR: AddressSanitizer' -e 'runtime error:' -e 'ERROR: LeakSanitizer' "$out/run-$run.stderr") findings"
        sanitizer_digest "$out/run-$run.stderr" | head -n 8 | sed 's/^/    /'
    } | tee "$out/report.txt"
}

# --- What runs. ---
if [ "$dry_run" -eq 1 ]; then # the actions alone, on a virtual clock, to stdout
    tick() { :; }
    wait_for_due() { now=$((due < duration_ms ? due : duration_ms)); }
    send() { :; }
    send_close() { :; }
    log_action() { echo "$index $now - $*"; }
    win=1 ox=389 oy=298 # where openbox puts the client on this screen
    while [ "$now" -lt "$duration_ms" ]; do act; done
    exit 0
fi
prepare_out
start_x
start_window_manager
build_helper
start_background
if [ -n "$kill_x_after" ]; then
    kill_x_run
    exit 0
fi

# --- The soak. ---
start_program
xdotool mousemove $((ox + 250)) $((oy + 200)) 2>/dev/null
tick
due=$now
while tick; [ "$now" -lt "$duration_ms" ]; do
    act
done
soak_ms=$now

# The end: one last close request, then wait for the exit (a sequence may hold it).
ending=1
final_close=
if alive; then
    index=$((index + 1))
    log_action "close _NET_CLOSE_WINDOW (final)"
    close_requested
    final_close=$now
    [ -z "$win" ] || "$helper" close "$win"
    while alive && tick && [ $((now - final_close)) -lt 180000 ]; do
        pause 500
    done
    if alive; then
        findings+=("run $run: still running 180 s after the final close request (action $index, seed $seed)")
        event "no exit 180 s after the final close; killing"
        end_process "$pid"
        kills=$((kills + 1))
        pid=
    fi
fi
end_process "$pinger_pid"; pinger_pid=
end_process "$sampler_pid"; sampler_pid=

# --- The report. ---
histogram() { sort -n | uniq -c | awk '{ printf "%s%s x%d", sep, $2, $1; sep = ", " } END { if (!NR) printf "none" }'; }
kinds() { # the counts whose names start with $1, as "name n, name n"
    local k line=
    while IFS= read -r k; do
        [[ $k == "$1"* ]] && line+="${line:+, }${k#"$1"} ${count[$k]}"
    done < <(printf '%s\n' "${!count[@]}" | sort)
    echo "${line:-none}"
}
sum_of() { local k s=0; for k in "${!count[@]}"; do [[ $k == "$1"* ]] && s=$((s + count[$k])); done; echo $s; }

san_total=0 san_lines=()
other_lines=0
for f in "$out"/run-*.stderr; do
    [ -e "$f" ] || continue
    n=$(grep -c -e 'ERROR: AddressSanitizer' -e 'runtime error:' -e 'ERROR: LeakSanitizer' "$f")
    san_total=$((san_total + n))
    [ "$n" -eq 0 ] || san_lines+=("$(basename "$f"):")
    while IFS= read -r line; do san_lines+=("  $line"); done < <(sanitizer_digest "$f" | head -n 8)
    other_lines=$((other_lines + $(wc -l <"$f") - n))
done

run_starts=$(awk '$3 == "start" { printf "%s%d:%d", sep, $2, $1; sep = " " }' "$out/events.log")
ping_line=$( (awk '$3 == "ok"' "$out/pings.log" | sort -g -k4; awk '$3 != "ok"' "$out/pings.log") | awk -v t0="$t0" -v starts="$run_starts" '
    { n++ }
    $3 == "ok" { ok++; v[ok] = $4; max = $4; at = $1 }
    $3 == "lost" { lost++; if (!firstlost) firstlost = $1 }
    $3 == "gone" { gone++ }
    END {
        med = ok ? (ok % 2 ? v[(ok + 1) / 2] : (v[ok / 2] + v[ok / 2 + 1]) / 2) : -1
        printf "%d sent, %d answered, %d unanswered within 10 s by a viewable window", n, ok, lost
        if (lost) printf " (first at %.1f s)", (firstlost - t0) / 1000
        printf ", %d to a window that went", gone
        if (!ok) exit
        t = at - t0
        n = split(starts, s, " ")
        for (i = 1; i <= n; i++) { split(s[i], rs, ":"); if (rs[2] <= t) { run = rs[1]; begun = rs[2] } }
        printf "; median %.2f ms, slowest %.2f ms at %.1f s (run %d, %.1f s after its window appeared)", med, max, t / 1000, run, (t - begun) / 1000
    }')

# The RSS slope: least squares within each run (each run its own baseline), pooled over
# the samples at least the warm-up into their run; without any, from 60 s on.
rss_line=$(awk -v warm="$((rss_warmup * 1000))" '
    NR == 1 { first = $4 }
    { last = $4; if ($4 > max) { max = $4; maxrun = $2 }; run[NR] = $2; rss[NR] = $4; rt[NR] = $5 }
    END {
        if (!NR) { print "no samples"; exit }
        printf "first %d, last %d, max %d (run %d) kB; ", first, last, max, maxrun
        w = warm
        for (i = 1; i <= NR; i++) if (rt[i] >= w) m++
        if (m < 10) { w = 60000; m = 0; for (i = 1; i <= NR; i++) if (rt[i] >= w) m++ }
        if (m < 3) { printf "slope: too few samples"; exit }
        for (i = 1; i <= NR; i++) if (rt[i] >= w) {
            r = run[i]; x = rt[i] / 60000; n[r]++; sx[r] += x; sy[r] += rss[i]
            if (!(r in from)) from[r] = x; to[r] = x
        }
        for (i = 1; i <= NR; i++) if (rt[i] >= w) {
            r = run[i]; dx = rt[i] / 60000 - sx[r] / n[r]
            sxx += dx * dx; sxy += dx * (rss[i] - sy[r] / n[r])
        }
        for (r in n) { runs++; span += to[r] - from[r] }
        printf "slope %+.1f kB/min (%d samples at least %d s into %d run(s), %.1f min in all%s)", (sxx ? sxy / sxx : 0), m, w / 1000, runs, span, (w == warm) ? "" : "; no run reached the warm-up, so from 60 s: start-up growth more than a trend"
    }' "$out/rss.tsv")

rss_minutes=$(awk '
    { m = int($1 / 60000); v[m] = $4; r[m] = $2; if (m > top) top = m }
    END {
        pr = 1
        for (i = 0; i <= top; i++) if (i in v) {
            printf "%s%d:%d%s", (i ? " " : ""), i, v[i], (r[i] != pr ? "*" : "")
            pr = r[i]
        }
    }' "$out/rss.tsv")

{
    echo "Bartkringel random input, seed $seed"
    echo "binary          $binary (sanitizer build: $sanitized)"
    printf 'time            %s min of input (asked %s), display %s\n' "$(awk -v ms="$soak_ms" 'BEGIN { printf "%.1f", ms / 60000 }')" "$minutes" "$display"
    echo "actions         $index: clicks $(sum_of 'click '), drags $(sum_of drag), keys $(sum_of 'key '), close requests $(sum_of 'close ')${final_close:+ + 1 final}"
    echo "  clicks        $(kinds 'click ')"
    echo "  targets       $(kinds 'on ')"
    echo "  keys          $(kinds 'key ')"
    echo "  closes        $(kinds 'close ')"
    echo "  pauses        $(kinds 'pause '); double clicks on the loudspeaker ${count[double click on the loudspeaker]:-0}"
    echo "runs            $run ($restarts restarts, $kills killed by this script)"
    echo "exit codes      $(printf '%s\n' "${exit_codes[@]}" | grep . | histogram)"
    echo "close to exit   $(printf '%s\n' "${close_to_exit[@]}" | grep . | sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%d exits after a close request: median %.1f s, slowest %.1f s (a sequence holds the close)", NR, v[int((NR + 1) / 2)] / 1000, v[NR] / 1000; else printf "none" }')"
    echo "close lost      $close_lost; window gone without a close request: $vanished; no window at start: $no_window"
    echo "failure boxes   $failure_boxes; iconified and restored: $iconified"
    echo "sanitizer       $san_total findings; other stderr lines: $other_lines; logs $out/run-*.stderr"
    for line in "${san_lines[@]}"; do echo "    $line"; done
    [ "$sanitized" = no ] || echo "                (an ASan build's RSS grows by design: freed memory waits in quarantine)"
    echo "pings           $ping_line"
    echo "RSS             $rss_line"
    echo "RSS by minute   $rss_minutes  (minute:kB at its end; * a restart in that minute)"
    echo "findings        ${#findings[@]}"
    for line in "${findings[@]}"; do echo "  - $line"; done
    echo "files           $out"
} | tee "$out/report.txt"
