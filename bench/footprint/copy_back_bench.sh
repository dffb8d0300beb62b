#!/usr/bin/env bash
# Ctrl+C of a 3840x2160 screenshot in Velamo's window, then pasting it with
# `xclip -o -t image/png` on a private Xvfb and `wl-paste --type image/png` in a headless
# sway, against pasting the same PNG from `xclip -i` or `wl-copy` in the same run, runs
# interleaved, medians compared. Ctrl+C starts making the PNG beside the window: a paste at
# once waits for the rest of it, one 0.3 s later (a user switching to the program that
# pastes) finds it made, as does a second paste of the same copy; all three are timed.
set -euo pipefail
build=${1:-build-bench}
velamo="$(cd "$build" && pwd)/velamo"
here="$(cd "$(dirname "$0")" && pwd)"
runs=${RUNS:-7}

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# The rounds of one session, with its own commands: copy (Ctrl+C until Velamo's types are
# offered), paste FILE, offer FILE (the baseline's owner in the background; its pid in
# $owner), then the report. $1 = session, $2 = paste command, $3 = baseline.
rounds() {
    local now=() first=() again=() base=()
    local r ta tb t0 t1 t2 t3 t4
    for r in $(seq 0 "$runs"); do
        copy
        ta=$(now_us)
        paste /dev/null
        tb=$(now_us)
        copy
        sleep 0.3
        t0=$(now_us)
        paste "$work/pasted.png"
        t1=$(now_us)
        paste /dev/null
        t2=$(now_us)
        kill "$owner" 2>/dev/null || true
        wait "$owner" 2>/dev/null || true
        offer "$work/pasted.png"
        # Velamo captures the new holding too, and xclip serves one transfer at a time:
        # nothing else asks the owner anything until that is over.
        sleep 1.5
        t3=$(now_us)
        paste /dev/null
        t4=$(now_us)
        # The first round, untimed, loads the code of the encoder and the transfers.
        [[ $r -eq 0 ]] && continue
        now+=($(((tb - ta) / 1000)))
        first+=($(((t1 - t0) / 1000)))
        again+=($(((t2 - t1) / 1000)))
        base+=($(((t4 - t3) / 1000)))
    done
    local mn mf ma mb
    mn=$(printf '%s\n' "${now[@]}" | median)
    mf=$(printf '%s\n' "${first[@]}" | median)
    ma=$(printf '%s\n' "${again[@]}" | median)
    mb=$(printf '%s\n' "${base[@]}" | median)
    echo "Copy back on $1, 3840x2160, $2 (${#first[@]} runs, ms):"
    echo "  paste at once after Ctrl+C:  ${now[*]}   median: $mn"
    echo "  paste 0.3 s after Ctrl+C:    ${first[*]}   median: $mf"
    echo "  the same copy again:         ${again[*]}   median: $ma"
    echo "  the same PNG from $3: ${base[*]}   median: $mb"
    awk -v n="$mn" -v f="$mf" -v a="$ma" -v b="$mb" 'BEGIN {
        printf "  ratio 0.3 s after / baseline: %.2fx (goal <= 1.50x) %s\n", f / b, f / b <= 1.5 ? "met" : "NOT MET"
        printf "  ratio at once / baseline:     %.2fx\n", n / b
        printf "  ratio again / baseline:       %.2fx\n", a / b }'
}
settings_file() { printf '[Velamo]\nautoSave=0\neFlNm=0\nautoSaveType=0\n' >"$1/.config/velamo.ini"; }

"$here/make_screenshot.sh" "$work/shot.png"
chmod 644 "$work/shot.png"

# X11 ----------------------------------------------------------------------------------------
x11_case() {
    exec 3> >(cat >"$work/displayfd")
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [[ -s "$work/displayfd" ]] && break; sleep 0.05; done
    exec 3>&-
    local home="$work/x11"
    mkdir -p "$home/.config" "$home/Desktop" "$home/runtime"
    chmod 700 "$home/runtime"
    settings_file "$home"
    (
        export DISPLAY=":$(head -1 "$work/displayfd")" HOME="$home" XDG_CONFIG_HOME="$home/.config"
        export XDG_RUNTIME_DIR="$home/runtime" VELAMO_RUNTIME_DIR="$home/runtime"
        "$velamo" >/dev/null 2>&1 &
        local vp=$!
        local id=""
        for _ in $(seq 200); do
            id=$(xdotool search --onlyvisible --name '^Velamo v' 2>/dev/null | head -1) && [[ -n $id ]] && break
            sleep 0.05
        done
        xclip -quiet -selection clipboard -t image/png -i "$work/shot.png" >/dev/null 2>&1 &
        local owner=$!
        for _ in $(seq 400); do
            xdotool getwindowname "$id" | grep -q '3840 x 2160' && break
            sleep 0.05
        done
        copy() {
            xdotool mousemove --window "$id" 300 200 windowfocus --sync "$id" key ctrl+c
            for _ in $(seq 400); do
                timeout 5 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q image/bmp && break
                sleep 0.01
            done
        }
        paste() { timeout 20 xclip -o -selection clipboard -t image/png >"$1"; }
        offer() {
            xclip -quiet -selection clipboard -t image/png -i "$1" >/dev/null 2>&1 &
            owner=$!
        }
        rounds "X11 (Xvfb)" "xclip -o -t image/png" "xclip -i"
        kill $owner $vp 2>/dev/null || true
        wait $owner $vp 2>/dev/null || true
    )
}

# Wayland ------------------------------------------------------------------------------------
sway_case() {
    local as_user=()
    [[ $(id -u) -eq 0 ]] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    local home="$work/sway"
    mkdir -p "$home/.config" "$home/Desktop" "$home/runtime"
    chmod 700 "$home/runtime"
    settings_file "$home"
    printf 'xwayland disable\n' >"$home/sway.conf"
    [[ $(id -u) -eq 0 ]] && chown -R 65534:65534 "$home"
    (
        export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime"
        export VELAMO_RUNTIME_DIR="$home/runtime"
        unset DISPLAY
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
            "${as_user[@]}" sway -c "$home/sway.conf" >/dev/null 2>&1 &
        local sp=$!
        local socket=""
        for _ in $(seq 200); do
            socket=$(find "$home/runtime" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' | head -1)
            [[ -n "$socket" ]] && break
            sleep 0.05
        done
        [[ -n "$socket" ]] || { echo "sway did not start" >&2; kill $sp; return 1; }
        export WAYLAND_DISPLAY="$socket"
        QT_QPA_PLATFORM=wayland "${as_user[@]}" "$velamo" >/dev/null 2>&1 &
        local vp=$!
        "${as_user[@]}" wl-copy --foreground --type image/png <"$work/shot.png" 2>/dev/null &
        local owner=$!
        copy() {
            for _ in $(seq 400); do
                "${as_user[@]}" wtype -M ctrl -k c -m ctrl
                "${as_user[@]}" wl-paste --list-types 2>/dev/null | grep -q image/bmp && break
                sleep 0.05
            done
        }
        paste() { "${as_user[@]}" wl-paste --no-newline --type image/png >"$1"; }
        offer() {
            "${as_user[@]}" wl-copy --foreground --type image/png <"$1" 2>/dev/null &
            owner=$!
        }
        rounds "Wayland (sway)" "wl-paste --type image/png" "wl-copy"
        kill $owner $vp 2>/dev/null || true
        wait $owner $vp 2>/dev/null || true
        kill $sp 2>/dev/null || true
        wait $sp 2>/dev/null || true
    )
}

x11_case
sway_case
