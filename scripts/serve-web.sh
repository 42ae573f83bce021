#!/usr/bin/env bash
# make serve-web: serves the page (make web) on 127.0.0.1 for a player to try, until Ctrl+C.
# The page needs nothing but a static server; Python's own serves it here.
#   serve-web.sh DIST [PORT]
set -euo pipefail
dist=$1 port=${2:-8000}
[ -f "$dist/index.html" ] || { echo "serve-web: no page in $dist (make web)" >&2; exit 1; }
echo "Pictaria is at http://127.0.0.1:$port/ (with the title picture: http://127.0.0.1:$port/?splash); Ctrl+C ends it"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dist"
