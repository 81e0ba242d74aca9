#!/usr/bin/env bash
# The demo: runs the demo host of BUILD (qzhost: the offscreen view and the
# frame loop for two seconds, a capture of the last frame), else the older
# demo program.
set -euo pipefail
build=${1:?build folder}
if [ -x "$build/tools/qzhost/qzhost" ]; then
  exec "$build/tools/qzhost/qzhost" --size 800x480 --seconds 2 --capture "$build/demo-capture.png"
fi
if [ -x "$build/tools/demo/qzdemo" ]; then
  exec "$build/tools/demo/qzdemo"
fi
echo "demo: nothing built yet" >&2
exit 1
