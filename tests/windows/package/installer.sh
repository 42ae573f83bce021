#!/usr/bin/env bash
# The installer under Wine, as a player on Windows meets it: a silent install into a fresh Wine
# prefix, the files, the uninstall entry and the Start-menu shortcut it leaves, the game started
# from that shortcut in the install folder, and a silent uninstall that leaves the prefix's
# files and registry keys as they were before the install.
#
# Usage: installer.sh DIST_DIR VERSION
#   DIST_DIR holds Pictaria-VERSION-setup.exe and the folder Pictaria-VERSION-win64 of the zip,
#   the files the installer must install (scripts/windows-package.sh makes both).
# Runs itself under xvfb-run; needs wine, xvfb-run, xwininfo, xwd, xwdtopnm and python3.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 DIST_DIR VERSION" >&2
  exit 2
fi
dist=$(cd "$1" && pwd) || exit 1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
tools=$here/package_tools.py
setup=$dist/Pictaria-$version-setup.exe
unpacked=$dist/Pictaria-$version-win64

for tool in wine wineboot wineserver xvfb-run xwininfo xwd xwdtopnm python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh --windows)"; exit 1; }
done
for file in "$setup" "$unpacked/Pictaria.exe"; do
  [ -e "$file" ] || { echo "FAIL: $file is missing (make windows)"; exit 1; }
done

. "$here/prefix.sh"

drive_c=$WINEPREFIX/drive_c
install_dir=$drive_c/Program\ Files/Pictaria
install_dir_win='C:\Program Files\Pictaria'
shortcut=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Pictaria.lnk
shortcut_win='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Pictaria.lnk'
uninstall_key='Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pictaria'

# What the prefix holds: its paths under drive_c, and the key names of its three registry
# files (time stamps and values left out). The uninstaller runs from a copy of itself in the
# user's temp folder, which Windows deletes at the next restart (a PendingFileRenameOperations
# entry); that copy, NSIS's ~nsu*.tmp folder, is left out.
snapshot() {   # snapshot NAME
  (cd "$drive_c" && find . | grep -Ev '^\./users/[^/]+/Temp/~nsu[^/]*\.tmp(/|$)' | LC_ALL=C sort) >"$work/$1.files"
  local hive
  for hive in system user userdef; do
    python3 "$tools" reg-keys "$WINEPREFIX/$hive.reg" | sed "s/^/$hive: /"
  done >"$work/$1.keys"
}

step "a fresh Wine prefix"
wineboot -i >"$work/wineboot.log" 2>&1 && wineserver -w
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  cat "$work/wineboot.log"
  echo "FAIL: wineboot made no prefix"
  exit 1
fi
# The prefix as every later start finds it: its first start after wineboot drops keys that
# wineboot leaves (an empty NetworkCards key), which is Wine's doing, not the installer's.
wine cmd /c exit && wineserver -w
snapshot before

step "silent install"
wine "$setup" /S
status=$?
wineserver -w   # the installer's own processes, and the registry written to its files
[ $status -eq 0 ] || fail "the installer exited with status $status"

# Exactly the files of the zip's folder, byte for byte, and the uninstaller.
(cd "$unpacked" && find . -type f | LC_ALL=C sort) >"$work/expected.files"
echo ./uninstall.exe >>"$work/expected.files"
LC_ALL=C sort -o "$work/expected.files" "$work/expected.files"
if [ -d "$install_dir" ]; then
  (cd "$install_dir" && find . -type f | LC_ALL=C sort) >"$work/installed.files"
  diff -u "$work/expected.files" "$work/installed.files" || fail "the install folder does not hold the zip's files and uninstall.exe"
  while read -r file; do
    [ "$file" = ./uninstall.exe ] && continue
    cmp -s "$unpacked/$file" "$install_dir/$file" || fail "$file differs from the zip's"
  done <"$work/expected.files"
else
  fail "nothing was installed in C:\\Program Files\\Pictaria"
fi

