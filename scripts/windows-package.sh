#!/usr/bin/env bash
# Packs the Windows build of the game for players: a folder that plays where it is unpacked,
# that folder as a zip, and an NSIS installer of the same files.
#
# Usage: windows-package.sh DIST_DIR EXE QT_PREFIX JPEG_PREFIX VERSION SOURCE_DIR
#
# Writes into DIST_DIR:
#   Pictaria.exe                   a copy of EXE
#   Pictaria-VERSION-win64/        the exe, exactly the DLLs it loads, the platform and style
#                                  plugins, Images/, ReadMe.txt, the web shortcut, fonts/ and
#                                  licenses/
#   Pictaria-VERSION-win64.zip     that one folder
#   Pictaria-VERSION-setup.exe     the installer (cmake/pictaria.nsi)
#
# The DLLs are found by reading the import tables of the exe and the plugins, and then of every
# DLL found, in Qt's bin, libjpeg-turbo's bin and the MinGW runtime's folders; a DLL that none of
# them holds is Windows' own and is not shipped. Everything is put together in a fresh staging
# folder and only then moved into place, so nothing from an earlier run lingers.
#
# The DLLs are stripped of their symbol tables and debugging sections.
#
# File times in the zip and the installer are SOURCE_DATE_EPOCH, or else the time of the
# source's last commit, so that packing the same build twice gives the same zip.
set -euo pipefail

if [ $# -ne 6 ]; then
  echo "usage: $0 DIST_DIR EXE QT_PREFIX JPEG_PREFIX VERSION SOURCE_DIR" >&2
  exit 2
fi
dist=$1
exe=$2
qt=$3
jpeg=$4
version=$5
source_dir=$(cd "$6" && pwd)

mingw=x86_64-w64-mingw32
objdump=${OBJDUMP:-$mingw-objdump}
strip=${STRIP:-$mingw-strip}
makensis=${MAKENSIS:-makensis}
name=Pictaria-$version-win64

die() { printf 'windows-package: %s\n' "$*" >&2; exit 1; }
for tool in "$objdump" "$strip" "$makensis" zip; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup.sh --windows)"
done
[ -f "$exe" ] || die "no program at $exe"
assets=$source_dir/assets
qt_platform=$qt/plugins/platforms/qwindows.dll
# Qt 6.4 calls the style of Windows Vista and later qwindowsvistastyle; the game's look needs it.
qt_style=$qt/plugins/styles/qwindowsvistastyle.dll
[ -f "$qt_platform" ] || die "Qt's Windows platform plugin is missing: $qt_platform"
[ -f "$qt_style" ] || die "Qt's Windows style plugin is missing: $qt_style (styles: $(ls "$qt/plugins/styles" 2>/dev/null | tr '\n' ' '))"

# The folders the loader may take a DLL from, in order: Qt, libjpeg-turbo, then the MinGW
# runtime (libstdc++ and libgcc beside the compiler's own libraries, winpthreads in the target's
# lib/), as the compiler that built the game names them.
runtime_dir() {
  local file
  file=$("$mingw-g++-posix" -print-file-name="$1" 2>/dev/null) || true
  if [ -z "$file" ] || [ ! -f "$file" ]; then die "the MinGW runtime's $1 is missing (g++-mingw-w64-x86-64-posix)"; fi
  dirname "$(readlink -f "$file")"
}
search_dirs=("$qt/bin" "$jpeg/bin")
for dll in libstdc++-6.dll libwinpthread-1.dll; do
  dir=$(runtime_dir "$dll")
  case " ${search_dirs[*]} " in *" $dir "*) ;; *) search_dirs+=("$dir") ;; esac
done

