#!/bin/sh
# Builds the menu icons packaging/icons/<size>/quorlin.png and the scalable quorlin.svg from the
# Tango icon the program already uses (status/audio-volume-high; public domain; Debian package
# tango-icon-theme 0.8.90). Needs rsvg-convert (librsvg2-bin). Run from the repository root.
set -eu
svg=/usr/share/icons/Tango/scalable/status/audio-volume-high.svg
out=packaging/icons
for size in 16 32 48 64 128 256; do
  mkdir -p "$out/$size"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$out/$size/quorlin.png"
done
cp "$svg" "$out/quorlin.svg"
