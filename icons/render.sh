#!/usr/bin/env bash
# Renders the application icon from its SVG source: the PNGs used by installers and the raw
# 32x32 RGBA pixels the executable embeds as its window and tray icon. Run after editing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 32 128 256; do
  rsvg-convert -w "$size" -h "$size" ondalume.svg -o "ondalume-$size.png"
done
convert ondalume-32.png -depth 8 rgba:ondalume-32.rgba
