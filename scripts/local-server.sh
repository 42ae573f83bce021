# Sourced by the scripts that serve the page to a browser of their own: starts Python's static
# server on a free port of 127.0.0.1 for FOLDER, logging to LOG, and sets `server` (its process)
# and `port`. The caller ends the server.
#   start_local_server FOLDER LOG
start_local_server() {
  local folder=$1 log=$2
  python3 -m http.server 0 --bind 127.0.0.1 --directory "$folder" >"$log" 2>&1 &
  server=$!
  port=
  for _ in $(seq 100); do
    port=$(grep -o 'port [0-9]*' "$log" | grep -o '[0-9]*' || true)
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  cat "$log" >&2
  echo "the page's server did not start" >&2
  return 1
}