# The entry in the list of programs, in the 64-bit view of the registry.
expected_values="DisplayIcon=$install_dir_win\\Pictaria.exe,0
DisplayName=Pictaria
DisplayVersion=$version
InstallLocation=$install_dir_win
NoModify=1
NoRepair=1
Publisher=Quillmoor Studios
QuietUninstallString=\"$install_dir_win\\uninstall.exe\" /S
UninstallString=\"$install_dir_win\\uninstall.exe\""
if values=$(python3 "$tools" reg-values "$WINEPREFIX/system.reg" "$uninstall_key"); then
  actual=$(grep -E '^(DisplayIcon|DisplayName|DisplayVersion|InstallLocation|NoModify|NoRepair|Publisher|QuietUninstallString|UninstallString)=' <<<"$values")
  diff -u <(echo "$expected_values") <(echo "$actual") || fail "the uninstall entry's values"
  grep -Eq '^EstimatedSize=[1-9][0-9]*$' <<<"$values" || fail "the uninstall entry has no EstimatedSize"
else
  fail "no uninstall entry HKLM\\${uninstall_key//\\\\/\\}"
fi
python3 "$tools" reg-keys "$WINEPREFIX/system.reg" | grep -Fq 'Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pictaria' &&
  fail "an uninstall entry in the 32-bit view of the registry"

# The shortcut: the installed game, started in the install folder.
if [ -f "$shortcut" ]; then
  link=$(python3 "$tools" lnk "$shortcut")
  grep -Fxq "target=$install_dir_win\\Pictaria.exe" <<<"$link" || fail "the shortcut's target: $link"
  grep -Fxq "workdir=$install_dir_win" <<<"$link" || fail "the shortcut's working folder: $link"
  grep -Fxq "args=" <<<"$link" || fail "the shortcut passes arguments: $link"
else
  fail "no Start-menu shortcut $shortcut_win"
fi

step "the game started from the shortcut"
WINEDEBUG=-all,err+module wine start "$shortcut_win" >"$work/start.log" 2>&1 || { cat "$work/start.log"; fail "wine start of the shortcut"; }
# The game's process is a Unix process whose current folder follows its Windows one.
if ! game=$(python3 "$tools" find-process 30 "$install_dir_win\\Pictaria.exe" "$WINEPREFIX"); then
  fail "the game from the shortcut did not start, or ended at once"
  cat "$work/start.log"
else
  game_pid=${game%% *}
  game_dir=${game#* }
  [ "$game_dir" = "$install_dir" ] || fail "the game runs in $game_dir, not in the install folder"
  if window=$(python3 "$tools" watch-game 90 "$work/shot.ppm" "$game_pid"); then
    echo "the window $window shows the board with a picture, and no other window of the game"
  else
    fail "the game from the shortcut"
    kept=${TMPDIR:-/tmp}/pictaria-installer-shot.ppm
    cp "$work/shot.ppm" "$kept" 2>/dev/null && echo "the last screenshot is kept as $kept"
  fi
fi
wineserver -k
wineserver -w

step "silent uninstall"
if [ -f "$install_dir/uninstall.exe" ]; then
  wine "$install_dir_win\\uninstall.exe" /S
  status=$?
  wineserver -w   # the uninstaller hands over to its copy in the temp folder and returns at once
  [ $status -eq 0 ] || fail "the uninstaller exited with status $status"
  snapshot after
  diff -u "$work/before.files" "$work/after.files" || fail "the files of the prefix differ from those before the install"
  diff -u "$work/before.keys" "$work/after.keys" || fail "the registry keys of the prefix differ from those before the install"
else
  fail "no uninstaller to run"
fi

# Files by name, not whole folders: a picture the player put into the install folder stays, with
# the folders that hold it, and everything else goes.
step "a player's picture kept by the uninstaller"
own='Images/My own picture.jpg'
wine "$setup" /S && wineserver -w
if [ -f "$install_dir/uninstall.exe" ]; then
  cp "$unpacked/Images/Garden.jpg" "$install_dir/$own"
  wine "$install_dir_win\\uninstall.exe" /S
  wineserver -w
  snapshot kept
  { cat "$work/before.files"
    printf '%s\n' "./Program Files/Pictaria" "./Program Files/Pictaria/Images" "./Program Files/Pictaria/$own"
  } | LC_ALL=C sort >"$work/expected-kept.files"
  diff -u "$work/expected-kept.files" "$work/kept.files" || fail "with a picture of the player's in the install folder, the uninstaller left (+) or removed (-) other files"
  diff -u "$work/before.keys" "$work/kept.keys" || fail "the registry keys after the second uninstall"
else
  fail "the second install made no uninstaller"
fi

step "done"
if [ $failed -ne 0 ]; then
  echo "$failed checks failed"
  exit 1
fi
echo "the installer installs, starts and uninstalls cleanly"
