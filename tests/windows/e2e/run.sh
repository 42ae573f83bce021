#!/usr/bin/env bash
# Plays the Windows build under Wine on a virtual X server, from outside, with the end-to-end
# driver of the Linux build (tests/e2e), which predicts each board from the picture with the
# Linux build's own code. All in one fresh Wine prefix, removed at the end:
#   1. the board of each shipped picture equals the prediction, pixel for pixel;
#   2. the driver's whole game and its other scenarios, with the read-me and the web address
#      handed to a stand-in that the prefix opens .txt and .url files with;
#   3. the game writes nothing: the prefix's registry keys and values and its files, and the
#      game's folder, are the same after 2. as before it;
#   4. at 192 dpi, the board drawn at device pixels and the layout at twice the size.
# The game runs from a copy of the unpacked zip's folder inside a folder named in Greek, Japanese
# and an emoji, alone: no WINEPATH, so a DLL missing from the zip stops it.
#
# Usage: run.sh DRIVER DIST [OPENER GEOMETRY QUERY]
#   DRIVER    the host build's tests/e2e/e2e_driver
#   DIST      the unpacked zip's folder: Pictaria.exe, its DLLs, Images/, ReadMe.txt, ...
#   OPENER    the stand-in opener, Opener.cpp built for Windows
#   GEOMETRY  Geometry.cpp built for Windows, which tells where Windows has a window
#   QUERY   Query.cpp built for Windows, which tells what Windows knows of a window
#   Left out, the three are built here with mingw-w64.
# Screenshots of a failure are left, as PNG, in the folder the script is run in.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  [ $# -eq 2 ] || [ $# -eq 5 ] || { sed -n '2,/^set -e/p' "$0" | sed '$d'; exit 2; }
  driver=$1 dist=$2 opener=${3:-} geometry=${4:-} query=${5:-}
  if [ ! -x "$driver" ]; then
    echo "FAIL: the end-to-end driver $driver is missing: it is a Linux program of the host build;"
    echo "build it there first (cmake --build build --target e2e_driver, or make check)"
    exit 1
  fi
  if [ ! -f "$dist/Pictaria.exe" ]; then
    echo "FAIL: $dist holds no Pictaria.exe: make windows first"
    exit 1
  fi
  work=$(mktemp -d)
  export WINEPREFIX=$work/prefix
  cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
  }
  trap cleanup EXIT
  if [ -z "$opener" ]; then
    opener=$work/built-opener.exe geometry=$work/built-geometry.exe query=$work/built-query.exe
    x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -mwindows -static -o "$opener" "$(dirname "$0")/Opener.cpp"
    x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -static -o "$geometry" "$(dirname "$0")/Geometry.cpp"
    x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -static -o "$query" "$(dirname "$0")/Query.cpp"
  fi
  # One screen for every part: at 192 dpi the main window is twice as large.
  status=0
  xvfb-run -a -s "-screen 0 2048x1536x24" \
    "$0" --inside "$(realpath "$driver")" "$(realpath "$dist")" "$(realpath "$opener")" "$(realpath "$geometry")" "$(realpath "$query")" "$work" ||
    status=$?
  # Screenshots the driver left: as PNG, with their paths.
  for shot in e2e-*.ppm; do
    [ -f "$shot" ] || continue
    pnmtopng "$shot" > "${shot%.ppm}.png" && rm "$shot" && echo "screenshot: $PWD/${shot%.ppm}.png"
  done
  exit "$status"
fi

shift
driver=$1 dist=$2 opener=$3 geometry=$4 query=$5 work=$6
# Wine's processes end before the X server they draw on.
trap 'wineserver -k 2>/dev/null || true' EXIT
here=$(cd "$(dirname "$0")" && pwd)
rm -f e2e-*.png e2e-*.ppm   # a passed run leaves none behind from an earlier one
start=$SECONDS
step() { echo "== $* ($((SECONDS - start)) s)"; }

# Wine's own settings, and nothing from the caller's: a home of its own, no Mono or Gecko to
# offer, no menu entries written for the desktop, and a UTF-8 locale, through which Wine names
# the files of the Unix side. Of Wine's own messages only its errors, which CTest shows when the
# test fails: a program that Wine could not start says why.
export HOME=$work/home WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" LC_ALL=C.UTF-8
unset WINEPATH WINEARCH WINELOADER QT_QPA_PLATFORM QT_SCALE_FACTOR
mkdir "$HOME"

