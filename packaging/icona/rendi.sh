#!/usr/bin/env bash
# Renders the icon's PNG sizes from its drawings (librsvg2-bin's rsvg-convert). Run after
# changing a drawing and commit the PNGs: the build takes them as they are.
# 16 pixels has a drawing of its own, on the pixel grid; the other sizes come from offertix.svg.
set -euo pipefail
cd "$(dirname "$0")"
rsvg-convert -w 16 -h 16 offertix-16.svg -o 16.png
for lato in 24 32 48 64 128 256; do
  rsvg-convert -w "$lato" -h "$lato" offertix.svg -o "$lato.png"
done
# The Windows icon (installer, Start-menu entry, the executable's resource) from the same sizes.
convert 16.png 24.png 32.png 48.png 64.png 128.png 256.png ../offertix.ico
