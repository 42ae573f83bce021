#!/usr/bin/env bash
# bench/WebBench.sh: what the page costs a player (see "In a browser" in bench/README.md):
#
#     bench/WebBench.sh [RUNS] [PICTURE_RUNS]
#
# Builds the page as make web does, with the benchmarks, in build/web-bench (scripts/web.sh;
# root or sudo), then prints
# - the bytes a player downloads, raw and as a server sends them compressed (gzip -9 and
#   brotli -q 11, the build root's own tools);
# - the time from the page's load to its first board in headless Chromium (Debian's), RUNS
#   loads (11 unless given) of the game's page and as many of a bare Qt window with a menu bar
#   (bench/WebFloor.cpp, linked as the game is), one after the other, each in a fresh browser
#   and profile, so nothing is cached; the watch bench/FirstBoard.js takes the time in the page;
# - PictureBench (bench/PictureBench.cpp) built for the browser and run by node in the build
#   root, then the desktop build's (BUILD, default build) on this machine, PICTURE_RUNS runs each
#   (5 unless given; 0 leaves them out).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-11} picture_runs=${2:-5}
dist=$source_dir/build/web-bench
host_build=${BUILD:-$source_dir/build}
say() { printf '== %s\n' "$*" >&2; }
command -v chromium >/dev/null || { echo "WebBench.sh: needs Debian's chromium (make check-web installs it)" >&2; exit 1; }

say "the page and the benchmarks for the browser, in $dist ($(uptime | sed 's/.*load/load/'))"
in_root="set -e
  cmake -DPICTARIA_BENCHMARKS=ON . >/dev/null
  cmake --build . --target WebFloor PictureBench >/dev/null
  rm -rf /out/floor && mkdir /out/floor
  cp bench/WebFloor.html bench/WebFloor.js bench/WebFloor.wasm bench/qtloader.js bench/qtlogo.svg /out/floor/
  echo '| File | Raw | gzip | brotli |'
  echo '|---|---:|---:|---:|'
  total=(0 0 0)
  for file in index.html qtloader.js pictaria.js pictaria.wasm pictaria.data floor/WebFloor.js floor/WebFloor.wasm; do
    sizes=(\$(wc -c </out/\$file) \$(gzip -9 -c /out/\$file | wc -c) \$(brotli -q 11 -c /out/\$file | wc -c))
    case \$file in floor/*) ;; *) for i in 0 1 2; do total[i]=\$((total[i] + sizes[i])); done ;; esac
    printf '| %s | %s | %s | %s |\n' \$file \${sizes[0]} \${sizes[1]} \${sizes[2]}
  done
  printf '| the game, together | %s | %s | %s |\n' \${total[0]} \${total[1]} \${total[2]}
  if [ $picture_runs -gt 0 ]; then
    echo; echo \"PictureBench $picture_runs, by node \$(node --version), at \$(date -u '+%F %H:%M') UTC, \$(uptime | sed 's/.*load/load/')\"
    node bench/PictureBench.js $picture_runs
  fi"
"$source_dir/scripts/web.sh" "$dist" "$in_root"

# The pages as they are, each with the watch first in its head; served on a free port.
serve=$(mktemp -d)
log=$serve.log
server=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$serve" "$log"
}
trap cleanup EXIT
mkdir "$serve/floor"
for file in "$dist"/* "$dist"/floor/*; do
  [ -f "$file" ] && ln -s "$file" "$serve/${file#"$dist"/}"
done
for page in index.html floor/WebFloor.html; do
  rm "$serve/$page"
  sed 's|<head>|<head><script src="/FirstBoard.js"></script>|' "$dist/$page" >"$serve/$page"
  grep -q FirstBoard.js "$serve/$page" || { echo "WebBench.sh: no <head> in $page" >&2; exit 1; }
done
cp "$source_dir/bench/FirstBoard.js" "$serve/"
. "$source_dir/scripts/local-server.sh"
start_local_server "$serve" "$log" || exit 1

sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
# One load of a page in a fresh browser: prints the first board's time and the .wasm's arrival, in ms.
load() {
  local page=$1 profile seen browser line
  profile=$(mktemp -d)
  seen=$(grep -c 'first-board' "$log" || true)
  chromium --headless "${sandbox[@]}" --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" --window-size=1024,768 \
    --host-resolver-rules='MAP * ~NOTFOUND, EXCLUDE 127.0.0.1' "http://127.0.0.1:$port/$page" >/dev/null 2>&1 &
  browser=$!
  line=
  for _ in $(seq 300); do
    line=$(grep first-board "$log" | sed -n "$((seen + 1))p" || true)
    [ -n "$line" ] && break
    sleep 0.1
  done
  kill "$browser" 2>/dev/null || true
  wait "$browser" 2>/dev/null || true
  # The browser's helpers may still be writing the profile as they end.
  for _ in $(seq 50); do
    rm -rf "$profile" 2>/dev/null && break
    sleep 0.1
  done
  [ -n "$line" ] || { echo "WebBench.sh: $page showed no board within 30 s" >&2; exit 1; }
  sed -E 's/.*first-board\?ms=([0-9.]+)&wasm=([0-9.]*).*/\1 \2/' <<<"$line"
}
summary() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.0f (%.0f to %.0f)", m, v[1], v[NR] }'
}

say "the first board, $runs loads of each page ($(uptime | sed 's/.*load/load/'))"
load index.html >/dev/null   # a warm-up, for the system's caches
load floor/WebFloor.html >/dev/null
game=() floor=()
for _ in $(seq "$runs"); do
  game+=("$(load index.html)")
  floor+=("$(load floor/WebFloor.html)")
done
echo
echo "First board, ms after the page was asked for: median (min to max) of $runs loads, $(date -u '+%F %H:%M') UTC, $(uptime | sed 's/.*load/load/')"
echo
echo '| Page | First board ms | .wasm received ms |'
echo '|---|---:|---:|'
echo "| the game (index.html) | $(printf '%s\n' "${game[@]}" | cut -d' ' -f1 | summary) | $(printf '%s\n' "${game[@]}" | cut -d' ' -f2 | summary) |"
echo "| a bare Qt window with a menu bar (WebFloor) | $(printf '%s\n' "${floor[@]}" | cut -d' ' -f1 | summary) | $(printf '%s\n' "${floor[@]}" | cut -d' ' -f2 | summary) |"

if [ "$picture_runs" -gt 0 ]; then
  say "PictureBench on this machine's desktop build, in $host_build"
  [ -f "$host_build/CMakeCache.txt" ] || make -C "$source_dir" configure BUILD="$host_build" EXTRAS= >/dev/null
  cmake --build "$host_build" --target PictureBench >/dev/null
  echo
  echo "PictureBench $picture_runs, the desktop build, at $(date -u '+%F %H:%M') UTC, $(uptime | sed 's/.*load/load/')"
  "$host_build/bench/PictureBench" "$picture_runs"
fi