# A command of this script that fails says which it was.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited $?" >&2' ERR

# The stand-in opener, as the program that opens .txt and .url files. Its records go beside it.
mkdir -p "$work/opener/runs"
cp "$opener" "$work/opener/opener.exe"
windows_opener="Z:${work//\//\\}\\opener\\opener.exe"
# The fresh prefix, with the stand-in registered. Each step that fails says so.
tried() { "$@" || { local status=$?; echo "  $* exited $status" >&2; return "$status"; }; }
make_prefix() {
  tried wineboot -i || return
  for type in txt url; do
    tried wine reg add "HKLM\\Software\\Classes\\pictaria.test.$type\\shell\\open\\command" /ve /d "\"$windows_opener\" \"%1\"" /f >/dev/null || return
    tried wine reg add "HKLM\\Software\\Classes\\.$type" /ve /d "pictaria.test.$type" /f >/dev/null || return
  done
  # Ends the prefix's first session. Wine settles a few keys of its own at the start of the
  # next one (its network cards, the names of device classes), which is the one the pictures'
  # runs have, so the whole game is compared across sessions in which Wine changes nothing.
  tried wineserver -w
}
step "a fresh Wine prefix"
# Once in many runs on a loaded machine, making the prefix failed without a word, before the
# game had run at all; the prefix is then made once more, from nothing.
if ! make_prefix; then
  echo "note: making the Wine prefix failed; once more, in a new one"
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  make_prefix
fi

# The unpacked zip in a folder whose name is not ASCII; its pictures put aside, each goes in alone.
game="$work/Παζλ 日本語 🧩"
mkdir "$game" "$work/pictures"
cp -r "$dist/." "$game/"
find "$game/Images" -maxdepth 1 -type f -exec mv -t "$work/pictures" {} +
pictures=$(cd "$work/pictures" && ls)
[ -n "$pictures" ] || { echo "FAIL: the zip's Images/ holds no pictures"; exit 1; }
only() {
  find "$game/Images" -maxdepth 1 -type f -delete
  cp "$work/pictures/$1" "$game/Images/"
}

step "each shipped picture's board, pixel for pixel"
while IFS= read -r picture; do
  only "$picture"
  echo "$picture:"
  "$driver" --wine --board "$game/Pictaria.exe" "$game" "Images/$picture"
done <<< "$pictures"

# The whole game with Garden.jpg, as on Linux; before it, the prefix as Wine has saved it.
only Garden.jpg
wineserver -w
"$here/snapshot.py" "$WINEPREFIX" "$game" "$HOME" > "$work/before"
step "the whole game"
"$driver" --wine "$game/Pictaria.exe" "$game" Images/Garden.jpg "$work/opener/runs" "$geometry" "$query"

step "nothing written"
wineserver -w
"$here/snapshot.py" "$WINEPREFIX" "$game" "$HOME" > "$work/after"
diff -u "$work/before" "$work/after" > "$work/written" || true
# The system keeps, for every program's open dialog, the folders and names last used in it
# (ComDlg32's lists) and its shell view makes the key of Explorer's view options: those, by name,
# are the system's. Anything else, the game's or Qt's, is not.
explorer='^\+user\.reg \[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\'
grep '^[-+][^-+]' "$work/written" |
  grep -Ev "$explorer(ComDlg32|Advanced)\]\$" |
  grep -Ev "$explorer""ComDlg32\\\\\\\\(LastVisitedMRU|OpenSaveMRU|LastVisitedPidlMRU|OpenSavePidlMRU)\]( |\$)" > "$work/changes" || true
if [ -s "$work/changes" ]; then
  echo "FAIL: the game changed the Wine prefix or its folder (- before, + after):"
  cat "$work/changes"
  exit 1
fi
echo "  the prefix's registry ($(grep -c '^[a-z]*\.reg ' "$work/after") keys and values) and files, and the game's folder, unchanged"

step "at 192 dpi"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
"$driver" --wine --ratio-2 "$game/Pictaria.exe" "$game"
step "passed"
