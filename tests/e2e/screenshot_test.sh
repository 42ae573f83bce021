#!/usr/bin/env bash
# Makes both of the README's screenshots with scripts/screenshot.sh, into a fresh folder, and
# checks that each shows the game: more than one colour, and larger than the game's window
# alone (520 x 354 at scale 1), since openbox's frame is around it.
# Usage: screenshot_test.sh SCRIPT PROGRAM
set -euo pipefail
script=$1 program=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

status=0
for scale in 1 2; do
  shot=$folder/screenshot-$scale.png
  "$script" "$program" "$shot" "$scale"
  pngtopnm "$shot" > "$folder/shot.ppm"
  read -r width height <<< "$(pnmfile -size "$folder/shot.ppm")"
  colours=$(ppmhist -noheader "$folder/shot.ppm" | wc -l)
  echo "scale $scale: $width x $height, $colours colours"
  if [ "$colours" -le 1 ]; then
    echo "FAIL: the screenshot at scale $scale is of one colour" >&2
    status=1
  fi
  if [ "$width" -le $((520 * scale)) ] || [ "$height" -le $((354 * scale)) ]; then
    echo "FAIL: the screenshot at scale $scale is $width x $height, no larger than the window without its frame" >&2
    status=1
  fi
done
exit "$status"
