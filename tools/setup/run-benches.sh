#!/usr/bin/env bash
# Runs every benchmark program built in BUILD; results also land in BUILD/bench-results/.
set -uo pipefail
build=${1:?build folder}
mkdir -p "$build/bench-results"
for bin in "$build"/bench/*/bench_* "$build"/bench/bench_*; do
  [ -x "$bin" ] && [ -f "$bin" ] || continue
  name=$(basename "$bin")
  echo "== $name"
  "$bin" --benchmark_out="$build/bench-results/$name.json" --benchmark_out_format=json
done
