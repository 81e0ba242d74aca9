#!/usr/bin/env bash
# Runs every fuzz harness built in BUILD for SECONDS each, all at once.
# Seeds come from fuzz/corpus/<name>/; new inputs go to a scratch copy, so the
# committed corpus only changes by hand (a crash found becomes a seed there).
set -uo pipefail
build=${1:?build folder}
build=$(cd "$build" && pwd)   # the harnesses run from their own scratch folders
seconds=${2:-20}
top=$(cd "$(dirname "$0")/../.." && pwd)
out="$build/fuzz-runs"
rm -rf "$out"; mkdir -p "$out"
pids=(); names=()
for bin in "$build"/fuzz/*/fuzz_* "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] && [ -f "$bin" ] || continue
  name=$(basename "$bin")
  mkdir -p "$out/$name/corpus"
  [ -d "$top/fuzz/corpus/$name" ] && cp -r "$top/fuzz/corpus/$name/." "$out/$name/corpus/"
  ( cd "$out/$name" && "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 corpus > log.txt 2>&1 ) &
  pids+=($!); names+=("$name")
done
[ ${#pids[@]} -eq 0 ] && { echo "fuzz: no harnesses built"; exit 0; }
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]} ran ${seconds}s clean"
  else
    failed=1
    echo "fuzz: ${names[$i]} FAILED; its log:"
    tail -n 60 "$out/${names[$i]}/log.txt"
  fi
done
exit $failed
