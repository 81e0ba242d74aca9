#!/usr/bin/env bash
# Checks the project's sources against the tree's .clang-format; lists the
# files that are off. Mend them with: make format (or clang-format-14 -i FILE).
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
fix=${1:-}
files=$(find common platform qznet qzcore qzgame qzgui tests bench fuzz tools \
          -path '*/build' -prune -o \
          -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.hpp' \) -print | sort)
if [ "$fix" = "--fix" ]; then
  echo "$files" | xargs clang-format-14 -i
  exit 0
fi
off=$(echo "$files" | xargs clang-format-14 --dry-run 2>&1 | grep -oE '^[^:]+:[0-9]+:[0-9]+: (warning|error)' | cut -d: -f1 | sort -u)
if [ -n "$off" ]; then
  echo "format: these files are off the tree's style (make format mends them):"
  echo "$off"
  exit 1
fi
echo "format: $(echo "$files" | wc -l) files in the tree's style"
