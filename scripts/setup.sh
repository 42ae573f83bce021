#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Pictaria need, on Debian 12,
# 13 or unstable. Only what is missing is installed, so a second run costs a few dpkg queries.
#
# This list is the one place that names them: debian/control's Build-Depends must be in it (the
# test setup_packages checks that). A name with {clang} in it carries the major version of the
# release's default clang (the one the `clang` package depends on), found when this runs.
#
# Usage: setup.sh            installs what is missing
#        setup.sh --list     prints the list, one name a line, {clang} as written
#        setup.sh --windows  the same, with what the Windows build and its tests need too
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkgconf
  qt6-base-dev            # Qt 6 Widgets and Qt Test
  libjpeg62-turbo-dev     # libjpeg API of libjpeg-turbo
  fonts-liberation2       # Liberation Sans, metric-compatible with Arial
  fonts-wine              # a stand-in for MS Sans Serif with the same 13-pixel cell
  fonts-dejavu-core       # fallback sans face
  xvfb xauth              # a virtual X server for real-window runs
  clang libclang-rt-{clang}-dev  # libFuzzer and the sanitizers' runtimes
  desktop-file-utils appstream  # the install test validates the menu entry and the metadata
  strace file             # the install test watches the installed game open its files
  llvm                    # llvm-rc (in /usr/lib/llvm-N/bin): the install test compiles the Windows version resource
  dbus-daemon libx11-dev libxtst-dev  # the end-to-end test: dbus-run-session, Xlib and XTest
  openbox                 # the end-to-end test again under a real window manager
  weston qt6-wayland      # the Wayland smoke test: a headless compositor and Qt's Wayland platform
  x11-utils x11-apps netpbm  # scripts/screenshot.sh: find the window, grab it, write a PNG
  build-essential debhelper dpkg-dev lintian  # make deb: Debian's packaging tools and its checker
  python3-pil             # the asset generator (assets/make_assets.py) writes its files with Pillow
  clang-format            # make format; make check checks the layout with Debian 12's (clang-format 14)
)

# The Windows build (make windows, make check-windows): mingw-w64, the tools that fetch and build
# Qt's and libjpeg-turbo's sources, the installer's maker and Wine.
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  dpkg-dev nasm            # dpkg-source unpacks the source packages; libjpeg-turbo's SIMD code
  nsis zip unzip           # the installer and the portable zip
  wine wine64              # runs the Windows programs and tests
)
if [ "${1:-}" = --windows ]; then
  packages+=("${windows_packages[@]}")
  shift
fi

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^install ok installed$'; }

# The major version of the default clang: the `clang` package depends on clang-N.
clang_major() {
  local depends
  if installed clang; then
    depends=$(dpkg-query -W -f='${Depends}' clang)
  else
    depends=$(apt-cache show --no-all-versions clang 2>/dev/null | sed -n 's/^Depends: //p')
  fi
  grep -oE '(^|[ ,|])clang-[0-9]+' <<<"$depends" | grep -oE '[0-9]+' | head -n 1
}

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo env DEBIAN_FRONTEND=noninteractive)
export DEBIAN_FRONTEND=noninteractive

# Versioned names wait until the version is known; the index is read first when clang is not
# installed, since then something is missing anyway.
missing=()
versioned=()
for p in "${packages[@]}"; do
  if [[ $p == *'{clang}'* ]]; then versioned+=("$p")
  elif ! installed "$p"; then missing+=("$p"); fi
done
updated=0
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get update -qq
  updated=1
fi
if [ ${#versioned[@]} -gt 0 ]; then
  major=$(clang_major)
  if [ -z "$major" ] && [ "$updated" -eq 0 ]; then
    "${sudo[@]}" apt-get update -qq
    updated=1
    major=$(clang_major)
  fi
  [ -n "$major" ] || { echo "setup: cannot tell the version of the release's clang package" >&2; exit 1; }
  for p in "${versioned[@]}"; do
    p=${p//'{clang}'/$major}
    installed "$p" || missing+=("$p")
  done
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
[ "$updated" -eq 1 ] || "${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
