#!/usr/bin/env bash
# Installs the build as `make install` does and checks the result as a desktop sees it: the
# program, its data folder, the menu entry (valid, starting the program in the data folder),
# the AppStream metadata and the theme icons. Then starts the installed game the way the menu
# entry says and watches from outside that it opens all its files there and keeps running.
# Last, the shipped pictures are read from the installed folder by the game's own readers, and
# the Windows version resource is compiled.
#
# Usage: install_test.sh BUILD_DIR WORK_DIR SHIPPED_PICTURES_TEST [LLVM_RC]
# with PICTARIA_VERSION set to the project's version, which the metadata and resource must hold.
set -uo pipefail

build=$1
work=$2
picture_tests=$3
llvm_rc=${4:-}
version=${PICTARIA_VERSION:?set PICTARIA_VERSION to the project version}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
app_id=com.quillmoorstudios.Pictaria

for tool in desktop-file-validate appstreamcli strace timeout iconv od; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh"; exit 1; }
done
[ -x "$llvm_rc" ] || { echo "missing llvm-rc (package llvm): run scripts/setup.sh"; exit 1; }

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

# A key's value in the [Desktop Entry] group, with the string escapes (\s \n \t \r \\) undone.
entry_value() {   # entry_value FILE KEY
  local raw out= i c
  raw=$(sed -n '/^\[Desktop Entry\]$/,/^\[/{s/^'"$2"'=//p}' "$1" | head -n 1)
  for ((i = 0; i < ${#raw}; i++)); do
    c=${raw:i:1}
    if [[ $c == '\' ]]; then
      i=$((i + 1))
      case ${raw:i:1} in
        s) out+=' ' ;; n) out+=$'\n' ;; t) out+=$'\t' ;; r) out+=$'\r' ;; *) out+=${raw:i:1} ;;
      esac
    else
      out+=$c
    fi
  done
  printf '%s' "$out"
}

