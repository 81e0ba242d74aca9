#!/bin/sh
# The stand-in shell through the real java launcher, over the launcher
# test's package and a fresh writable folder:
#
#   run-shell-launcher.sh JAVA LIBRARY_DIR JAR PACKAGE WRITABLE
#
# Fails when java fails, when any line of its output reports an error
# (the library's "engine: ERROR" and the logger's ",ERROR]" lines among
# them), a sanitizer, CheckJNI or Java exception, or when the shell did not
# run its frames or the scripts did not answer.
java=$1 library=$2 jar=$3 package=$4 writable=$5
rm -rf "$writable" && mkdir -p "$writable" || exit 1
out="$writable.out"
# LeakSanitizer cannot scan the machine's threads under the launcher.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$java" -Xcheck:jni \
  -Djava.library.path="$library" -cp "$jar" com.dovrant.kelmcommon.Shell 800 480 10 \
  "$package" "$writable" >"$out" 2>&1
status=$?
cat "$out"
failed=0
if [ "$status" -ne 0 ]; then
  echo "launcher: java exited with $status"
  failed=1
fi
if grep -E 'ERROR|runtime error|Sanitizer|Exception in thread|WARNING|FATAL' "$out" >/dev/null; then
  echo "launcher: error lines in the output"
  failed=1
fi
for line in 'shell: surface 800 x 480, 16 frames' \
            'shell: getSPID launcher-0001, callLua the scripts greet the shell'; do
  if ! grep -Fx "$line" "$out" >/dev/null; then
    echo "launcher: no line \"$line\""
    failed=1
  fi
done
exit $failed
