#!/usr/bin/env bash
# Makes the README's screenshots from the real program: the game as it starts, in its window
# framed by openbox, on a virtual X server, saved as a PNG, at display scale 1 or 2.
# Usage: scripts/screenshot.sh [PROGRAM [OUTPUT [SCALE]]]
#   (build/app/pictaria; docs/screenshot.png at scale 1, docs/screenshot-scale2.png at scale 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/app/pictaria}")
scale=${3:-1}
case $scale in
  1) default_output=$root/docs/screenshot.png ;;
  2) default_output=$root/docs/screenshot-scale2.png ;;
  *) echo "The scale is 1 or 2, not $scale." >&2; exit 1 ;;
esac
output=$(realpath -m "${2:-$default_output}")
[ -x "$program" ] || { echo "No program at $program: build it first (make build)." >&2; exit 1; }
"$root/scripts/setup.sh"

# A fresh folder with the overlays and one picture, so the shot shows a known picture.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Images"
cp -r "$root/assets/Images/Numbers" "$work/Images/"
cp "$root/assets/Images/Garden.jpg" "$work/Images/"

unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
export program work output scale
xvfb-run -a -s "-screen 0 $((1024 * scale))x$((768 * scale))x24" bash -c '
  set -euo pipefail
  title="Pictaria - Quillmoor Studios"
  wait_for() { for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
  fail() { echo "$1" >&2; kill "${game:-}" "$manager" 2>/dev/null || true; exit 1; }
  # openbox names itself on the root window as soon as it takes the screen, before it listens
  # for windows: a window shown in between is never mapped, and the shot is the black screen.
  # Its start-up command runs once it listens.
  openbox --startup "touch \"$work/manager-ready\"" & manager=$!
  wait_for test -e "$work/manager-ready" || fail "openbox did not start."
  (cd "$work" && QT_SCALE_FACTOR=$scale exec "$program") & game=$!
  wait_for xwininfo -name "$title" || fail "The game did not open its window."
  window=$(xwininfo -name "$title" | sed -n "s/.*Window id: \(0x[0-9a-f]*\).*/\1/p")
  # Shown, framed and active, as the player sees it.
  wait_for sh -c "xprop -root _NET_ACTIVE_WINDOW | grep -q \"# $window\$\"" ||
    fail "The window of the game was not shown and made active."
  sleep 1.5   # the first paint, and the menu bar settled
  # The frame openbox drew around it: the ancestor of the window that is a child of the root.
  root=$(xwininfo -root | sed -n "s/.*Window id: \(0x[0-9a-f]*\).*/\1/p")
  while parent=$(xwininfo -children -id "$window" | sed -n "s/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p") &&
        [ "$parent" != "$root" ]; do
    window=$parent
  done
  info=$(xwininfo -id "$window")
  field() { echo "$info" | sed -n "s/.*$1: *\(-\{0,1\}[0-9]*\).*/\1/p"; }
  # Cut out of the whole screen: the frame may have a visual of its own that cannot be read alone.
  xwd -silent -root | xwdtopnm 2>/dev/null |
    pnmcut -left "$(field "Absolute upper-left X")" -top "$(field "Absolute upper-left Y")" \
      -width "$(field Width)" -height "$(field Height)" | pnmtopng > "$output.new"
  kill "$game" "$manager"
  wait 2>/dev/null || true'
mv "$output.new" "$output"
echo "Wrote $output"
