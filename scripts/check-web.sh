#!/usr/bin/env bash
# make check-web: the browser build's tests. First the page is built (scripts/web.sh) and its
# unit suites, which need no window, run as the browser build under node in the browser build's
# root, where the Linux build also draws the main window that the page's must equal; then the
# page is served on 127.0.0.1 and played in Debian's Chromium, headless, by the driver
# tests/web/Driver.cpp, built in this machine's build folder (HOST_BUILD).
#   check-web.sh [DIST]   (DIST: the page's folder, build/web unless given)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$source_dir/build/web}
host_build=${HOST_BUILD:-$source_dir/build}
say() { printf '== %s\n' "$*"; }

# The Linux build of the game with the root's Qt, the one the page is built with, whose main
# window the page's must equal: built in DIST/linux (only what draws the window), and drawn at
# device pixel ratios 1 and 2 on Qt's offscreen platform, in the folder of the game's files.
linux_shots='cmake -S /src -B /out/linux -G Ninja -DCMAKE_BUILD_TYPE=Release -DPICTARIA_BENCHMARKS=OFF >/out/linux-configure.log ||
    { cat /out/linux-configure.log >&2; exit 1; }
  cmake --build /out/linux --target web_main_window_shot >/out/linux-build.log || { cat /out/linux-build.log >&2; exit 1; }
  cd /src/assets
  for ratio in 1 2; do
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$ratio XDG_RUNTIME_DIR=/tmp \
      /out/linux/tests/web/web_main_window_shot /out/linux/main-window-$ratio.png
  done'

say "the page, its unit suites under node, and the Linux build's main window"
start=$SECONDS
"$source_dir/scripts/web.sh" "$dist" "ctest --output-on-failure && $linux_shots"
echo "@@ page, unit suites and the Linux build's window $((SECONDS - start)) s"
dist=$(cd "$dist" && pwd)

if ! command -v chromium >/dev/null; then
  say "installing chromium on this machine"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends chromium >/dev/null
fi
[ -f "$host_build/CMakeCache.txt" ] || make -C "$source_dir" configure BUILD="$host_build" EXTRAS= >/dev/null
cmake --build "$host_build" --target web_driver >/dev/null

# The page needs nothing but a static server; Python's own serves it, on a free port.
. "$source_dir/scripts/local-server.sh"
log=$(mktemp)
server=
trap 'kill "$server" 2>/dev/null || true; rm -f "$log"' EXIT
start_local_server "$dist" "$log" || exit 1

say "the page in headless Chromium, at http://127.0.0.1:$port/"
start=$SECONDS
"$host_build/tests/web/web_driver" "http://127.0.0.1:$port/index.html" "$source_dir/assets" "$dist/linux"
echo "@@ page in Chromium $((SECONDS - start)) s"
