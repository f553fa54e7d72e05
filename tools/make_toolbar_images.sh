#!/bin/sh
# Builds the toolbar's image list data/icons/toolbar.png (44 images of 32 × 32 side by side) and
# the program icon data/icons/quorlin.png from the Tango icon theme (public domain; Debian package
# tango-icon-theme 0.8.90). Needs ImageMagick. Run from the repository root.
set -eu
T=/usr/share/icons/Tango/32x32
out=data/icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Frames of Tango's "process-working" spinner (8 × 4 frames of 32 × 32).
frame() { convert "$T/animations/process-working.png" -crop "32x32+$(( $1 % 8 * 32 ))+$(( $1 / 8 * 32 ))" +repage "$2"; }

# Images the program uses by number; the others fill the list with distinct Tango actions.
declare_used() {
  case $1 in
    4) echo "$T/actions/system-log-out.png" ;;
    5) echo "$T/actions/media-playback-stop.png" ;;
    6) echo "$T/mimetypes/audio-x-generic.png" ;;
    9) echo "$T/actions/document-new.png" ;;
    20) echo "$T/categories/preferences-system.png" ;;
    22) echo "$T/apps/help-browser.png" ;;
    24) echo "$T/categories/applications-system.png" ;;
    38) echo "$T/actions/media-playback-start.png" ;;
    *) echo "" ;;
  esac
}

fillers=$(ls "$T"/actions/*.png | grep -v -e system-log-out -e media-playback -e document-new | head -40)
set -- $fillers
files=""
i=0
while [ $i -lt 44 ]; do
  f=$(declare_used $i)
  if [ $i -ge 39 ]; then
    # 39 is the resting frame the animation returns to; 40–43 step the spinner on.
    case $i in 39) n=1 ;; 40) n=3 ;; 41) n=5 ;; 42) n=7 ;; 43) n=9 ;; esac
    frame $n "$work/$i.png"
    f="$work/$i.png"
  elif [ -z "$f" ]; then
    f=$1
    shift
  fi
  files="$files $f"
  i=$((i + 1))
done
convert $files -background none +append -depth 8 "$out/toolbar.png"
convert "$T/status/audio-volume-high.png" -depth 8 "$out/quorlin.png"
