# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# What the benchmark scripts run on, sourced once x_helper names the end-to-end tests' X
# helper (tests/e2e/XHelper.cpp): a private Xvfb on a free display and, when asked, openbox,
# both ended on exit after what the script's own end_first ends; and the figures' helpers.

: "${x_helper:?name the X helper before sourcing this}"
runtime_dir=$(mktemp -d)
xvfb_pid=
wm_pid=
end_process() {
    kill "$1" 2>/dev/null || return 0
    wait "$1" 2>/dev/null || true
}
end_first() { :; } # a script that starts processes of its own ends them in its own end_first
end_all() {
    end_first
    [ -z "$wm_pid" ] || end_process "$wm_pid"
    [ -z "$xvfb_pid" ] || end_process "$xvfb_pid"
    rm -rf "$runtime_dir"
}
trap end_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# SERVER WAIT_MS ARGS...: the helper becomes the server (xvfb, openbox), so that its pid is
# the script's child; sets child_pid, and ready to the line the helper prints once the
# server is ready ("" if it never was). The server's output is dropped.
mkfifo "$runtime_dir/ready"
become() {
    "$x_helper" "$@" >"$runtime_dir/ready" 2>/dev/null &
    child_pid=$!
    read -r ready <"$runtime_dir/ready" || ready=
}
become xvfb 10000 57 99 -screen 0 1280x1024x24 -nolisten tcp
xvfb_pid=$child_pid
[ -n "$ready" ] || { echo "Xvfb did not start on a display of :57..:99" >&2; exit 1; }
export DISPLAY=$ready XDG_RUNTIME_DIR=$runtime_dir

# openbox with its default configuration, read from the private runtime folder.
start_openbox() {
    XDG_CONFIG_HOME=$runtime_dir/config become openbox 10000 --sm-disable
    wm_pid=$child_pid
    [ -n "$ready" ] || { echo "openbox did not take the screen" >&2; exit 1; }
}
stop_openbox() {
    end_process "$wm_pid"
    wm_pid=
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p"; } # value of key=value in a line
