#!/usr/bin/env bash
# Starts Velamo shown: on $DISPLAY when there is one, else on a private Xvfb display.
set -euo pipefail
binary="$(cd "$(dirname "$0")/.." && pwd)/build/velamo"

if [[ -n "${DISPLAY:-}" ]] && xdotool getdisplaygeometry >/dev/null 2>&1; then
    exec "$binary" "$@"
fi

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$fifo"' EXIT
read -r number <"$fifo"
export DISPLAY=":$number"
echo "No display found: Velamo runs on a private Xvfb display."
echo "Reach it with DISPLAY=:$number (for example: DISPLAY=:$number import -window root shot.png)."
"$binary" "$@"