# Splits an Exec value into EXEC_ARGS: blanks separate arguments, double quotes group them and
# take a backslash before " ` $ and \; %% is a percent sign and other field codes give nothing.
split_exec() {
  local s=$1 arg= have=0 quoted=0 i c
  EXEC_ARGS=()
  for ((i = 0; i < ${#s}; i++)); do
    c=${s:i:1}
    if ((quoted)); then
      if [[ $c == '\' ]]; then i=$((i + 1)); arg+=${s:i:1}
      elif [[ $c == '"' ]]; then quoted=0
      else arg+=$c; fi
    elif [[ $c == '"' ]]; then quoted=1; have=1
    elif [[ $c == ' ' ]]; then
      ((have)) && EXEC_ARGS+=("$arg")
      arg=
      have=0
    elif [[ $c == '%' ]]; then
      i=$((i + 1))
      [[ ${s:i:1} == '%' ]] && { arg+='%'; have=1; }
    else arg+=$c; have=1; fi
  done
  ((have)) && EXEC_ARGS+=("$arg")
}

same_files() {   # the installed data folder holds exactly what assets/ ships
  diff -r "$source_dir/assets/Images" "$1/Images" &&
    cmp -s "$source_dir/assets/ReadMe.txt" "$1/ReadMe.txt" &&
    cmp -s "$source_dir/assets/Quillmoor Studios.url" "$1/Quillmoor Studios.url"
}

png_of_size() { file "$1" | grep -q "PNG image data, $2 x $2,"; }

rm -rf "$work"
mkdir -p "$work"

# --- 1. A prefix whose path needs quoting in the menu entry: a blank, a quote and a dollar.
prefix="$work/my games/Quillmoor's \$HOME"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
data="$prefix/share/pictaria"
check "the program in bin/" test -x "$prefix/bin/pictaria"
check "the data folder holds the shipped files" same_files "$data"

desktop="$prefix/share/applications/$app_id.desktop"
check "the menu entry is valid" desktop-file-validate "$desktop"
entry_path=$(entry_value "$desktop" Path)
check "Path= is the data folder ($entry_path)" test "$entry_path" = "$data"
split_exec "$(entry_value "$desktop" Exec)"
check "Exec= starts the installed program (${EXEC_ARGS[*]})" \
  test "${#EXEC_ARGS[@]}" -eq 1 -a "${EXEC_ARGS[0]:-}" = "$prefix/bin/pictaria"

icon=$(entry_value "$desktop" Icon)
for size in 16 32 48 64 128; do
  check "a ${size}x${size} theme icon" png_of_size "$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png" "$size"
done

metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
check "the AppStream metadata is valid" appstreamcli validate --no-net "$metainfo"
check "the AppStream metadata fits the installed tree" appstreamcli validate-tree --no-net "$prefix"
check "release $version in the metadata" grep -q "<release version=\"${version//./\\.}\" date=\"[0-9-]*\"" "$metainfo"
check "the developer in the metadata" grep -q '<developer_name>Quillmoor Studios</developer_name>' "$metainfo"

# --- 2. Started as the menu entry says, offscreen, and stopped by timeout after 3 seconds.
opens="$work/opens.log"
(cd "$entry_path" &&
  QT_QPA_PLATFORM=offscreen strace -f -qq -e trace=openat,open -o "$opens" timeout 3 "${EXEC_ARGS[@]}") \
  >"$work/game.log" 2>&1
status=$?
check "the game was still running after 3 seconds (status $status)" test "$status" -eq 124
check "the game reported no file errors" bash -c "! grep -E 'Cannot open file|not valid' '$work/game.log'"
for n in 1 2 3 4 5 6 7 8 9; do
  check "overlay $n opened from the working folder" grep -Eq "\"Images/Numbers/$n\\.bmp\", .*\\) = [0-9]+\$" "$opens"
done
check "a puzzle picture opened from the working folder" \
  grep -Eq '"Images/(Sunset\.jpg|Harbour\.JPEG|RoseWindow\.bmp|Balloons\.jpeg|Garden\.jpg)", .*\) = [0-9]+$' "$opens"
check "no open of the game's files failed" bash -c "! grep -E '\"Images[/\"].*= -1 ' '$opens'"

# --- 3. The installed pictures and overlays, read by the game's readers from the data folder.
check "the installed pictures load" bash -c "cd \"\$1\" && \"\$2\" -silent" - "$data" "$picture_tests"

# --- 4. Staged with DESTDIR: everything lands under it, the menu entry names the real prefix.
stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /opt/pictaria >"$work/install-staged.log" 2>&1
check "staged: the program" test -x "$stage/opt/pictaria/bin/pictaria"
check "staged: the data folder" same_files "$stage/opt/pictaria/share/pictaria"
staged_desktop="$stage/opt/pictaria/share/applications/$app_id.desktop"
check "staged: the menu entry is valid" desktop-file-validate "$staged_desktop"
check "staged: Path= names the prefix, not the stage" \
  test "$(entry_value "$staged_desktop" Path)" = /opt/pictaria/share/pictaria
check "staged: Exec= names the prefix, not the stage" \
  test "$(entry_value "$staged_desktop" Exec)" = /opt/pictaria/bin/pictaria

# --- 5. The Windows version resource compiles and holds the version record.
hex() { od -An -tx1 -v | tr -d ' \n'; }
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | hex; }
# "--" ends the options: llvm-rc takes options with a leading "/", so an absolute path that
# begins with "/c" would otherwise read as its /C (code page) option.
if "$llvm_rc" /C 1252 /FO "$work/pictaria.res" -- "$build/pictaria.rc" >"$work/rc.log" 2>&1; then
  res=$(hex <"$work/pictaria.res")
  for text in "CompanyName" "Quillmoor Studios" "ProductName" "Pictaria" "FileVersion" "$version.0" \
    "ProductVersion" "Copyright © " "www.quillmoorstudios.com" "040904E4" "MAINICON"; do
    check "the resource holds \"$text\"" bash -c '[[ $1 == *"$2"* ]]' - "$res" "$(utf16 "$text")"
  done
  # VS_FIXEDFILEINFO: signature, structure version, then the file and the product version, each
  # as two 32-bit words, major << 16 | minor and patch << 16 | 0, little-endian (1.0.2.0 is
  # 00000100 00000200).
  le16() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
  IFS=. read -r major minor patch <<<"$version"
  fixed=$(le16 "$minor")$(le16 "$major")$(le16 0)$(le16 "$patch")
  check "the fixed file version is $version.0" bash -c '[[ $1 == *"bd04effe00000100$2$2"* ]]' - "$res" "$fixed"
  # Translation: its name, the terminator and two bytes of alignment, then 0x0409 and 1252.
  check "U.S. English, code page 1252" bash -c '[[ $1 == *"$2"00000000"0904e404"* ]]' - "$res" "$(utf16 Translation)"
else
  cat "$work/rc.log"
  check "the Windows resource compiles" false
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
