#!/usr/bin/env bash
# Renders the PNG sizes of the programs' icons from their SVGs in data/icons/hicolor, the
# files that are installed and that the programs load at run time. Run it after changing
# an SVG and commit the PNGs it writes.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v rsvg-convert >/dev/null; then
  echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2
  exit 1
fi
for svg in data/icons/hicolor/scalable/apps/*.svg; do
  name=$(basename "$svg" .svg)
  for size in 16 24 32 48 64 128 256; do
    folder=data/icons/hicolor/${size}x${size}/apps
    mkdir -p "$folder"
    rsvg-convert --width "$size" --height "$size" "$svg" --output "$folder/$name.png"
  done
done
