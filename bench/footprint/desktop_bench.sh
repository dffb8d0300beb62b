#!/usr/bin/env bash
# Whole-program figures on an X display, each against a baseline measured in the same run:
#  - capture to file: a 3840x2160 truecolour screenshot PNG (about 3 MB, with the ancillary
#    chunks screenshot tools write; made by make_screenshot.sh) put on the clipboard by xclip
#    until the complete JPEG (then BMP, then PNG) is on the desktop, against
#    `xclip -o | vips copy stdin out.jpg[Q=90]` (out.bmp, out.png at vips's default
#    compression, whose file size is compared too) with libvips on one thread and on its
#    default, and against the floor: the clipboard transfer alone plus the pixel data
#    inflated and unfiltered on one thread while another encodes (capture_floor), each ratio
#    taken within one run;
#  - memory: resident size after every capture (hidden) and its peak during one, above the
#    idle size;
#  - showing: Ctrl+F12 after a hidden capture until the window is on screen, its picture
#    brought back whole before it maps;
#  - catch rate: 20 different 3840x2160 screenshots each held 150 ms, 100 different 800x600
#    pictures back to back, and the same picture copied twice in three ways;
#  - start to ready: start with a small picture on the clipboard until its file is saved;
#  - waiting hidden: resident memory against a minimal hidden Qt Widgets program, and
#    context switches over 10 s of idling.
# The display is a private Xvfb, or the one VELAMO_BENCH_DISPLAY names (an X server kept for
# the bench alone). Every goal line ends in "met" or "NOT MET".
set -euo pipefail
shopt -s nullglob
build=${1:-build-bench}
velamo="$(cd "$build" && pwd)/velamo"
minimal="$(cd "$build" && pwd)/bench/minimal_hidden"
floor="$(cd "$build" && pwd)/bench/capture_floor"
here="$(cd "$(dirname "$0")" && pwd)"
runs=${RUNS:-7}

work=$(mktemp -d)
pids=()
cleanup() {
    exec 9<&- # lets the reader on it end, so that the wait below returns
    # The programs first, the X server last: a client that sees its server go complains.
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd picks a number whose lock file is free, which another server starting at the
# same time may pick too: the loser exits, or a client reaches the other server. A server is
# taken only once it is still running and answers with its own, unusual screen size.
screen=1288x1016
start_display() {
    local try xvfb
    for try in 1 2 3 4 5; do
        : >"$work/displayfd"
        Xvfb -displayfd 3 -screen 0 ${screen}x24 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
        xvfb=$!
        for _ in $(seq 200); do [[ -s "$work/displayfd" ]] && break; sleep 0.05; done
        if [[ -s "$work/displayfd" ]] && kill -0 $xvfb 2>/dev/null; then
            export DISPLAY=":$(head -1 "$work/displayfd")"
            if [[ "$(xdotool getdisplaygeometry 2>/dev/null)" == "${screen/x/ }" ]]; then
                pids+=($xvfb)
                return 0
            fi
        fi
        echo "Xvfb try $try found its display taken; again" >&2
        kill $xvfb 2>/dev/null || true
        wait $xvfb 2>/dev/null || true
    done
    echo "no private Xvfb could be started" >&2
    return 1
}
if [[ -n ${VELAMO_BENCH_DISPLAY:-} ]]; then
    export DISPLAY=$VELAMO_BENCH_DISPLAY
else
    start_display
fi

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CONFIG_DIRS="$work/etc-xdg"
export XDG_RUNTIME_DIR="$work/runtime"
# A lock of its own: a Velamo already running for this user would make every start here end.
export VELAMO_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME/Desktop" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
settings() { # $1 = auto-save type (0 JPEG, 1 BMP, 2 PNG)
    printf '[Velamo]\nautoSave=1\neFlNm=0\nautoSaveType=%s\n' "$1" >"$XDG_CONFIG_HOME/velamo.ini"
}

# Waiting without starting a process, so that polling takes nothing from the program measured.
exec 9<> <(:)
pause() { read -r -t "$1" -u 9 || true; }
now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
same() { [[ $1 -eq $2 ]] && echo met || echo "NOT MET"; } # $1 == $2?
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g) ? "met" : "NOT MET" }'; } # $1 <= $2?
vips_threads=${VIPS_CONCURRENCY:-$(nproc)}
files=0
count_files() { # $1 = extension
    local f=("$HOME/Desktop/"*."$1")
    files=${#f[@]}
}
wait_for_files() { # $1 = extension, $2 = count to reach
    for _ in $(seq 20000); do
        count_files "$1"
        [[ $files -ge $2 ]] && return 0
        pause 0.001
    done
    echo "timed out waiting for a saved file" >&2
    return 1
}
# An owner in the foreground (-quiet), without its "Waiting for selection requests" chatter.
offer() { exec xclip -quiet -selection clipboard -t image/png -i "$1" >/dev/null 2>&1; }
rss() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
hwm() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }
picture_kb=$((3840 * 2160 * 4 / 1024))

