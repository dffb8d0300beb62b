#!/usr/bin/env bash
# Whole-program figures on a private Xvfb, each against a baseline measured in the same run:
#  - capture to file: a 3840x2160 screenshot-like PNG put on the clipboard by xclip until the
#    complete JPEG is on the desktop, against xclip -o | pngtopnm | cjpeg doing the same work;
#  - start to ready: start with a small picture on the clipboard until its file is saved;
#  - waiting hidden: resident memory against a minimal hidden Qt Widgets program, and
#    context switches over 10 s of idling.
set -euo pipefail
build=${1:-build-bench}
velamo="$(cd "$build" && pwd)/velamo"
minimal="$(cd "$build" && pwd)/bench/minimal_hidden"
runs=${RUNS:-7}

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 3> >(cat >"$work/displayfd")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/displayfd" ]] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/displayfd")"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CONFIG_DIRS="$work/etc-xdg"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME/Desktop" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[Velamo]\nautoSave=1\neFlNm=0\nautoSaveType=0\n' >"$XDG_CONFIG_HOME/velamo.ini"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
count_files() { find "$HOME/Desktop" -maxdepth 1 -name '*.jpg' | wc -l; }
wait_for_files() { # $1 = count to reach
    for _ in $(seq 20000); do [[ $(count_files) -ge $1 ]] && return 0; sleep 0.001; done
    echo "timed out waiting for a saved file" >&2
    return 1
}

# A screenshot-like picture: flat panels, bars, a gradient strip and some noise.
draw=()
for i in $(seq 0 59); do
    x=$(((i * 613) % 3600)); y=$(((i * 347) % 2000)); c=$(printf '#%06x' $(((i * 2654435761) & 0xFFFFFF)))
    draw+=(-fill "$c" -draw "rectangle $x,$y $((x + 240)),$((y + 90))")
done
convert -size 3840x2160 xc:'#ececec' -fill '#2b579a' -draw 'rectangle 0,0 3839,48' \
    -fill white -draw 'rectangle 200,120 3600,2000' "${draw[@]}" \
    \( -size 3840x160 gradient:'#3070c0-#f0a030' \) -geometry +0+2000 -composite \
    \( -size 600x400 xc: +noise Random \) -geometry +1500+900 -composite \
    -depth 8 -strip "$work/shot.png"
convert -size 64x48 gradient:red-blue -depth 8 "$work/small.png"

echo "Start to ready (start with a picture on the clipboard until its file is saved):"
starts=()
for r in $(seq "$runs"); do
    rm -f "$HOME/Desktop"/*.jpg
    xclip -quiet -selection clipboard -t image/png -i "$work/small.png" & owner=$!
    sleep 0.2
    t0=$(now_ms)
    "$velamo" -hd & vp=$!
    wait_for_files 1
    starts+=($(($(now_ms) - t0)))
    kill $vp $owner 2>/dev/null || true
    wait $vp $owner 2>/dev/null || true
done
start_med=$(printf '%s\n' "${starts[@]}" | median)
echo "  runs (ms): ${starts[*]}   median: ${start_med} ms (goal < 150 ms)"

rm -f "$HOME/Desktop"/*.jpg
"$velamo" -hd & vp=$!; pids+=($vp)
sleep 1

echo "Capture to file, 3840x2160 PNG -> JPEG on the desktop:"
velamo_times=()
for r in $(seq "$runs"); do
    n=$(count_files)
    t0=$(now_ms)
    xclip -quiet -selection clipboard -t image/png -i "$work/shot.png" & owner=$!
    wait_for_files $((n + 1))
    velamo_times+=($(($(now_ms) - t0)))
    kill $owner 2>/dev/null || true; wait $owner 2>/dev/null || true
    sleep 0.3
done
xclip -quiet -selection clipboard -t image/png -i "$work/shot.png" & owner=$!
sleep 0.5
pipe_times=()
for r in $(seq "$runs"); do
    t0=$(now_ms)
    xclip -o -selection clipboard -t image/png | pngtopnm | cjpeg -quality 90 -dct float >"$work/pipe.jpg"
    pipe_times+=($(($(now_ms) - t0)))
done
kill $owner 2>/dev/null || true; wait $owner 2>/dev/null || true
vm=$(printf '%s\n' "${velamo_times[@]}" | median)
pm=$(printf '%s\n' "${pipe_times[@]}" | median)
echo "  velamo   (ms): ${velamo_times[*]}   median: $vm"
echo "  pipeline (ms): ${pipe_times[*]}   median: $pm"
awk -v a="$vm" -v b="$pm" 'BEGIN { printf "  ratio velamo/pipeline: %.2fx (goal < 1.00x)\n", a / b }'

echo "Waiting hidden:"
kill $vp 2>/dev/null || true; wait $vp 2>/dev/null || true
sleep 0.3
"$velamo" -hd & vp=$!; pids+=($vp)
"$minimal" & mp=$!; pids+=($mp)
sleep 3
rss() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
switches() { awk '/ctxt_switches/ {s += $2} END {print s}' "/proc/$1/status"; }
vr=$(rss $vp); mr=$(rss $mp)
echo "  resident: velamo ${vr} kB, minimal Qt program ${mr} kB"
awk -v a="$vr" -v b="$mr" 'BEGIN { printf "  ratio: %.2fx (goal <= 1.25x)\n", a / b }'
c0=$(switches $vp); sleep 10; c1=$(switches $vp)
echo "  context switches over 10 s idle: $((c1 - c0)) (goal 0)"
