#!/usr/bin/env bash
# The portable zip, as a player on Windows meets it: unpacked into a fresh folder whose name is
# not ASCII, it holds the game, its pictures, read-me, web shortcut and licence texts, and
# exactly the DLLs the game loads, and it plays from there under Wine.
#
# - The files: one folder Pictaria-VERSION-win64 with Pictaria.exe (a GUI program with the icon
#   and the version record), Images/ as the source tree's assets/Images, ReadMe.txt and
#   "Quillmoor Studios.url" as in assets/, the faces the game draws in fonts/, the licence texts
#   in licenses/, the platform and style plugins, and DLLs beside the exe; nothing else.
# - The DLLs, read from the import tables of the exe, the plugins and every DLL shipped: each
#   DLL imported is shipped or is Windows' own (a file in a fresh Wine prefix's system32, or an
#   API set, which the loader resolves by name), and each DLL shipped is loaded, directly or
#   through another, by the exe or a plugin.
# - Played: started in its folder in a fresh Wine prefix without WINEPATH, it shows its window
#   with a picture on the board and no error box (the tile numbers, read from Images/Numbers
#   in the current folder, would otherwise be reported missing).
#
# Usage: zip.sh DIST_DIR VERSION [BUILT_EXE]
#   DIST_DIR holds Pictaria-VERSION-win64.zip and the Pictaria.exe packed with it
#   (scripts/windows-package.sh); BUILT_EXE, the program as the build made it, must equal it, so
#   that a zip older than the build fails.
# Runs itself under xvfb-run; needs unzip, wine, xvfb-run, xwininfo, xwd, xwdtopnm, python3 and
# the MinGW objdump.
set -uo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 DIST_DIR VERSION [BUILT_EXE]" >&2
  exit 2
fi
dist=$(cd "$1" && pwd) || exit 1
version=$2
built=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
tools=$here/package_tools.py
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
name=Pictaria-$version-win64
zip=$dist/$name.zip

for tool in unzip wine wineboot wineserver xvfb-run xwininfo xwd xwdtopnm python3 "$objdump"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh --windows)"; exit 1; }
done
[ -f "$zip" ] || { echo "FAIL: $zip is missing (make windows)"; exit 1; }

. "$here/prefix.sh"

step "a fresh Wine prefix"
wineboot -i >"$work/wineboot.log" 2>&1 && wineserver -w
system32=$WINEPREFIX/drive_c/windows/system32
if [ ! -f "$system32/kernel32.dll" ]; then
  cat "$work/wineboot.log"
  echo "FAIL: wineboot made no prefix"
  exit 1
fi
find "$system32" -mindepth 1 -maxdepth 1 -printf '%f\n' | tr '[:upper:]' '[:lower:]' | LC_ALL=C sort >"$work/system.dlls"

# Greek, Japanese and an emoji, on the prefix's drive C.
parent=$WINEPREFIX/drive_c/Γρίφος\ パズル\ 🧩
step "unpacked into C:\\$(basename "$parent")"
mkdir -p "$parent"
if ! unzip -q "$zip" -d "$parent"; then
  echo "FAIL: unzip"
  exit 1
fi
top=$(ls -A "$parent")
[ "$top" = "$name" ] || { echo "FAIL: the zip holds \"$top\", not the one folder $name"; exit 1; }
folder=$parent/$name

