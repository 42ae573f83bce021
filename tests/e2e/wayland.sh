#!/usr/bin/env bash
# The program as a native Wayland client under a headless weston: it must name its window, have
# it configured by the compositor and draw into it, then end at once on SIGTERM, not crash.
# What the client does is read from its Wayland protocol log (WAYLAND_DEBUG=client), which names
# an object as interface@id up to libwayland 1.22 and interface#id from 1.23.
# Usage: wayland.sh PROGRAM ASSETS PICTURE
set -euo pipefail
program=$(realpath "$1") assets=$2 picture=$3

work=$(mktemp -d)
weston_pid='' program_pid=''
cleanup() {
  if [ -n "$program_pid" ]; then kill -KILL "$program_pid" 2>/dev/null || true; fi
  if [ -n "$weston_pid" ]; then kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- the client's log, last lines:"; tail -n 20 "$work/client.log" 2>/dev/null || true
  echo "--- weston's log, last lines:"; tail -n 20 "$work/weston.log" 2>/dev/null || true
  exit 1
}
# Polls for up to $1 seconds until the command after it succeeds.
wait_for() {
  local limit=$(( $1 * 10 )); shift
  for (( i = 0; i < limit; i++ )); do "$@" && return 0; sleep 0.1; done
  return 1
}

mkdir -p "$work/runtime" "$work/game/Images"
chmod 700 "$work/runtime"
cp -r "$assets/Images/Numbers" "$work/game/Images/"
cp "$assets/Images/$picture" "$work/game/Images/"

# A private compositor: its own runtime folder and socket, no X server in sight.
export XDG_RUNTIME_DIR=$work/runtime
unset DISPLAY QT_QPA_PLATFORM
weston --backend=headless-backend.so --socket=pictaria-test --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
wait_for 10 test -S "$work/runtime/pictaria-test" || fail "weston did not open its socket"

# "wayland" alone, so the program cannot fall back to X.
(cd "$work/game" && WAYLAND_DISPLAY=pictaria-test QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client exec "$program") \
  2>"$work/client.log" &
program_pid=$!
shown() {
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window was shown"
  grep -q 'xdg_toplevel[@#][0-9]*\.set_title("Pictaria - Quillmoor Studios")' "$work/client.log" &&
    grep -q 'xdg_surface[@#][0-9]*\.ack_configure(' "$work/client.log" &&
    grep -q 'wl_surface[@#][0-9]*\.attach(wl_buffer[@#]' "$work/client.log"
}
wait_for 20 shown || fail "the main window was not named, configured and drawn within 20 s"
echo "  the main window is named, configured by weston and drawn"

kill -TERM "$program_pid"
status=0
wait_for 5 eval '! kill -0 "$program_pid" 2>/dev/null' || fail "the program did not end within 5 s of SIGTERM"
wait "$program_pid" || status=$?
program_pid=''
[ "$status" -eq 143 ] || fail "after SIGTERM the program ended with status $status, not by the signal (143)"
echo "  SIGTERM ended it at once, by the signal"
echo "passed"
