#!/usr/bin/env bash
# make windows: the game for Windows x64, cross-built on Debian. Installs what is missing
# (scripts/setup.sh --windows), builds Qt and libjpeg-turbo for Windows once
# (scripts/windows-deps.sh, cached), then the game and its tests with the same CMake project in
# DIST/cmake, and packs the program (scripts/windows-package.sh): DIST/Pictaria.exe, the
# portable zip and the installer. DIST is build/windows unless given.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$source_dir/build/windows}
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)

"$source_dir/scripts/setup.sh" --windows
prefixes=$("$source_dir/scripts/windows-deps.sh")
qt_prefix=$(sed -n 's/^QT_PREFIX=//p' <<<"$prefixes")
jpeg_prefix=$(sed -n 's/^JPEG_PREFIX=//p' <<<"$prefixes")
[ -n "$qt_prefix" ] && [ -n "$jpeg_prefix" ] || { echo "windows: the libraries for Windows are missing" >&2; exit 1; }

# Qt's toolchain file finds its host tools and chains the MinGW one.
cmake -S "$source_dir" -B "$dist/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPICTARIA_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
  -DPICTARIA_BENCHMARKS=OFF -DPICTARIA_REQUIRE_X11_TESTS=OFF \
  -DJPEG_INCLUDE_DIR="$jpeg_prefix/include" -DJPEG_LIBRARY="$jpeg_prefix/lib/libjpeg.dll.a" \
  -DPICTARIA_QT_PREFIX="$qt_prefix" -DPICTARIA_JPEG_PREFIX="$jpeg_prefix" \
  -DPICTARIA_WINDOWS_DIST="$dist" -DPICTARIA_HOST_BUILD="${HOST_BUILD:-$source_dir/build}" >"$dist/configure.log" ||
  { cat "$dist/configure.log" >&2; exit 1; }
cmake --build "$dist/cmake"

version=$(sed -n 's/^project(Pictaria VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
"$source_dir/scripts/windows-package.sh" "$dist" "$dist/cmake/app/Pictaria.exe" "$qt_prefix" "$jpeg_prefix" "$version" "$source_dir"
