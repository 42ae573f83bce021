#!/bin/sh
# Runs the start-up benchmark under a fresh Xvfb (24-bit colour, no window manager), from the
# source folder, with the build folder in BUILD (default: build):
#
#     cmake --build build --target StartupBench -j2
#     bench/StartupBench.sh [runs] [new-game-rounds]
set -eu
cd "$(dirname "$0")/.."
bench="${BUILD:-build}/bench/StartupBench"
if [ ! -x "$bench" ]; then
    echo "StartupBench.sh: $bench is missing; build the StartupBench target first" >&2
    exit 1
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$bench" "$@"
