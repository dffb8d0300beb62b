#!/usr/bin/env bash
# A Wayland capture of the 3840x2160 screenshot PNG (make_screenshot.sh) against
# `wl-paste --type image/png > /dev/null` of the same picture, in one headless sway, runs
# interleaved, medians compared. The capture is timed inside the program, from connecting
# to the last byte (a running Velamo starts no process for it); wl-paste from its start to
# its end. sway refuses root: as root everything runs as "nobody".
set -euo pipefail
build=${1:-build-bench}
fetch="$(cd "$build" && pwd)/bench/wayland_fetch"
here="$(cd "$(dirname "$0")" && pwd)"
runs=${RUNS:-9}

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

as_user=()
if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
"$here/make_screenshot.sh" "$work/shot.png"
chmod 644 "$work/shot.png"
printf 'xwayland disable\n' >"$work/sway.conf"
[[ $(id -u) -eq 0 ]] && chown -R 65534:65534 "$work"

export HOME="$work" XDG_RUNTIME_DIR="$work/runtime"
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" sway -c "$work/sway.conf" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do
    socket=$(find "$work/runtime" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' | head -1)
    [[ -n "$socket" ]] && break
    sleep 0.05
done
[[ -n "$socket" ]] || { echo "sway did not start" >&2; exit 1; }
export WAYLAND_DISPLAY="$socket"
unset DISPLAY

"${as_user[@]}" wl-copy --foreground --type image/png <"$work/shot.png" 2>/dev/null &
pids+=($!)
for _ in $(seq 200); do
    "${as_user[@]}" wl-paste --list-types 2>/dev/null | grep -q image/png && break
    sleep 0.05
done

now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours=() theirs=()
for _ in $(seq "$runs"); do
    read -r took _ < <("${as_user[@]}" "$fetch")
    ours+=("$took")
    start=$(now_us)
    "${as_user[@]}" wl-paste --no-newline --type image/png >/dev/null
    theirs+=($(($(now_us) - start)))
done
ours_median=$(printf '%s\n' "${ours[@]}" | median)
theirs_median=$(printf '%s\n' "${theirs[@]}" | median)
bytes=$(stat -c %s "$work/shot.png")
echo "wayland capture of a 3840x2160 PNG ($bytes bytes), median of $runs:"
echo "  velamo fetch        ${ours_median} us"
echo "  wl-paste > /dev/null ${theirs_median} us"
awk -v a="$ours_median" -v b="$theirs_median" \
    'BEGIN { r = a / b; printf "  ratio %.2f (target at most 1.6) %s\n", r, (r <= 1.6 ? "met" : "NOT MET"); exit (r <= 1.6 ? 0 : 1) }'