# The DLLs a PE file imports, one a line, as its import table spells them.
imports() { "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r'; }

# Where DLL NAME is found in the search folders (Windows compares names without case), or
# nothing for a DLL of the system.
find_dll() {
  local dir found
  for dir in "${search_dirs[@]}"; do
    found=$(find "$dir" -maxdepth 1 -type f -iname "$1" -print -quit 2>/dev/null)
    if [ -n "$found" ]; then
      echo "$found"
      return
    fi
  done
}

# The time of every file packed, and of the headers strip rewrites.
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then epoch=$SOURCE_DATE_EPOCH
elif epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then :
else epoch=$(stat -c %Y "$exe"); fi
export SOURCE_DATE_EPOCH=$epoch

dist=$(mkdir -p "$dist" && cd "$dist" && pwd)
rm -rf "$dist"/.package.*   # left by a run that was killed
staging=$(mktemp -d "$dist/.package.XXXXXX")
trap 'rm -rf "$staging"' EXIT
stage=$staging/$name
mkdir -p "$stage/platforms" "$stage/styles" "$stage/fonts" "$stage/licenses"

cp "$exe" "$stage/Pictaria.exe"
cp "$qt_platform" "$stage/platforms/"
cp "$qt_style" "$stage/styles/"
"$strip" --strip-unneeded "$stage/platforms/qwindows.dll" "$stage/styles/qwindowsvistastyle.dll"

# The closure of the imports, breadth first from the exe and the plugins.
declare -A seen=()
queue=("$stage/Pictaria.exe" "$stage/platforms/qwindows.dll" "$stage/styles/qwindowsvistastyle.dll")
shipped=()
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    [ -n "$dll" ] || continue
    key=${dll,,}
    [ -z "${seen[$key]:-}" ] || continue
    seen[$key]=1
    found=$(find_dll "$dll")
    [ -n "$found" ] || continue   # Windows' own
    cp "$found" "$stage/$(basename "$found")"
    # Without the symbol tables, which no loader reads, nor the debugging sections that Debian's
    # MinGW runtime keeps (libstdc++ is 23 MB with them, Qt's DLLs a third smaller without).
    "$strip" --strip-unneeded "$stage/$(basename "$found")"
    shipped+=("$(basename "$found")  <- $found")
    queue+=("$stage/$(basename "$found")")
  done < <(imports "$file")
done
printf 'shipped DLL: %s\n' "${shipped[@]}" >&2

cp -r "$assets/Images" "$stage/Images"
cp "$assets/ReadMe.txt" "$assets/Quillmoor Studios.url" "$stage/"

# The faces the Linux build draws, which the game registers from its fonts/ folder at start-up:
# the stand-in for MS Sans Serif (fonts-wine) and Liberation Sans (fonts-liberation2), its
# substitute at the other sizes and for Arial, with the Debian packages' copyright files.
fonts=(/usr/share/wine/fonts/ms_sans_serif.ttf
       /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
       /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf)
for font in "${fonts[@]}"; do
  [ -f "$font" ] || die "a face the game draws is missing: $font (scripts/setup.sh)"
  cp "$font" "$stage/fonts/"
done

# Licence texts: Qt's LGPL-3 and its copyright file, libjpeg-turbo's licence files, those of
# the MinGW runtime (libstdc++ and libgcc under the GCC Runtime Library Exception, winpthreads
# under the MIT licence, whose notice must travel with the DLL) and of the faces (Wine's under
# the LGPL 2.1, Liberation under the SIL Open Font License).
for required in "$qt/share/licenses/qt6-base.LGPL-3.0-only.txt" "$qt/share/licenses/qt6-base.copyright" \
                 "$jpeg/share/licenses/libjpeg-turbo.LICENSE.md"; do
  [ -f "$required" ] || die "licence text missing: $required"
done
cp "$qt"/share/licenses/qt6-base.* "$jpeg"/share/licenses/libjpeg-turbo.* "$stage/licenses/"
for doc in gcc-mingw-w64-base:gcc-mingw-w64-runtime mingw-w64-common:mingw-w64-winpthreads \
           fonts-wine:fonts-wine fonts-liberation2:fonts-liberation2; do
  file=/usr/share/doc/${doc%%:*}/copyright
  [ -f "$file" ] || die "licence text missing: $file"
  cp "$file" "$stage/licenses/${doc##*:}.copyright"
done
# Wine's copyright file names the LGPL 2.1 by its place on a Debian system.
[ -f /usr/share/common-licenses/LGPL-2.1 ] || die "licence text missing: /usr/share/common-licenses/LGPL-2.1"
cp /usr/share/common-licenses/LGPL-2.1 "$stage/licenses/LGPL-2.1.txt"

# Fixed modes and times, so that the zip depends on the files' contents only.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
find "$stage" -exec touch -h -d "@$epoch" {} +

# The zip: one folder, its entries in a fixed order, without the Unix extra fields (owners and
# second time stamps), times in UTC.
(cd "$staging" && find "$name" -mindepth 0 | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$staging/$name.zip")

# The installer's file list, generated from the staged folder: a File line for each file under
# the folder it goes to, and for the uninstaller a Delete line for each file and an RMDir line
# for each folder, deepest first, so that it removes what it installed and nothing else.
nsis_escape() { local s=${1//\$/\$\$}; s=${s//\//\\}; printf '%s' "$s"; }
install_list=$staging/install-files.nsh
uninstall_list=$staging/uninstall-files.nsh
{
  echo "; Generated by scripts/windows-package.sh from the staged folder."
  while read -r dir; do
    rel=${dir#"$stage"}
    rel=${rel#/}
    echo "SetOutPath \"\$INSTDIR${rel:+\\$(nsis_escape "$rel")}\""
    while read -r file; do
      case $file in *'"'*|*'`'*) die "a file name the installer cannot quote: $file" ;; esac
      echo "File \"$(nsis_escape "${file#"$stage"/}")\""
    done < <(find "$dir" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort)
  done < <(find "$stage" -type d | LC_ALL=C sort)
} >"$install_list"
{
  echo "; Generated by scripts/windows-package.sh from the staged folder."
  while read -r file; do
    echo "Delete \"\$INSTDIR\\$(nsis_escape "${file#"$stage"/}")\""
  done < <(find "$stage" -type f | LC_ALL=C sort)
  while read -r dir; do
    echo "RMDir \"\$INSTDIR\\$(nsis_escape "${dir#"$stage"/}")\""
  done < <(find "$stage" -mindepth 1 -type d | LC_ALL=C sort -r)
} >"$uninstall_list"

size_kb=$(du -sk --apparent-size "$stage" | cut -f1)
nsis_log=$staging/makensis.log
# The script changes into the stage, so the lists name the files relative to it.
if ! "$makensis" -V2 -INPUTCHARSET UTF8 \
       "-DVERSION=$version" "-DSTAGE=$stage" "-DINSTALL_LIST=$install_list" \
       "-DUNINSTALL_LIST=$uninstall_list" "-DICON=$assets/MAINICON.ico" "-DSIZE_KB=$size_kb" \
       "-DOUTFILE=$staging/Pictaria-$version-setup.exe" \
       "$source_dir/cmake/pictaria.nsi" >"$nsis_log" 2>&1; then
  cat "$nsis_log" >&2
  die "makensis failed"
fi

# Into place, replacing what an earlier run left.
rm -rf "${dist:?}/$name" "$dist/$name.zip" "$dist/Pictaria-$version-setup.exe" "$dist/Pictaria.exe"
mv "$stage" "$dist/$name"
mv "$staging/$name.zip" "$staging/Pictaria-$version-setup.exe" "$dist/"
cp "$exe" "$dist/Pictaria.exe"
echo "packed: $dist/$name.zip, $dist/Pictaria-$version-setup.exe" >&2
