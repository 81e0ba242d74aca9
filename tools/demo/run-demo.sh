#!/usr/bin/env bash
# The demo: runs the demo program of BUILD.
set -euo pipefail
build=${1:?build folder}
if [ -x "$build/tools/demo/qzdemo" ]; then
  exec "$build/tools/demo/qzdemo"
fi
echo "demo: nothing built yet" >&2
exit 1
