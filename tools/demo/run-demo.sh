#!/usr/bin/env bash
# The demo: starts the local servers (the HTTP folder server with the demo
# assets the build generated, and the demo game server), then runs its
# parts in qzhost, each with its captures in its own folder of
# BUILD/demo-run/ and its whole output in BUILD/demo-run/PART.log:
#   core      the core alone: connects, updates a fresh asset store, loads
#             the UI atlas, the map tiles and the animation package, plays
#             the animation;
#   widgets   a screen a script builds through the widget module, then a
#             screen read from a layout file, driven by scripted touches and
#             typed text whose taps reach a Lua script;
#   scripted  the demo game from its own scripts: update, login, the
#             server's scene, the hero's walk and a local fight;
#   game      the demo game's package started as the shell starts it (its
#             start script shows a label), sent to the background and back;
#             then the same library, libqzgame.so, loaded by the Java
#             stand-in shell for a few frames.
# Each part's lines are shown as they come. The run fails when a part fails
# or a log holds an ERROR line that is not in the list below.
#
#   run-demo.sh BUILD [PARTS]   PARTS: a comma list of core, widgets,
#                               scripted, game (all four by default)
set -euo pipefail
all_parts=(core widgets scripted game)
listed="core, widgets, scripted, game"
usage() {
  cat <<USAGE
usage: run-demo.sh BUILD [PARTS]
Runs the demo of the build folder BUILD (its programs and assets built, as
make demo builds them) and keeps what it makes in BUILD/demo-run/.

arguments:
  BUILD    the build folder, e.g. build/release
  PARTS    a comma list of $listed (all four by default)

options:
  -h, --help   show this help and exit
USAGE
}
wrong() { echo "run-demo.sh: $1" >&2; echo "Try 'run-demo.sh --help'." >&2; exit 2; }
for a in "$@"; do
  if [ "$a" = --help ] || [ "$a" = -h ]; then usage; exit 0; fi
