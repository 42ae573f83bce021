#!/usr/bin/env bash
# make check-windows: the Windows build's tests under Wine. Builds everything as make windows
# does (scripts/windows.sh), then runs the cross build's CTest suite: the unit and window tests
# (offscreen, as on the host) through Wine, CMake's cross-compiling emulator; the program itself
# played end to end under Wine in Xvfb by the host's driver; the zip and the installer. The Wine
# prefix of the suite is made afresh for each run. A test that fails or is skipped fails the
# command. DIST is build/windows unless given; the host build (for the end-to-end driver) is
# build/, configured and built here as far as the driver needs.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$source_dir/build/windows}
host_build=${HOST_BUILD:-$source_dir/build}
start=$SECONDS

say() { printf '== %s\n' "$*"; }

say "the host's end-to-end driver and screen shooter"
make -C "$source_dir" --no-print-directory configure BUILD="$host_build" REQUIRE_X11_TESTS=ON
cmake --build "$host_build" --target e2e_driver e2e_shots

say "the Windows build"
HOST_BUILD=$host_build "$source_dir/scripts/windows.sh" "$dist"
dist=$(cd "$dist" && pwd)
say "built in $((SECONDS - start)) s"

say "a fresh Wine prefix"
rm -rf "$dist/wine"
export WINEPREFIX=$dist/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i
wineserver -w

say "the suite under Wine"
log=$dist/ctest.log
status=0
(cd "$dist/cmake" && QT_QPA_PLATFORM=offscreen xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --output-on-failure --output-log "$log") || status=1
if grep -Eq 'Not Run|\*\*\*Skipped' "$log"; then
  echo "check-windows: tests were skipped:" >&2
  grep -E 'Not Run|\*\*\*Skipped' "$log" >&2
  status=1
fi
say "check-windows took $((SECONDS - start)) s"
exit "$status"
