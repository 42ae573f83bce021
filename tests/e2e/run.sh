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
  # At device pixel ratio 2 the main window needs a screen twice the size.
  xvfb-run -a -s "-screen 0 2048x1536x24" \
    dbus-run-session -- "$driver" --ratio-2 "$program" "$folder"
else
  # The window manager runs beside the driver, which waits for it, and is ended after it.
  # openbox names itself on the root window before it listens for windows, and a window shown
  # in between is never mapped: the driver starts once openbox's start-up command has run.
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    manager=$1 ready=$2; shift 2
    if [ "$manager" = openbox ]; then
      openbox --startup "touch $ready" & pid=$!
      for _ in $(seq 100); do [ -e "$ready" ] && break; sleep 0.1; done
      [ -e "$ready" ] || { echo "openbox did not start." >&2; kill "$pid"; exit 1; }
    else
      "$manager" & pid=$!
    fi
    status=0
    "$@" "$manager" || status=$?
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit "$status"' session "$manager" "$folder/manager-ready" dbus-run-session -- "$driver" "$program" "$folder" "Images/$picture"
fi