step "the files"
(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
mapfile -t dlls < <(grep -E '^[^/]+\.dll$' "$work/files")
{
  echo Pictaria.exe
  echo ReadMe.txt
  echo Quillmoor Studios.url
  (cd "$source_dir/assets" && find Images -type f)
  printf 'licenses/%s\n' qt6-base.LGPL-3.0-only.txt qt6-base.copyright libjpeg-turbo.LICENSE.md \
    libjpeg-turbo.README.ijg libjpeg-turbo.copyright gcc-mingw-w64-runtime.copyright mingw-w64-winpthreads.copyright \
    fonts-wine.copyright fonts-liberation2.copyright LGPL-2.1.txt
  printf 'fonts/%s\n' ms_sans_serif.ttf LiberationSans-Regular.ttf LiberationSans-Bold.ttf
  echo platforms/qwindows.dll
  echo styles/qwindowsvistastyle.dll
  [ ${#dlls[@]} -eq 0 ] || printf '%s\n' "${dlls[@]}"
} | LC_ALL=C sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the zip's files (+ extra, - missing)"
diff -r "$source_dir/assets/Images" "$folder/Images" || fail "Images/ differs from assets/Images"
for file in ReadMe.txt "Quillmoor Studios.url"; do
  cmp -s "$source_dir/assets/$file" "$folder/$file" || fail "$file differs from assets/$file"
done
licence_mentions() {   # licence_mentions FILE TEXT...: the licence text names each TEXT
  local file=$folder/licenses/$1 text
  shift
  for text in "$@"; do
    grep -Fqi "$text" "$file" 2>/dev/null || fail "licenses/$(basename "$file") does not say \"$text\""
  done
}
licence_mentions qt6-base.LGPL-3.0-only.txt "GNU LESSER GENERAL PUBLIC LICENSE" "Version 3"
licence_mentions qt6-base.copyright "Qt"
licence_mentions libjpeg-turbo.LICENSE.md "libjpeg-turbo" "BSD"
licence_mentions libjpeg-turbo.README.ijg "Independent JPEG Group"
licence_mentions gcc-mingw-w64-runtime.copyright "GCC RUNTIME LIBRARY EXCEPTION"
licence_mentions mingw-w64-winpthreads.copyright "winpthreads"
licence_mentions fonts-wine.copyright "LGPL"
licence_mentions fonts-liberation2.copyright "OFL"
licence_mentions LGPL-2.1.txt "GNU LESSER GENERAL PUBLIC LICENSE" "Version 2.1"

step "the program"
exe=$folder/Pictaria.exe
cmp -s "$exe" "$dist/Pictaria.exe" || fail "the zip's Pictaria.exe differs from $dist/Pictaria.exe"
[ -z "$built" ] || cmp -s "$exe" "$built" || fail "the zip's Pictaria.exe is not the one built, $built (make windows packs it again)"
header=$("$objdump" -p "$exe")
grep -q 'file format pei-x86-64' <<<"$header" || fail "Pictaria.exe is not a PE32+ program for x86-64"
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$header" || fail "Pictaria.exe is not a GUI program: $(grep '^Subsystem' <<<"$header")"
if resources=$(python3 "$tools" resources "$exe" "$source_dir/assets/MAINICON.ico"); then
  for expected in "ProductVersion=$version.0" "FileVersion=$version.0" "string:ProductVersion=$version" \
                  "string:ProductName=Pictaria" "string:CompanyName=Quillmoor Studios"; do
    grep -Fxq "$expected" <<<"$resources" || fail "the version record lacks $expected: $resources"
  done
else
  fail "the icon and version resources of Pictaria.exe"
fi

step "the DLLs"
# Every PE file of the folder and what it imports, lower-cased as Windows compares them.
imports() { "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r' | tr '[:upper:]' '[:lower:]' | LC_ALL=C sort -u; }
declare -A shipped=() imported_by=()
declare -A file_of=()
for dll in "${dlls[@]}"; do
  shipped[${dll,,}]=1
  file_of[${dll,,}]=$dll
done
roots=(Pictaria.exe platforms/qwindows.dll styles/qwindowsvistastyle.dll)
for file in "${roots[@]}" "${dlls[@]}"; do
  [ -f "$folder/$file" ] || continue
  while read -r dll; do
    [ -n "$dll" ] || continue
    imported_by[$dll]+=" $file"
    if [ -z "${shipped[$dll]:-}" ] && ! grep -Fxq "$dll" "$work/system.dlls" && [[ $dll != api-ms-win-* && $dll != ext-ms-win-* ]]; then
      fail "$file imports $dll, which is neither in the zip nor a DLL of Windows"
    fi
  done < <(imports "$folder/$file")
done
# Loaded: reached from the exe or a plugin through imports.
declare -A loaded=()
queue=("${roots[@]}")
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  [ -f "$folder/$file" ] || continue
  while read -r dll; do
    if [ -n "$dll" ] && [ -n "${shipped[$dll]:-}" ] && [ -z "${loaded[$dll]:-}" ]; then
      loaded[$dll]=1
      queue+=("${file_of[$dll]}")
    fi
  done < <(imports "$folder/$file")
done
for dll in "${!shipped[@]}"; do
  [ -n "${loaded[$dll]:-}" ] || fail "$dll is shipped but neither the exe nor a plugin loads it${imported_by[$dll]:+ (imported only by${imported_by[$dll]})}"
done
echo "${#dlls[@]} DLLs beside the exe: ${dlls[*]}"

step "played from C:\\$(basename "$parent")\\$name"
# Wine's loader reports a DLL it cannot find.
(cd "$folder" && WINEDEBUG=-all,err+module exec wine Pictaria.exe) >"$work/game.log" 2>&1 &
game=$!
if window=$(python3 "$tools" watch-game 90 "$work/shot.ppm" "$game"); then
  echo "the window $window shows the board with a picture, and no other window of the game"
else
  fail "the game in the unpacked folder"
  kept=${TMPDIR:-/tmp}/pictaria-zip-shot.ppm
  cp "$work/shot.ppm" "$kept" 2>/dev/null && echo "the last screenshot is kept as $kept"
  cat "$work/game.log"
fi
wineserver -k
wineserver -w
{ wait "$game"; } 2>/dev/null   # reaped quietly: it was ended on purpose

step "done"
if [ $failed -ne 0 ]; then
  echo "$failed checks failed"
  exit 1
fi
echo "the zip holds what the game needs, and it plays where it is unpacked"
