#!/usr/bin/env bash
# Runs the end-to-end driver under a virtual X server and a private session bus, with the
# program started in a fresh folder that holds the shipped files and one known picture; with a
# window manager named, under that window manager.
# Usage: run.sh DRIVER PROGRAM ASSETS PICTURE [WINDOW-MANAGER]
set -euo pipefail
driver=$1 program=$2 assets=$3 picture=$4 manager=${5:-}

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/Images"
cp -r "$assets/Images/Numbers" "$folder/Images/"
cp "$assets/Images/$picture" "$folder/Images/"
cp "$assets/ReadMe.txt" "$assets/Quillmoor Studios.url" "$folder/"

# `make check` runs CTest with the offscreen platform; the program must use the X server.
unset QT_QPA_PLATFORM
if [ -z "$manager" ]; then
  xvfb-run -a -s "-screen 0 1024x768x24" \
    dbus-run-session -- "$driver" "$program" "$folder" "Images/$picture"
else
  # The window manager runs beside the driver, which waits for it, and is ended after it.
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    manager=$1; shift
    "$manager" & pid=$!
    status=0
    "$@" "$manager" || status=$?
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit "$status"' session "$manager" dbus-run-session -- "$driver" "$program" "$folder" "Images/$picture"
fi
