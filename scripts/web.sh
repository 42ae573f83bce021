#!/usr/bin/env bash
# make web: the game as a page, built by Debian 13's emscripten in the browser build's root
# against Qt for WebAssembly and libjpeg-turbo made from Debian 13's sources (scripts/web-deps.sh,
# cached), with the same CMake project, in DIST/cmake. The page is left in DIST (build/web unless
# given): index.html, Qt's loader qtloader.js, the program pictaria.js and pictaria.wasm, the
# game's files in pictaria.data, ReadMe.txt (which View ReadMe.txt opens in a new tab) and the
# licences of what the program holds (Qt, libjpeg-turbo, the faces). Needs root, or sudo; DIST is given back to the user who
# ran it.
#   web.sh [DIST] [COMMAND]   COMMAND, when given, runs in the root afterwards, in DIST/cmake
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$source_dir/build/web}
then=${2:-}
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "web: needs root, or sudo" >&2; exit 1; }
  exec sudo JOBS="${JOBS:-}" WEB_CACHE="${WEB_CACHE:-}" \
    SUDO_OWNER="$(id -u):$(id -g)" "$0" "$dist" "$then"
fi
owner=${SUDO_OWNER:-}

prefixes=$("$source_dir/scripts/web-deps.sh")
value() { sed -n "s/^$1=//p" <<<"$prefixes"; }
root=$(value ROOT) qt_prefix=$(value QT_PREFIX) jpeg_prefix=$(value JPEG_PREFIX)
[ -n "$root" ] && [ -n "$qt_prefix" ] && [ -n "$jpeg_prefix" ] || { echo "web: the browser build's libraries are missing" >&2; exit 1; }
cache=$(dirname "$root")

status=0
"$source_dir/scripts/web-root.sh" "$root" "$cache" "$source_dir" "set -euo pipefail
  # Qt's toolchain file finds emscripten's through EMSDK.
  cmake -S /src -B /out/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DPICTARIA_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE=$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake \
    -DPICTARIA_BENCHMARKS=OFF \
    -DJPEG_INCLUDE_DIR=$jpeg_prefix/include -DJPEG_LIBRARY=$jpeg_prefix/lib/libjpeg.a >/out/configure.log ||
    { cat /out/configure.log >&2; exit 1; }
  grep -m 1 '^JPEG reader: ' /out/configure.log || true
  cmake --build /out/cmake
  app=/out/cmake/app
  cp \$app/index.html \$app/qtloader.js \$app/pictaria.js \$app/pictaria.wasm \$app/pictaria.data /out/
  cp /src/assets/ReadMe.txt /out/
  rm -rf /out/licenses && mkdir /out/licenses
  cp $qt_prefix/share/licenses/* $jpeg_prefix/share/licenses/* /out/licenses/
  for face in fonts-wine fonts-liberation; do cp /usr/share/doc/\$face/copyright /out/licenses/\$face.copyright; done
  ${then:+cd /out/cmake && $then}" "$dist" || status=$?
[ -z "$owner" ] || chown -R "$owner" "$dist"
exit "$status"
