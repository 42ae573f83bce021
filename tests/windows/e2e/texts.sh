#!/usr/bin/env bash
# The game's own windows under Wine show what the Linux build shows, pixel for pixel: the main
# window, its Game and Help menus open over it, and the instructions window, at 96, 120, 144 and
# 192 dpi against the Linux build at QT_SCALE_FACTOR 1, 1.25, 1.5 and 2, each captured from the
# same virtual X server without a window manager (tests/e2e/Shots.cpp). The picture is white, so
# the board is the same whatever the scramble; only the clock's digits may differ.
#
# Usage: texts.sh SHOTS LINUX_PROGRAM DIST GEOMETRY
#   SHOTS          the host build's tests/e2e/e2e_shots
#   LINUX_PROGRAM  the host build's app/pictaria
#   DIST           the unpacked zip's folder
#   GEOMETRY       Geometry.cpp built for Windows
# What differs is left as PNG in the folder the script is run in: each shot of both builds, the
# Windows one with the differing pixels in magenta.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  [ $# -eq 4 ] || { sed -n '2,/^set -e/p' "$0" | sed '$d'; exit 2; }
  for tool in "$1" "$2"; do
    [ -x "$tool" ] || { echo "FAIL: $tool is missing: it comes from the host build (make check-windows builds it)"; exit 1; }
  done
  [ -f "$3/Pictaria.exe" ] || { echo "FAIL: $3 holds no Pictaria.exe: make windows first"; exit 1; }
  work=$(mktemp -d)
  export WINEPREFIX=$work/prefix
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
  status=0
  xvfb-run -a -s "-screen 0 2048x1536x24" \
    "$0" --inside "$(realpath "$1")" "$(realpath "$2")" "$(realpath "$3")" "$(realpath "$4")" "$work" || status=$?
  exit "$status"
fi

shift
shots=$1 linux=$2 dist=$3 geometry=$4 work=$5
trap 'wineserver -k 2>/dev/null || true' EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited $?" >&2' ERR
export HOME=$work/home WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" LC_ALL=C.UTF-8
unset WINEPATH WINEARCH WINELOADER QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
mkdir "$HOME"
start=$SECONDS
step() { echo "== $* ($((SECONDS - start)) s)"; }

step "a fresh Wine prefix"
wineboot -i
wineserver -w

# Each build in a folder of its own with the overlays and one white picture.
white_bmp() {   # a 24-bit bitmap of 321 x 240 white pixels
  python3 -c '
import struct, sys
w, h = 321, 240
row = (w * 3 + 3) // 4 * 4
sys.stdout.buffer.write(b"BM" + struct.pack("<IHHI", 54 + row * h, 0, 0, 54) +
  struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, row * h, 2835, 2835, 0, 0) + b"\xff" * (row * h))'
}
game=$work/windows linux_game=$work/linux
cp -r "$dist" "$game"
mkdir -p "$linux_game/Images"
cp -r "$dist/Images/Numbers" "$linux_game/Images/"
find "$game/Images" -maxdepth 1 -type f -delete
white_bmp > "$game/Images/white.bmp"
cp "$game/Images/white.bmp" "$linux_game/Images/"

status=0
for pair in 96:1 120:1.25 144:1.5 192:2; do
  dpi=${pair%%:*} scale=${pair##*:}
  step "$dpi dpi against QT_SCALE_FACTOR $scale"
  mkdir -p "$work/$dpi/linux" "$work/$dpi/wine"
  QT_SCALE_FACTOR=$scale "$shots" "$linux" "$linux_game" "$work/$dpi/linux"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  wineserver -w
  "$shots" --wine "$geometry" "$game/Pictaria.exe" "$game" "$work/$dpi/wine"
  if ! "$shots" --compare "$work/$dpi/linux" "$work/$dpi/wine" "$scale"; then
    status=1
    for shot in "$work/$dpi"/wine/*.ppm; do
      name=$(basename "$shot" .ppm)
      pnmtopng "$shot" > "texts-$dpi-wine-$name.png"
      [ ! -f "$work/$dpi/linux/$name.ppm" ] || pnmtopng "$work/$dpi/linux/$name.ppm" > "texts-$dpi-linux-$name.png"
    done
    echo "  shots: $PWD/texts-$dpi-*.png"
  fi
done
[ "$status" -ne 0 ] || step "passed"
exit "$status"
