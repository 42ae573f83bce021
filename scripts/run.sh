#!/usr/bin/env bash
# Starts the game in the folder that holds Images/, as the game looks for its files
# in the current directory.
set -euo pipefail
binary=$(realpath "$1"); shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "pictaria: no display to open a window on (DISPLAY is not set); run it under a virtual X server: xvfb-run -a make run" >&2
  exit 2
fi
cd "$(dirname "$0")/../assets"
exec "$binary" "$@"
