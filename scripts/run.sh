#!/usr/bin/env bash
# Starts Velamo shown (`make run`): in the session's display when there is one (X11 through
# $DISPLAY, Wayland through $WAYLAND_DISPLAY), else on a private Xvfb display. Nothing of the
# tests is needed: a display is found by its socket. $VELAMO_BUILD names the build folder.
set -euo pipefail
build=${VELAMO_BUILD:-$(cd "$(dirname "$0")/.." && pwd)/build}
binary="$build/velamo"

# A local X display (":N", ":N.S", "unix:N") answers on its socket, in the file system or
# the abstract namespace; any other display (over TCP, a launchd path) is taken as it is.
x_display_up() {
    local d=${DISPLAY:-}
    [[ -n $d ]] || return 1
    [[ $d =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]] || return 0
    local socket=/tmp/.X11-unix/X${BASH_REMATCH[2]}
    [[ -S $socket ]] || grep -q " @$socket\$" /proc/net/unix 2>/dev/null
}

wayland_display_up() {
    local d=${WAYLAND_DISPLAY:-}
    [[ -n $d ]] || return 1
    [[ $d == /* ]] || d="${XDG_RUNTIME_DIR:-/nonexistent}/$d"
    [[ -S $d ]]
}

if x_display_up; then
    exec "$binary" "$@"
fi
if wayland_display_up; then
    # Qt tries X11 first unless the session says otherwise, and there is no X display here.
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-wayland}
    exec "$binary" "$@"
fi

work=$(mktemp -d)
xvfb=
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
# Qt keeps its runtime files in XDG_RUNTIME_DIR and warns when there is none.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    runtime=/run/user/$(id -u)
    if [[ ! -d $runtime || ! -O $runtime ]]; then
        runtime=$work/runtime
        mkdir -m 700 "$runtime"
    fi
    export XDG_RUNTIME_DIR=$runtime
fi
unset WAYLAND_DISPLAY
# Xvfb says something of every display number it finds taken on its way to a free one: kept
# in a log that is shown only when it fails.
mkfifo "$work/number"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/number" >"$work/xvfb.log" 2>&1 &
xvfb=$!
if ! read -r number <"$work/number" || [[ -z $number ]]; then
    echo "run.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$number"
echo "No display found: Velamo runs on a private Xvfb display, DISPLAY=:$number (for example: DISPLAY=:$number import -window root shot.png)."
"$binary" "$@"
