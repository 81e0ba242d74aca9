#!/usr/bin/env bash
# Runs every fuzz harness built in BUILD, all at once, in one of two modes:
#   check RUNS SEED   every seed of fuzz/corpus/<name>/ once, then RUNS inputs
#                     in all from a fixed SEED: the same tree gives the same
#                     answer (make test)
#   explore SECONDS   open-ended search for SECONDS each (make fuzz)
# New inputs go to a scratch copy, so the committed corpus only changes by hand
# (a crash found becomes a seed there, with its fix).
set -uo pipefail
build=${1:?build folder}
build=$(cd "$build" && pwd)   # the harnesses run from their own scratch folders
mode=${2:-check}
case "$mode" in
  check)   runs=${3:-20000}; seed=${4:-1}; limit=(-runs="$runs" -seed="$seed"); what="$runs runs from seed $seed" ;;
  explore) seconds=${3:-20}; limit=(-max_total_time="$seconds"); what="${seconds}s" ;;
  *) echo "fuzz: unknown mode $mode (check or explore)"; exit 2 ;;
esac
top=$(cd "$(dirname "$0")/../.." && pwd)
out="$build/fuzz-runs"
rm -rf "$out"; mkdir -p "$out"
pids=(); names=(); whats=()
for bin in "$build"/fuzz/*/fuzz_* "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] && [ -f "$bin" ] || continue
  name=$(basename "$bin")
  # A harness whose inputs are slow (a whole script state a run) may take a
  # smaller fixed count from fuzz/check-runs.txt ("name runs" lines).
  if [ "$mode" = check ] && [ -f "$top/fuzz/check-runs.txt" ]; then
    own=$(awk -v n="$name" '$1 == n { print $2 }' "$top/fuzz/check-runs.txt")
    n=${own:-$runs}
    limit=(-runs="$n" -seed="$seed"); what="$n runs from seed $seed"
  fi
  mkdir -p "$out/$name/corpus"
  [ -d "$top/fuzz/corpus/$name" ] && cp -r "$top/fuzz/corpus/$name/." "$out/$name/corpus/"
  ( cd "$out/$name" && "$bin" "${limit[@]}" -timeout=60 -rss_limit_mb=2048 \
        -print_final_stats=0 corpus > log.txt 2>&1 ) &
  pids+=($!); names+=("$name"); whats+=("$what")
done
[ ${#pids[@]} -eq 0 ] && { echo "fuzz: no harnesses built"; exit 0; }
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]} clean (${whats[$i]})"
  else
    failed=1
    echo "fuzz: ${names[$i]} FAILED; its log:"
    tail -n 60 "$out/${names[$i]}/log.txt"
  fi
done
exit $failed
