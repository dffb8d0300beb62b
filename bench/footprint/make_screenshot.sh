#!/usr/bin/env bash
# Writes a 3840x2160 truecolour PNG that looks like a real screen shot (panels, lines of text,
# a photo-like area, a gradient strip), about 3 MB; the same bytes on every run.
set -euo pipefail
out=$1
draw=()
for i in $(seq 0 59); do
    x=$(((i * 613) % 3600)); y=$(((i * 347) % 2000)); c=$(printf '#%06x' $(((i * 2654435761) & 0xFFFFFF)))
    draw+=(-fill "$c" -draw "rectangle $x,$y $((x + 240)),$((y + 90))")
done
text=()
for l in $(seq 0 70); do
    text+=(-draw "text 220,$((150 + l * 26)) 'Line $l: The quick brown fox jumps over the lazy dog 0123456789 $(((l * 7919) % 100000)) velamo screenshot text'")
done
convert -size 3840x2160 xc:'#ececec' -fill '#2b579a' -draw 'rectangle 0,0 3839,48' \
    -fill white -draw 'rectangle 200,120 3600,2000' "${draw[@]}" \
    -fill '#202020' -font Liberation-Sans -pointsize 18 "${text[@]}" \
    \( -size 3840x160 gradient:'#3070c0-#f0a030' \) -geometry +0+2000 -composite \
    \( -seed 11 -size 1400x900 plasma:fractal -blur 0x1 -attenuate 0.25 +noise Gaussian \) \
    -geometry +2300+500 -composite \
    -depth 8 -strip -define png:color-type=2 "$out"
