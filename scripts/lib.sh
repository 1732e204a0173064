# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by scripts/setup, build, run and test, sourced once they stand at the top of the tree.
# They build as the person who runs them and ask for sudo only to install packages, so that
# build/ belongs to whoever works in the tree.

script=scripts/$(basename "$0")
phase() { echo "== $* ($(date +%T))"; }

# What installs packages: root itself, or sudo for anyone else. sudo drops most of the
# environment, so what apt and dpkg must see goes on its command line, through env.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# A build folder that someone else wrote to (root, in a run with sudo, or another user) cannot
# be built in, and CMake's wall of "Permission denied" would not say why: says what to do in
# one line and stops. USER: whom the folder must belong to, by default the one running this.
check_build_folder() {
    local dir=$1 user=${2:-$(id -un)} stranger owner
    [ -e "$dir" ] || return 0
    stranger=$(find "$dir" ! -user "$user" -print -quit 2>/dev/null) || stranger=$dir
    [ -n "$stranger" ] || return 0
    owner=$(stat -c %U "$stranger")
    if [ "$user" = root ]; then
        echo "$script: $dir/ belongs to $owner: run this as $owner, without sudo (it asks for sudo itself to install packages), or remove $dir/ first: rm -rf $dir" >&2
    else
        echo "$script: $dir/ belongs to $owner, not to $user (a run with sudo?): take it back with 'sudo chown -R $user: $dir' or remove it with 'sudo rm -rf $dir', then run this again without sudo" >&2
    fi
    exit 1
}

# Started with sudo by the owner of the tree ("sudo scripts/run"): installs the packages as
# root (SETUP: scripts/setup's arguments; unset, none are installed), then goes on as the
# owner, with the same arguments, so that the build and the program are theirs.
build_as_owner() {
    [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ] &&
        [ "$(stat -c %U .)" = "$SUDO_USER" ] || return 0
    check_build_folder "$1" "$SUDO_USER"
    shift
    ! declare -p SETUP >/dev/null 2>&1 || scripts/setup "${SETUP[@]}"
    echo "== $script: going on as $SUDO_USER, who owns this folder (sudo is needed only to install packages)"
    exec sudo -u "$SUDO_USER" -- "$PWD/$script" "$@"
}
