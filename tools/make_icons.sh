#!/bin/sh
# Renders the program's images from the hand-written SVGs in assets/:
#   assets/emblem.png, assets/logo.png   192x192 RGBA (embedded by the build)
#   assets/zelfira.ico                   16, 24, 32, 48, 64, 256 px from assets/icon.svg
#   assets/icons/zelfira-N.png           the Linux desktop's sizes from assets/icon.svg
# Needs: rsvg-convert (librsvg2-bin), icotool (icoutils), python3.
# Optional: optipng (shrinks the PNGs losslessly).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
assets="$here/assets"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for tool in rsvg-convert icotool python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "make_icons: $tool not found" >&2; exit 1; }
done

# Lossless squeeze; -nc -nb keep the images 8-bit RGBA (no palette or grey reduction).
optimise() {
  if command -v optipng >/dev/null 2>&1; then
    optipng -quiet -o7 -strip all -nc -nb "$1"
  fi
}

check_rgba() {  # file width height
  python3 - "$@" <<'PY'
import struct, sys
fn, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
d = open(fn, 'rb').read(33)
assert d[:8] == b'\x89PNG\r\n\x1a\n' and d[12:16] == b'IHDR', fn + ': not a PNG'
W, H, depth, ctype = struct.unpack('>IIBB', d[16:26])
if (W, H, depth, ctype) != (w, h, 8, 6):
    sys.exit('%s: %dx%d depth %d colour type %d, wanted %dx%d depth 8 type 6' % (fn, W, H, depth, ctype, w, h))
PY
}

for name in emblem logo; do
  rsvg-convert -w 192 -h 192 -f png "$assets/$name.svg" -o "$assets/$name.png"
  optimise "$assets/$name.png"
  check_rgba "$assets/$name.png" 192 192
done

for s in 16 24 32 48 64 256; do
  rsvg-convert -w "$s" -h "$s" -f png "$assets/icon.svg" -o "$tmp/icon-$s.png"
  optimise "$tmp/icon-$s.png"
  check_rgba "$tmp/icon-$s.png" "$s" "$s"
done
# Small sizes as classic 32-bit BMP entries, 256 as a PNG entry (what Windows expects).
icotool -c -o "$assets/zelfira.ico" -r "$tmp/icon-256.png" \
  "$tmp/icon-16.png" "$tmp/icon-24.png" "$tmp/icon-32.png" "$tmp/icon-48.png" "$tmp/icon-64.png"

# The sizes of the desktop's icon theme (the package installs them, and the
# SVG itself, under hicolor).
mkdir -p "$assets/icons"
for s in 16 22 24 32 48 64 128 256 512; do
  rsvg-convert -w "$s" -h "$s" -f png "$assets/icon.svg" -o "$assets/icons/zelfira-$s.png"
  optimise "$assets/icons/zelfira-$s.png"
  check_rgba "$assets/icons/zelfira-$s.png" "$s" "$s"
done

ls -l "$assets/emblem.png" "$assets/logo.png" "$assets/zelfira.ico" "$assets"/icons/*.png
