#!/usr/bin/env bash
# Runs the end-to-end driver under a virtual X server and a private session bus, with the
# program started in a fresh folder that holds the shipped files and one known picture.
# Usage: run.sh DRIVER PROGRAM ASSETS PICTURE
set -euo pipefail
driver=$1 program=$2 assets=$3 picture=$4

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/Images"
cp -r "$assets/Images/Numbers" "$folder/Images/"
cp "$assets/Images/$picture" "$folder/Images/"
cp "$assets/ReadMe.txt" "$assets/Quillmoor Studios.url" "$folder/"

# `make check` runs CTest with the offscreen platform; the program must use the X server.
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1024x768x24" \
  dbus-run-session -- "$driver" "$program" "$folder" "Images/$picture"

# At device pixel ratio 2 the main window needs a screen twice the size.
xvfb-run -a -s "-screen 0 2048x1536x24" \
  dbus-run-session -- "$driver" --ratio-2 "$program" "$folder"
