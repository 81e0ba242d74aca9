#!/usr/bin/env bash
# The first demo: starts the local servers (the HTTP folder server with the
# demo assets the build generated, and the demo game server), then runs the
# core in qzhost for a few seconds: it connects, updates a fresh asset
# store, loads the UI atlas, the map tiles and the animation package, plays
# the animation and writes screen captures to the folder named at the end.
# Then the widget demo: a screen
# built from a layout file, driven by scripted touches and typed text, whose
# taps reach a Lua script. Then the game from its own scripts: update,
# login, the server's scene, the hero's walk and a local fight. Last the
# game: the demo game's package started
# as the shell starts it (its start script shows a label), sent to the
# background and back; then the same library, libqzgame.so, loaded by the
# Java stand-in shell through java for a few frames.
#
#   run-demo.sh BUILD [PARTS]   PARTS: a comma list of core, widgets,
#                               scripted, game (all four by default)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
parts=",${2:-core,widgets,scripted,game},"
part() { [[ "$parts" == *",$1,"* ]]; }
host="$build/tools/qzhost/qzhost"
http="$build/tools/demo-http/qzdemo_http"
game="$build/tools/demo-server/qzdemo_server"
assets="$build/demo-assets/res"
for f in "$host" "$http" "$game"; do
  [ -x "$f" ] || { echo "demo: $f is not built" >&2; exit 1; }
done
[ -f "$assets/manifest.bin" ] || { echo "demo: no demo assets in $assets" >&2; exit 1; }

out="$build/demo-run"
rm -rf "$out"; mkdir -p "$out/captures" "$out/writable"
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
echo "demo: assets on http://127.0.0.1:$port/res/, game server on 127.0.0.1:$game_port"
cat > "$out/demo.settings" <<SETTINGS
url=http://127.0.0.1:$port/res/
host=127.0.0.1
port=$game_port
store=$out/writable/master.spk
writable=$out/writable/
preload=ui;anim;map
SETTINGS
sleep 0.3
status=0
if part core; then
  ( cd "$out" && "$host" --size 800x480 --seconds 4 --core-demo "$out/demo.settings" \
        --capture-every 40 "$out/captures/frame-%d.png" --capture "$out/captures/last.png" ) \
        > "$out/demo.log" 2>&1 || status=$?
  grep -E '^demo:|^qzhost:' "$out/demo.log" || true
  echo "demo: screen captures in $out/captures/ ($(ls "$out/captures" | wc -l) files), log in $out/demo.log"
fi

# The widget demo, first a screen a script builds through the widget module
# (its handlers update a label and a bar), then the layout-built screen:
# captures of the pressed button, the ticked box, the
# scrolled list, the typed text and the moved joystick; every handler call.
if part widgets; then
  widgets="$build/demo-assets/widgets"
  [ -f "$widgets/widgets.json" ] || { echo "demo: no widget demo files in $widgets" >&2; exit 1; }
  mkdir -p "$out/widgets" "$out/widget-script"
  wstatus=0
  ( cd "$out/widget-script" && "$host" --size 800x480 --frames 70 --fast --widgets "$widgets" \
        --screen-script widgets-screen.lua --touches "$widgets/widgets-screen-touches.txt" \
        --capture last.png ) > "$out/widget-script.log" 2>&1 || wstatus=$?
  grep -E '^widgets:|^qzhost:' "$out/widget-script.log" || true
  echo "demo: script-built screen captures in $out/widget-script/ ($(ls "$out/widget-script" | wc -l) files)"
  ( cd "$out/widgets" && "$host" --size 800x480 --frames 130 --fast --widgets "$widgets" \
        --touches "$widgets/widgets-touches.txt" --capture last.png ) > "$out/widgets.log" 2>&1 ||
    wstatus=$((wstatus | $?))
  grep -E '^widgets:|^qzhost:' "$out/widgets.log" || true
  echo "demo: widget captures in $out/widgets/ ($(ls "$out/widgets" | wc -l) files), log in $out/widgets.log"
  [ "$status" -eq 0 ] && status=$wstatus
fi
# The demo game from its scripts: qzhost opens the package as the shell's
# (--game); the runner writes the run's settings into the writable folder
# ("demo_settings.lua"), the package's "platform/preMain.lua" prepares the
# store, updates it from the HTTP server, shows the login panel the touch
# script types into, logs in to the game server and enters the world,
# whose scene the server plays; the touch script taps the map and the hero
# walks there, then the scripts start a local fight (local logic, two
# wolves, automatic fighting); captures of the update, the login, the map
# shown, mid-walk, a death, the scene's end, the fight's first hit, its
# fire and its first death; the script's summary line.
if part scripted; then
  gamedir="$build/demo-assets/game"
  [ -f "$gamedir/game.apk" ] || { echo "demo: no demo game package in $gamedir" >&2; exit 1; }
  mkdir -p "$out/scripted/writable"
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
  ( cd "$out/scripted" && "$host" --size 800x480 --seconds 40 --game "$gamedir/game.apk" \
        --writable "$out/scripted/writable" --touches "$gamedir/login-touches.txt" \
        --capture last.png ) > "$out/scripted.log" 2>&1 || sstatus=$?
  grep -E '^game:|^qzhost:|ERROR|Sanitizer|runtime error' "$out/scripted.log" | grep -v '^game: update ' || true
  # The script names what went wrong: no actor shown, no arrival, no fight.
  grep -q '^game: map .* shown, .* fight: ' "$out/scripted.log" || sstatus=1
  ! grep -q '^game: the run failed' "$out/scripted.log" || sstatus=1
  echo "demo: scripted game captures in $out/scripted/ ($(ls "$out/scripted" | grep -c png) files), log in $out/scripted.log"
  [ "$status" -eq 0 ] && status=$sstatus
fi

# The demo game's package alone (no settings: its start script shows a
# label), sent to the background and back by the touch script, with
# captures before and after. Then java runs the Java stand-in shell, which
# loads libqzgame.so by name and drives its renderer natives.
if part game; then
  gamedir="$build/demo-assets/game"
  [ -f "$gamedir/game.apk" ] || { echo "demo: no demo game package in $gamedir" >&2; exit 1; }
  mkdir -p "$out/game/writable"
  gstatus=0
  ( cd "$out/game" && "$host" --size 800x480 --frames 50 --fast --game "$gamedir/game.apk" \
        --writable "$out/game/writable" --touches "$gamedir/game-touches.txt" \
        --capture last.png ) > "$out/game.log" 2>&1 || gstatus=$?
  grep -E '^game:|^qzhost:|Sanitizer|runtime error' "$out/game.log" || true
  echo "demo: game captures in $out/game/ ($(ls "$out/game" | grep -c png) files), log in $out/game.log"
  java=$(readlink -f "$(command -v javac)" | sed 's|/bin/javac$|/bin/java|')
  jar="$build/tests/jni/qzstandins.jar"
  if [ -x "$java" ] && [ -f "$jar" ] && [ -f "$build/qzgame/libqzgame.so" ]; then
    ( cd "$out/game" && "$java" -Djava.library.path="$build/qzgame" -cp "$jar" \
          com.dovrant.kelmcommon.Shell 800 480 20 ) > "$out/shell.log" 2>&1 || gstatus=$((gstatus | $?))
    grep -E '^shell:' "$out/shell.log" || { echo "demo: the Java shell did not run; see $out/shell.log"; gstatus=1; }
  else
    echo "demo: no java, stand-in jar or libqzgame.so built" >&2
    gstatus=1
  fi
  [ "$status" -eq 0 ] && status=$gstatus
fi
exit "$status"
