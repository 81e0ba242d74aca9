#!/usr/bin/env bash
# The first demo: starts the local servers (the HTTP folder server with the
# demo assets the build generated, and the demo game server), then runs the
# core in qzhost for a few seconds: it connects, updates a fresh asset
# store, loads the UI atlas, the map tiles and the animation package, plays
# the animation and writes screen captures to the folder named at the end.
# Then the world demo: the game world as the demo game server plays its
# scene, the hero walking across the map, then a fight the client resolves
# itself (local logic). Then the widget demo: a screen
# built from a layout file, driven by scripted touches and typed text, whose
# taps reach a Lua script.
#
#   run-demo.sh BUILD [PARTS]   PARTS: a comma list of core, world, widgets
#                               (all three by default)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
parts=",${2:-core,world,widgets},"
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
"$game" --port-file "$out/game.port" --seconds 60 > "$out/server.log" 2>&1 &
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

# The world demo: a fresh store again, a new connection to the game server,
# which plays its scene (map change, monsters and players that appear and
# walk, a fight with damage numbers and a death) while the hero walks a
# path across the map. Then the local fight: local logic on, monsters made
# from their rows around the hero, which fights them on its own while their
# AI fights back. Captures of the map shown, mid-walk, the death, the
# scene's end, the fight's first hit, its fire and its first death; one
# summary line.
if part world; then
  mkdir -p "$out/world/captures" "$out/world/writable"
  sed -e "s|^store=.*|store=$out/world/writable/master.spk|" \
      -e "s|^writable=.*|writable=$out/world/writable/|" \
      -e "s|^preload=.*|preload=ui;map;clientdata;human;monster;otherentity;tables|" \
      "$out/demo.settings" > "$out/world.settings"
  echo "captures=$out/world/captures/" >> "$out/world.settings"
  wostatus=0
  ( cd "$out/world" && "$host" --size 800x480 --seconds 25 --world-demo "$out/world.settings" ) \
        > "$out/world.log" 2>&1 || wostatus=$?
  grep -E '^world:|Sanitizer|runtime error' "$out/world.log" | grep -v '^world: update ' || true
  echo "demo: world captures in $out/world/captures/ ($(ls "$out/world/captures" | wc -l) files), log in $out/world.log"
  [ "$status" -eq 0 ] && status=$wostatus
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
exit "$status"
