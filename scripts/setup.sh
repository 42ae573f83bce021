#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Pictaria need.
# Only what is missing is installed, so a second run costs a few dpkg queries.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkgconf
  qt6-base-dev            # Qt 6 Widgets and Qt Test
  libjpeg62-turbo-dev     # libjpeg API of libjpeg-turbo
  fonts-liberation2       # Liberation Sans, metric-compatible with Arial
  fonts-wine              # a stand-in for MS Sans Serif with the same 13-pixel cell
  fonts-dejavu-core       # fallback sans face
  xvfb xauth              # a virtual X server for real-window runs
  clang libclang-rt-14-dev  # libFuzzer and the sanitizers' runtimes
  desktop-file-utils appstream  # the install test validates the menu entry and the metadata
  strace file             # the install test watches the installed game open its files
  llvm-14                 # llvm-rc: the install test compiles the Windows version resource
  dbus-daemon libx11-dev libxtst-dev  # the end-to-end test: dbus-run-session, Xlib and XTest
  openbox                 # the end-to-end test again under a real window manager
  weston qt6-wayland      # the Wayland smoke test: a headless compositor and Qt's Wayland platform
  x11-utils x11-apps netpbm  # scripts/screenshot.sh: find the window, grab it, write a PNG
  build-essential debhelper dpkg-dev lintian  # make deb: Debian's packaging tools and its checker
  python3-pil             # the asset generator (assets/make_assets.py) writes its files with Pillow
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
