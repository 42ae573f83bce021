#!/usr/bin/env bash
# Runs one fuzz target for a fixed number of inputs from a fixed seed, starting from the seed
# files; any input that crashes it is kept in the current folder as crash-<hash> (timeout-,
# oom-, leak-<hash>). libFuzzer's running commentary goes to a log: a passing run prints its
# closing figures, a failing one its report first (what went wrong, the input in base64, the
# file that holds it), then the log's end.
set -uo pipefail
target=$1 seeds=$2 runs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/log
mkdir "$work/corpus"
"$target" -seed=1 -runs="$runs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$PWD/" "$work/corpus" "$seeds" >"$log" 2>&1
status=$?
if [ "$status" = 0 ]; then
  grep -E '^(Done|stat::)' "$log"
else
  echo "$(basename "$target") failed (exit $status); the report:"
  grep -E 'ERROR|ALARM|SUMMARY|Base64|Test unit written|^MS:' "$log"
  echo "-- the end of its log:"
  tail -n 60 "$log"
fi
exit "$status"