"$here/make_screenshot.sh" "$work/shot.png"
convert -size 64x48 gradient:red-blue -depth 8 "$work/small.png"
echo "Picture: 3840x2160 truecolour PNG, $(stat -c %s "$work/shot.png") bytes"

echo "Start to ready (start with a picture on the clipboard until its file is saved):"
settings 0
starts=()
for r in $(seq "$runs"); do
    rm -f "$HOME/Desktop"/*.jpg
    offer "$work/small.png" & owner=$!
    sleep 0.2
    t0=$(now_us)
    "$velamo" -hd & vp=$!
    pids+=($vp)
    wait_for_files jpg 1
    t1=$(now_us)
    starts+=($(((t1 - t0) / 1000)))
    kill $vp $owner 2>/dev/null || true
    wait $vp $owner 2>/dev/null || true
done
start_med=$(printf '%s\n' "${starts[@]}" | median)
echo "  runs (ms): ${starts[*]}   median: ${start_med} ms (goal < 150 ms) $(verdict "$start_med" 149)"

# One program per output format: capture timings against the two baselines, and memory.
capture_case() { # $1 = extension, $2 = auto-save type, $3 = vips output options,
    # $4 = the goal for the size of Velamo's file against vips's (none: not compared)
    local ext=$1 out="$work/pipe.$1$3" size_goal=${4:-}
    settings "$2"
    rm -f "$HOME/Desktop"/*
    "$velamo" -hd & local vp=$!
    pids+=($vp)
    sleep 1
    local idle
    idle=$(rss $vp)
    local vt=() pt=() p1=() xt=() ft=() rp=() r1=() rf=() after=() peaks=()
    # One capture first, untimed: the first use of the decoder and writer loads their code.
    for r in $(seq 0 "$runs"); do
        count_files "$ext"
        local n=$files
        echo 5 >"/proc/$vp/clear_refs" # the peak counts from here
        local t0 t1 t2 t3 t4 t5
        t0=$(now_us)
        offer "$work/shot.png" & local owner=$!
        wait_for_files "$ext" $((n + 1))
        t1=$(now_us)
        pause 0.3
        local peak now
        peak=$(hwm $vp)
        now=$(rss $vp)
        t2=$(now_us)
        xclip -o -selection clipboard -t image/png >/dev/null
        t3=$(now_us)
        xclip -o -selection clipboard -t image/png | vips copy stdin "$out"
        t4=$(now_us)
        xclip -o -selection clipboard -t image/png | VIPS_CONCURRENCY=1 vips copy stdin "$out"
        t5=$(now_us)
        local f
        f=$("$floor" "$work/shot.png" "$ext")
        kill $owner 2>/dev/null || true
        wait $owner 2>/dev/null || true
        [[ $r -eq 0 ]] && continue
        local v=$((t1 - t0)) x=$((t3 - t2)) p=$((t4 - t3)) q=$((t5 - t4))
        vt+=($((v / 1000)))
        xt+=($((x / 1000)))
        pt+=($((p / 1000)))
        p1+=($((q / 1000)))
        ft+=($((x / 1000 + f)))
        rp+=($(awk -v a=$v -v b=$p 'BEGIN { printf "%.2f", a / b }'))
        r1+=($(awk -v a=$v -v b=$q 'BEGIN { printf "%.2f", a / b }'))
        rf+=($(awk -v a=$v -v b=$((x + f * 1000)) 'BEGIN { printf "%.2f", a / b }'))
        after+=($(((now - idle) / 1024)))
        peaks+=($(((peak - idle) / 1024)))
        sleep 0.2
    done
    kill $vp 2>/dev/null || true
    wait $vp 2>/dev/null || true
    local m
    echo "Capture to file, 3840x2160 PNG -> ${ext^^} on the desktop (${#vt[@]} runs):"
    echo "  velamo             (ms): ${vt[*]}   median: $(printf '%s\n' "${vt[@]}" | median)"
    echo "  xclip | vips, ${vips_threads} threads (ms): ${pt[*]}   median: $(printf '%s\n' "${pt[@]}" | median)"
    echo "  xclip | vips, 1 thread (ms): ${p1[*]}   median: $(printf '%s\n' "${p1[@]}" | median)"
    echo "  transfer alone     (ms): ${xt[*]}   median: $(printf '%s\n' "${xt[@]}" | median)"
    echo "  floor: transfer + decoding beside encoding (ms): ${ft[*]}   median: $(printf '%s\n' "${ft[@]}" | median)"
    m=$(printf '%s\n' "${rf[@]}" | median)
    echo "  ratio velamo / floor: ${rf[*]}   median: ${m}x (goal <= 1.20x) $(verdict "$m" 1.20)"
    m=$(printf '%s\n' "${rp[@]}" | median)
    echo "  ratio velamo / (xclip | vips), vips on its default ${vips_threads} threads: ${rp[*]}" \
        "  median: ${m}x (goal <= 0.25x) $(verdict "$m" 0.25)"
    m=$(printf '%s\n' "${r1[@]}" | median)
    echo "  ratio velamo / (xclip | vips), vips on 1 thread: ${r1[*]}   median: ${m}x (no goal)"
    local most
    most=$(printf '%s\n' "${after[@]}" | sort -g | tail -1)
    echo "  resident above idle ($((idle / 1024)) MB) after each capture, hidden (MB): ${after[*]}" \
        "(goal <= $((picture_kb * 3 / 10 / 1024)) MB, 0.3 pictures) $(verdict "$most" $((picture_kb * 3 / 10 / 1024)))"
    most=$(printf '%s\n' "${peaks[@]}" | sort -g | tail -1)
    echo "  peak above idle during each capture (MB): ${peaks[*]}" \
        "(goal <= $((picture_kb * 2 / 1024)) MB, 2 pictures) $(verdict "$most" $((picture_kb * 2 / 1024)))"
    if [[ -n $size_goal ]]; then
        local mine=("$HOME/Desktop/"*."$ext")
        awk -v a="$(stat -c %s "${mine[0]}")" -v b="$(stat -c %s "$work/pipe.$ext")" -v g="$size_goal" \
            'BEGIN { r = a / b; printf "  file size velamo / vips: %d / %d bytes = %.2fx (goal <= %.2fx) %s\n",
                a, b, r, g, r <= g ? "met" : "NOT MET" }'
    fi
}
capture_case jpg 0 "[Q=90]"
capture_case bmp 1 ""
capture_case png 2 "" 1.10

# Catch rate: how many of the holdings come out as files, all different.
distinct() { # $1 = extension: different files on the desktop
    local f=("$HOME/Desktop/"*."$1")
    [[ ${#f[@]} -eq 0 ]] && { echo 0; return; }
    md5sum "${f[@]}" | awk '{print $1}' | sort -u | wc -l
}
settle() { # $1 = extension: waits until no new file came for two seconds
    local last=-1
    while :; do
        count_files "$1"
        [[ $files -eq $last ]] && return 0
        last=$files
        sleep 2
    done
}
catch_rate() {
    settings 1 # BMP: equal pictures give equal files
    rm -f "$HOME/Desktop"/*
    # Its log says what a full queue skipped: kept aside, and summed up below.
    "$velamo" -hd 2>"$work/catch.log" & local vp=$!
    pids+=($vp)
    sleep 1
    echo "Catch rate:"
    local i owner
    for i in $(seq 0 19); do
        # A mark of its own on each (a square, not text: no font is needed).
        convert "$work/shot.png" -fill black -draw "rectangle $((40 + i * 20)),100 $((55 + i * 20)),115" \
            -depth 8 -define png:color-type=2 "$work/shot-$i.png"
    done
    for i in $(seq 0 19); do
        offer "$work/shot-$i.png" & owner=$!
        pause 0.15
    done
    settle bmp
    kill $owner 2>/dev/null || true
    local different
    different=$(distinct bmp)
    echo "  20 screenshots 3840x2160, each held 150 ms: $files saved, $different different" \
        "(goal 20 of 20) $(same $((files == 20 && different == 20)) 1)"
    rm -f "$HOME/Desktop"/*
    for i in $(seq 0 99); do
        convert -size 800x600 xc:"rgb($((i * 2)),$((255 - i)),$((i * 37 % 256)))" \
            -depth 8 "$work/small-$i.png"
    done
    local t0 t1
    t0=$(now_us)
    for i in $(seq 0 99); do
        # Each owner leaves once the next one takes the clipboard.
        offer "$work/small-$i.png" & owner=$!
        xclip -o -selection clipboard -t TARGETS >/dev/null 2>&1 || true
    done
    t1=$(now_us)
    settle bmp
    kill $owner 2>/dev/null || true
    awk -v n=100 -v us=$((t1 - t0)) -v f="$files" -v d="$(distinct bmp)" 'BEGIN {
        printf "  100 pictures 800x600 back to back (%.0f a second): %d saved, %d different (goal 100) %s\n",
            n / (us / 1e6), f, d, (f == 100 && d == 100) ? "met" : "NOT MET" }'
    rm -f "$HOME/Desktop"/*
    # The same picture twice: two owners one after the other, an owner leaving and a new
    # one, and one window taking the clipboard again (a bridge of another clipboard).
    offer "$work/small-1.png" & owner=$!
    wait_for_files bmp 1
    offer "$work/small-1.png" & owner=$!
    wait_for_files bmp 2 || true
    count_files bmp
    echo "  same picture, two owners: $files files (goal 2) $(same "$files" 2)"
    kill $owner 2>/dev/null || true
    wait $owner 2>/dev/null || true
    rm -f "$HOME/Desktop"/*
    offer "$work/small-2.png" & owner=$!
    wait_for_files bmp 1
    kill $owner; wait $owner 2>/dev/null || true
    offer "$work/small-2.png" & owner=$!
    wait_for_files bmp 2 || true
    count_files bmp
    echo "  same picture, owner left then a new one: $files files (goal 2) $(same "$files" 2)"
    kill $owner 2>/dev/null || true
    rm -f "$HOME/Desktop"/*
    local retaker="$build/tests/bad_owner"
    if [[ -x $retaker ]]; then
        "$retaker" retake image/png "$work/small-3.png" >/dev/null & owner=$!
        wait_for_files bmp 2 || true
        count_files bmp
        echo "  same picture, one window taking the clipboard again: $files files (goal 2) $(same "$files" 2)"
        kill $owner 2>/dev/null || true
    else
        echo "  same picture, one window taking the clipboard again: needs tests/bad_owner in $build"
    fi
    kill $vp 2>/dev/null || true
    wait $vp 2>/dev/null || true
    echo "  holdings skipped in all: $(grep -c 'change was skipped' "$work/catch.log" || true)"
    grep "change was skipped" "$work/catch.log" | sed "s/^/    /" || true
}
catch_rate

# Ctrl+F12 after a hidden capture: the picture, kept coded while hidden, comes back whole
# before the window maps; timed until the window is on screen.
show_after_capture() {
    settings 0
    local shows=() r
    for r in $(seq 0 "$runs"); do
        rm -f "$HOME/Desktop"/*
        "$velamo" -hd & local vp=$!
        pids+=($vp)
        sleep 1
        offer "$work/shot.png" & local owner=$!
        wait_for_files jpg 1
        pause 0.5
        local t0 t1
        t0=$(now_us)
        xdotool key ctrl+F12
        for _ in $(seq 5000); do
            xdotool search --onlyvisible --name '^Velamo v' >/dev/null 2>&1 && break
            pause 0.001
        done
        t1=$(now_us)
        kill $vp $owner 2>/dev/null || true
        wait $vp $owner 2>/dev/null || true
        [[ $r -eq 0 ]] && continue
        shows+=($(((t1 - t0) / 1000)))
    done
    local m
    m=$(printf '%s\n' "${shows[@]}" | median)
    echo "Ctrl+F12 after a hidden 3840x2160 capture, until the window is on screen:"
    echo "  runs (ms): ${shows[*]}   median: ${m} ms (goal <= 100 ms) $(verdict "$m" 100)"
}
show_after_capture

echo "Waiting hidden:"
"$velamo" -hd & vp=$!; pids+=($vp)
"$minimal" & mp=$!; pids+=($mp)
sleep 3
switches() { awk '/ctxt_switches/ {s += $2} END {print s}' "/proc/$1/status"; }
vr=$(rss $vp); mr=$(rss $mp)
echo "  resident: velamo ${vr} kB, minimal Qt program ${mr} kB"
ratio=$(awk -v a="$vr" -v b="$mr" 'BEGIN { printf "%.2f", a / b }')
echo "  ratio: ${ratio}x (goal <= 1.20x) $(verdict "$ratio" 1.20)"
c0=$(switches $vp); sleep 10; c1=$(switches $vp)
echo "  context switches over 10 s idle: $((c1 - c0)) (goal 0) $(verdict $((c1 - c0)) 0)"
