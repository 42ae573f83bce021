#!/usr/bin/env bash
# Makes the README's screenshot from the real program: the game as it starts, in its window
# framed by openbox, on a virtual X server, saved as a PNG.
# Usage: scripts/screenshot.sh [PROGRAM [OUTPUT]]   (build/app/pictaria, docs/screenshot.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/app/pictaria}")
output=$(realpath -m "${2:-$root/docs/screenshot.png}")
[ -x "$program" ] || { echo "No program at $program: build it first (make build)." >&2; exit 1; }
"$root/scripts/setup.sh"

# A fresh folder with the overlays and one picture, so the shot shows a known picture.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Images"
cp -r "$root/assets/Images/Numbers" "$work/Images/"
cp "$root/assets/Images/Garden.jpg" "$work/Images/"

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export program work output
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  title="Pictaria - Quillmoor Studios"
  wait_for() { for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
  openbox & manager=$!
  wait_for sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window"
  (cd "$work" && exec "$program") & game=$!
  wait_for xwininfo -name "$title"
  sleep 1.5   # the first paint, and the menu bar settled
  # The frame openbox drew around it: the ancestor of the window that is a child of the root.
  window=$(xwininfo -name "$title" | sed -n "s/.*Window id: \(0x[0-9a-f]*\).*/\1/p")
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
