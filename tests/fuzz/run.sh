#!/usr/bin/env bash
# Runs one fuzz target for a fixed number of inputs from a fixed seed, starting from the seed
# files; any input that crashes it is kept in the current folder as crash-<hash>.
set -euo pipefail
target=$1 seeds=$2 runs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$target" -seed=1 -runs="$runs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$PWD/" "$work" "$seeds"
