// One frame of the demo game's scripts (tools/demo-game, loaded from their
// files) with 300 actors in the world: the world's tick and the world
// script's watch, which the scripts' timer calls twice a second (the
// actors in the world read and compared with what it saw last, the hero's
// walk followed, the fight script's watch), beside the world tick alone
// (the world benchmarks' BM_WorldTick, the same world and frames).
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>

#include "bench/support/QZAllocCounter.h"
#include "bench/support/QZBenchScene.h"
#include "bench/support/QZBenchWorld.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/bindings/ScriptModules.h"
#include "tests/worldsupport/DemoScripts.h"

namespace {

using namespace qzbench;

void BM_WorldTick(benchmark::State& state) {
  BenchWorld w;
  runWorldFrames(
      state, w, [] {}, allocations);
}
BENCHMARK(BM_WorldTick)->Unit(benchmark::kMicrosecond);

// The scripts with the login panel shown and the hero (the world's main
// player) sent on a walk across the actors; every frame the watch runs.
void BM_DemoScriptsFrame(benchmark::State& state) {
  BenchWorld w;
  startDirector(800, 480);
  engine::LuaEngine* script = engine::LuaEngine::defaultEngine();
  engine::ScriptEngineManager::setScriptEngine(script);
  lua_State* L = script->getLuaStack()->getLuaState();
  openScriptModules(L);
  std::string error;
  if (luaL_dostring(L, "print = function() end") != 0 ||
      !worldtest::loadDemoScripts(L, QZ_DEMO_GAME_DIR, &error) ||
      !worldtest::startDemoScripts(L, &error) ||
      luaL_dostring(L, "demo.world.walkTo(150, 150) return demo.world.watch") != 0) {
    state.SkipWithError(("the demo scripts: " + error).c_str());
    return;
  }
  const int watch = luaL_ref(L, LUA_REGISTRYINDEX);
  bool failed = false;
  runWorldFrames(
      state, w,
      [&] {
        lua_rawgeti(L, LUA_REGISTRYINDEX, watch);
        if (lua_pcall(L, 0, 0, 0) != 0) {
          if (!failed) state.SkipWithError(lua_tostring(L, -1));
          failed = true;
          lua_pop(L, 1);
        }
      },
      allocations);
  luaL_dostring(L, "return demo.world.actorsShown");
  state.counters["actors_seen"] = lua_tonumber(L, -1);
  lua_settop(L, 0);
  luaL_unref(L, LUA_REGISTRYINDEX, watch);
}
BENCHMARK(BM_DemoScriptsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
