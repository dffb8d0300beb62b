#!/usr/bin/env bash
# Writes a 3840x2160 truecolour PNG that looks like a real screen shot (panels, lines of text,
# a photo-like area, a gradient strip), about 3 MB; the same bytes on every run. It carries
# the ancillary chunks screenshot tools write: gAMA, cHRM, bKGD, pHYs, tIME and tEXt from
# ImageMagick, and sRGB before the pixel data and iTXt after it.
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
    -geometry +2300+500 -composite +repage \
    -units PixelsPerInch -density 96 -set comment 'Screenshot' \
    -set date:create 2026-12-31T23:59:58+00:00 -set date:modify 2026-12-31T23:59:58+00:00 \
    -depth 8 -define png:color-type=2 "$out"
# sRGB and iTXt added, and ImageMagick's tIME (the time of writing) replaced by a fixed one.
python3 - "$out" <<'PY'
import struct, sys, zlib

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

path = sys.argv[1]
data = open(path, "rb").read()
out, at, pixels = [data[:8]], 8, False
while at < len(data):
    (length,) = struct.unpack(">I", data[at : at + 4])
    kind, body = data[at + 4 : at + 8], data[at + 8 : at + 8 + length]
    at += 12 + length
    if kind == b"tIME":
        body = struct.pack(">HBBBBB", 2026, 12, 31, 23, 59, 58)
    if kind == b"IDAT" and not pixels:
        out.append(chunk(b"sRGB", b"\0"))
        pixels = True
    if kind == b"IEND":
        out.append(chunk(b"iTXt", b"Title\0\0\0tr\0" + "Başlık\0Ekran görüntüsü".encode()))
    out.append(chunk(kind, body))
open(path, "wb").write(b"".join(out))
PY