done
[ $# -ge 1 ] || wrong "BUILD: missing"
[ $# -le 2 ] || wrong "$3: unexpected argument"
[ -d "$1" ] || wrong "$1: no such folder"
# Every part named is known, before anything is touched.
IFS=',' read -r -a named <<< "${2-core,widgets,scripted,game}"
[ "${#named[@]}" -gt 0 ] || wrong "PARTS: empty (the parts: $listed)"
for n in "${named[@]}"; do
  known=0
  for p in "${all_parts[@]}"; do [ "$n" = "$p" ] && known=1; done
  [ "$known" -eq 1 ] || wrong "${n:-an empty name}: unknown part (the parts: $listed)"
done
build=$(cd "$1" && pwd)
parts=",$(IFS=','; echo "${named[*]}"),"
part() { [[ "$parts" == *",$1,"* ]]; }

# The game's package is written at build time from the scripts of
# tools/demo-game/: a script edited since is not in it.
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
gamedir="$build/demo-assets/game"
package="$gamedir/game.apk"
if { part scripted || part game; } && [ -f "$package" ]; then
  for f in "$src"/tools/demo-game/preMain.lua "$src"/tools/demo-game/demo/*.lua \
           "$src"/tools/demo-game/*-touches.txt; do
    if [ "$f" -nt "$package" ]; then
      echo "demo: ${1%/}/demo-assets/game/game.apk is older than ${f#"$src"/};" \
           "build it again first (make demo, or cmake --build ${1%/} --target qz_demo_game)" >&2
      exit 1
    fi
  done
fi
host="$build/tools/qzhost/qzhost"
http="$build/tools/demo-http/qzdemo_http"
game="$build/tools/demo-server/qzdemo_server"
assets="$build/demo-assets/res"
for f in "$host" "$http" "$game"; do
  [ -x "$f" ] || { echo "demo: $f is not built" >&2; exit 1; }
done
[ -f "$assets/manifest.bin" ] || { echo "demo: no demo assets in $assets" >&2; exit 1; }

out="$build/demo-run"
show="${1%/}/demo-run"  # the folder as the caller named it, for the lines they read


# The ERROR lines a good run logs, each with its reason (an extended regular
# expression matched against the line).
expected_errors=(
)
expected=$(IFS='|'; echo "${expected_errors[*]}")
[ -n "$expected" ] || expected='^$'  # no expected line: drop nothing
problems='ERROR|ANDROID_E|Sanitizer|runtime error'

rm -rf "$out"; mkdir -p "$out"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

"$http" --root "$assets" --prefix /res/ --port-file "$out/http.port" > "$out/http.log" 2>&1 &
pids+=($!)
"$game" --port-file "$out/game.port" --seconds 120 > "$out/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$out/http.port" ] && [ -s "$out/game.port" ] && break
  sleep 0.05
done
port=$(cat "$out/http.port")
game_port=$(cat "$out/game.port")
echo "demo: assets on http://127.0.0.1:$port/res/, game server on 127.0.0.1:$game_port" \
     "(logs http.log and server.log in $show/)"
sleep 0.3

# run DIR LOG FILTER COMMAND...: runs the command in DIR; its whole output
# goes to LOG, and the lines matching FILTER, or a problem not expected,
# reach the console as they come. The command's status (called with ||).
run() {
  local dir=$1 log=$2 filter=$3 rc
  shift 3
  (cd "$dir" && exec "$@") 2>&1 | tee "$log" |
    grep --line-buffered -E -- "$filter|$problems" | grep --line-buffered -v -E -- "$expected" |
    sed -u 's/^/  /'
  rc=${PIPESTATUS[0]}
  return "$rc"
}
pngs() { find "$1" -maxdepth 1 -name '*.png' | wc -l; }
# Each part's folder gets the system log's settings: INFO and above (its
# DEBUG lines are the developers'), to the console and to log.txt.
log_settings() { mkdir -p "$1/config"; echo "qzlog_level=INFO" > "$1/config/qzlog.config"; }
captures=0
status=0
n_parts=0
for p in "${all_parts[@]}"; do part "$p" && n_parts=$((n_parts + 1)); done

if part core; then
  echo "core: the core alone: connection, a fresh asset store updated, map tiles, UI atlas, animation"
  mkdir -p "$out/core/writable"
  log_settings "$out/core"
  cat > "$out/core/demo.settings" <<SETTINGS
url=http://127.0.0.1:$port/res/
host=127.0.0.1
port=$game_port
store=$out/core/writable/master.spk
writable=$out/core/writable/
preload=ui;anim;map
SETTINGS
  # A capture every 30 frames (0.75 s) of the animation playing: its loop
  # is 0.96 s, so each shows another of its frames; the demo ends after 160
  # frames of it (20 s at most, however long the update takes).
  cstatus=0
  run "$out/core" "$out/core.log" '^demo:|^qzhost:' "$host" --size 800x480 --seconds 20 \
      --core-demo demo.settings --capture-every 30 frame-%d.png --capture last.png || cstatus=$?
  # Each capture shows another frame: a repeated picture is left out.
  if grep -q 'left out: the same picture' "$out/core.log"; then
    echo "core: a capture showed the same picture as the one before; see $show/core.log"
    cstatus=1
  fi
  n=$(pngs "$out/core"); captures=$((captures + n))
  echo "core: $n captures in $show/core/, log $show/core.log"
  [ "$status" -eq 0 ] && status=$cstatus
fi

# The widget demo, first a screen a script builds through the widget module
# (its handlers update a label and a bar), then the layout-built screen:
# captures of the pressed button, the ticked box, the scrolled list, the
# typed text and the moved joystick; every handler call.
if part widgets; then
  widgets="$build/demo-assets/widgets"
  [ -f "$widgets/widgets.json" ] || { echo "demo: no widget demo files in $widgets" >&2; exit 1; }
  echo "widgets: a screen a script builds, then one read from a layout file; taps, drags, typing"
  mkdir -p "$out/widgets" "$out/widget-script"
  log_settings "$out/widgets"
  log_settings "$out/widget-script"
  wstatus=0
  run "$out/widget-script" "$out/widget-script.log" '^widgets:|^qzhost:' "$host" --size 800x480 \
      --frames 70 --fast --widgets "$widgets" --screen-script widgets-screen.lua \
      --touches "$widgets/widgets-screen-touches.txt" --capture last.png || wstatus=$?
  run "$out/widgets" "$out/widgets.log" '^widgets:|^qzhost:' "$host" --size 800x480 --frames 130 \
      --fast --widgets "$widgets" --touches "$widgets/widgets-touches.txt" --capture last.png ||
    wstatus=$((wstatus | $?))
  a=$(pngs "$out/widget-script"); b=$(pngs "$out/widgets"); captures=$((captures + a + b))
  echo "widgets: $a captures in $show/widget-script/, $b in $show/widgets/, logs" \
       "widget-script.log and widgets.log"
  [ "$status" -eq 0 ] && status=$wstatus
fi

# The demo game from its scripts: qzhost opens the package as the shell's
# (--game); the runner writes the run's settings into the writable folder
# ("demo_settings.lua"), the package's "platform/preMain.lua" prepares the
# store, updates it from the HTTP server, shows the login panel the touch
# script types into, logs in to the game server and enters the world,
# whose scene the server plays; the touch script taps the map and the hero
# walks there, then the scripts start a local fight (local logic, two
# wolves, automatic fighting); the scripts' captures, each taken when its
# moment comes; the script's summary line. The run fails when the game
# never gets past its login (--expect-login).
if part scripted; then
  [ -f "$package" ] || { echo "demo: no demo game package in $gamedir" >&2; exit 1; }
  echo "scripted: the demo game from its scripts: update, login, server's scene, walk, chat, fight"
  mkdir -p "$out/scripted/writable"
  log_settings "$out/scripted"
  cat > "$out/scripted/writable/demo_settings.lua" <<LUA
-- The demo run's settings, written by run-demo.sh.
return {
  host = "127.0.0.1", port = $game_port,
  http = "http://127.0.0.1:$port/res/", manifest = "manifest.bin",
  preload = "ui;map;clientdata;human;monster;otherentity;tables",
  account = "hero",
}
LUA
  sstatus=0
  run "$out/scripted" "$out/scripted.log" '^game:|^qzhost:' "$host" \
      --size 800x480 --seconds 40 --game "$package" --writable "$out/scripted/writable" \
      --touches "$gamedir/login-touches.txt" --expect-login --capture last.png || sstatus=$?
  # The script names what went wrong: no actor shown, no arrival, no fight.
  grep -q '^game: map .* shown .* fight: ' "$out/scripted.log" || sstatus=1
  ! grep -q '^game: the run failed' "$out/scripted.log" || sstatus=1
  n=$(pngs "$out/scripted"); captures=$((captures + n))
  echo "scripted: $n captures in $show/scripted/, log $show/scripted.log"
  [ "$status" -eq 0 ] && status=$sstatus
fi

# The demo game's package alone (no settings: its start script shows a
# label), sent to the background and back by the touch script, with
# captures before and after. Then java runs the Java stand-in shell, which
# loads libqzgame.so by name, hands it the same package with a writable
# folder of its own and drives its renderer natives; it asks the started
# scripts for their spid and a greeting.
if part game; then
  [ -f "$package" ] || { echo "demo: no demo game package in $gamedir" >&2; exit 1; }
  echo "game: the game's package started as the shell starts it, then the Java stand-in shell"
  mkdir -p "$out/game/writable"
  log_settings "$out/game"
  gstatus=0
  # In real time: the label's time on screen goes by the clock.
  run "$out/game" "$out/game.log" '^game:|^qzhost:' "$host" --size 800x480 --frames 60 \
      --game "$package" --writable "$out/game/writable" \
      --touches "$gamedir/game-touches.txt" --capture last.png || gstatus=$?
  java=$(readlink -f "$(command -v javac)" | sed 's|/bin/javac$|/bin/java|')
  jar="$build/tests/jni/qzstandins.jar"
  if [ -x "$java" ] && [ -f "$jar" ] && [ -f "$build/qzgame/libqzgame.so" ]; then
    run "$out/game" "$out/shell.log" '^shell:' "$java" -Djava.library.path="$build/qzgame" \
        -cp "$jar" com.dovrant.kelmcommon.Shell 800 480 20 "$package" \
        "$out/game/shell-writable" || gstatus=$((gstatus | $?))
    if ! grep -q '^shell: getSPID demo-0001, callLua the scripts greet the shell$' "$out/shell.log"; then
      echo "demo: the Java shell's game did not answer; see $show/shell.log"
      gstatus=1
    fi
  else
    echo "demo: no java, stand-in jar or libqzgame.so built" >&2
    gstatus=1
  fi
  n=$(pngs "$out/game"); captures=$((captures + n))
  echo "game: $n capture$([ "$n" -eq 1 ] || echo s) in $show/game/, logs $show/game.log and shell.log"
  [ "$status" -eq 0 ] && status=$gstatus
fi

# Every log of the run: a problem line not in the list fails the run. A
# game's log.txt it wrote nothing into (the label alone logs nothing at
# INFO) is not kept.
find "$out" -name 'log.txt' -empty -delete
logs=$(find "$out" \( -name '*.log' -o -name 'log.txt' \) | wc -l)
unexpected=$(find "$out" \( -name '*.log' -o -name 'log.txt' \) -exec grep -H -E -- "$problems" {} + |
             grep -v -E -- "$expected" || true)
if [ -n "$unexpected" ]; then
  echo "demo: $(echo "$unexpected" | wc -l) unexpected problem lines in the logs:"
  echo "$unexpected" | sed "s|^$out/|  $show/|" | head -20
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "demo: passed: $n_parts part$([ "$n_parts" -eq 1 ] || echo s), $captures captures, $logs logs" \
       "in $show/, no unexpected error line"
else
  echo "demo: FAILED (status $status); the logs are in $show/"
fi
exit "$status"
