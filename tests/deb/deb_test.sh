#!/usr/bin/env bash
# Builds the Debian package as `make deb` does and checks it with lintian, installs it with apt
# and checks what it installed, starts the installed command in an empty folder under Xvfb and
# then the program as its menu entry says, each time checking from a screenshot that the board
# shows a picture, and purges it and checks that nothing it installed is left. Whatever happens,
# a cleanup step purges the package and the packages its installation pulled in.
#
# Usage: deb_test.sh WORK_DIR SCREEN_CHECK
set -uo pipefail

work=$1
screen_check=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
app_id=com.quillmoorstudios.Pictaria
data=/usr/share/games/pictaria
menu_entry=/usr/share/applications/$app_id.desktop

installed() { dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | grep -q '^.[^n]'; }

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "SKIP: installing the package needs root and apt-get"
  exit 77
fi
if installed pictaria; then
  echo "SKIP: pictaria is installed on this machine already, and the test would purge it"
  exit 77
fi
for tool in dpkg-buildpackage lintian xvfb-run desktop-file-validate appstreamcli timeout; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh"; exit 1; }
done

passed=0
failed=0
check() {   # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
  fi
}

# Runs a validator, showing what it says only when it fails.
quiet() {
  local out
  out=$("$@" 2>&1) || { echo "$out"; return 1; }
}

rm -rf "$work"
mkdir -p "$work"
apt_log=$work/apt.log
export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -y -qq -o DPkg::Lock::Timeout=600 "$@" >>"$apt_log" 2>&1; }

empty=$(mktemp -d)
: >"$work/pulled-in"
cleanup() {
  installed pictaria && apt_get purge pictaria
  local pulled=()
  while read -r package; do
    installed "$package" && pulled+=("$package")
  done <"$work/pulled-in"
  [ ${#pulled[@]} -eq 0 ] || apt_get purge "${pulled[@]}"
  rm -rf "$empty"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- 1. Built as `make deb` builds it, and checked by lintian.
echo "building the package (a Release build of the program)"
if ! "$source_dir/scripts/deb.sh" "$work/build" >"$work/deb.log" 2>&1; then
  tail -n 40 "$work/deb.log"
  echo "FAIL: scripts/deb.sh"
  exit 1
fi
deb=$(echo "$work"/build/deb/pictaria_*.deb)
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
status=$?
check "lintian reports no error and no warning: $(grep -E '^[EW]: ' "$work/lintian.log")" test "$status" -eq 0

# --- 2. Installed with apt, with the packages it needs. What was there before is kept, to tell
# afterwards what the package left behind.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$' >"$work/contents"
while read -r path; do
  [ -e "$path" ] || echo "$path"
done <"$work/contents" >"$work/new-paths"
apt-get install -s "$deb" 2>/dev/null | awk '/^Inst /{print $2}' | grep -vx pictaria >"$work/pulled-in"
if ! apt_get install "$deb"; then
  tail -n 20 "$apt_log"
  echo "FAIL: apt-get install $deb"
  exit 1
fi

check "the command in /usr/games" test -x /usr/games/pictaria
check "the program in /usr/lib/games/pictaria" bash -c 'file -L /usr/lib/games/pictaria/pictaria | grep -q ELF'
check "the pictures and overlays in $data" diff -r "$source_dir/assets/Images" "$data/Images"
check "the read-me in $data" cmp -s "$source_dir/assets/ReadMe.txt" "$data/ReadMe.txt"
check "the web shortcut in $data" cmp -s "$source_dir/assets/Quillmoor Studios.url" "$data/Quillmoor Studios.url"
check "the manual page tells the option" bash -c 'zcat /usr/share/man/man6/pictaria.6.gz | grep -q -- "-splash"'
check "the menu entry is valid" quiet desktop-file-validate "$menu_entry"
check "the AppStream metadata is valid" quiet appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
for size in 16 32 48 64 128; do
  check "a ${size}x${size} theme icon" test -s "/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
done
check "the copyright file is machine-readable" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' /usr/share/doc/pictaria/copyright
depends=$(dpkg-query -W -f='${Depends}' pictaria)
for font in fonts-wine fonts-liberation2 fonts-dejavu-core; do
  check "depends on $font" grep -qw -- "$font" <<<"$depends"
done

# --- 3. Started under Xvfb: play FOLDER SCREEN_CHECK_OPTIONS COMMAND... runs the command in the
# folder, lets the screen check watch it and end it, and prints the command's exit status, or
# "no picture" when the screen check failed.
play() {
  local folder=$1 options=$2
  shift 2
  # `make check` runs CTest with the offscreen platform; the game must use the X server.
  env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    folder=$1 check=$2 shot=$3 options=$4 log=$5
    shift 5
    (cd "$folder" && exec timeout -k 5 120 "$@") >"$log" 2>&1 &
    game=$!
    if ! "$check" "$shot" $options >>"$log.check"; then
      kill "$game"
      wait "$game"
      echo "no picture"
      exit
    fi
    wait "$game"
    echo $?
  ' - "$folder" "$screen_check" "$work/shot.ppm" "$options" "$work/game.log" "$@"
}
show_logs() { cat "$work/game.log.check" "$work/game.log" 2>/dev/null; rm -f "$work/game.log.check"; }

# Typed in a terminal, in an empty folder, with a user's search path: the splash, a board with a
# picture, and Game, Exit, whose status 1 is the program's own.
typed=$(PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games command -v pictaria)
check "typing pictaria finds /usr/games/pictaria ($typed)" test "$typed" = /usr/games/pictaria
status=$(play "$empty" "--splash --exit" "$typed" -splash)
check "typed with -splash in an empty folder: the splash, the picture, and status 1 after Exit (got: $status)" \
  test "$status" = 1
check "no file error when started in an empty folder" bash -c "! grep -E 'Cannot open file|not valid' '$work/game.log'"
[ "$status" = 1 ] || show_logs
check "the empty folder is left empty" test -z "$(ls -A "$empty")"

# As the menu entry says: its Exec= in its Path=, both plain paths here (the validator has
# checked the entry's syntax). Closing the window ends the game with status 0.
exec_line=$(sed -n 's/^Exec=//p' "$menu_entry")
entry_path=$(sed -n 's/^Path=//p' "$menu_entry")
check "Exec= is the command ($exec_line)" test "$exec_line" = /usr/games/pictaria
check "Path= is the data folder ($entry_path)" test "$entry_path" = "$data"
rm -f "$work/game.log.check"
status=$(play "$entry_path" --close "$exec_line")
check "started as the menu entry says: the picture, and status 0 after closing the window (got: $status)" \
  test "$status" = 0
[ "$status" = 0 ] || show_logs

# --- 4. Purged: nothing the package installed is left.
apt_get purge pictaria
check "the package is purged" bash -c '! dpkg-query -W -f="\${db:Status-Abbrev}" pictaria 2>/dev/null | grep -q "^.[^n]"'
left=$(while read -r path; do [ -e "$path" ] && echo "$path"; done <"$work/new-paths")
check "nothing the package installed is left: $left" test -z "$left"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
