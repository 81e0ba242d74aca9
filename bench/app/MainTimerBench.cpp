// One tick of the script timer with 1,000 entries due (each calls an empty
// Lua handler), beside 1,000 calls of the same empty handler through the
// script stack alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/log/SystemLog.h"
#include "qzgame/app/QZMainTimer.h"
#include "tests/worldsupport/WorldTestApp.h"

namespace {

constexpr int kEntries = 1000;

std::vector<int> handlers() {
  engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack();
  lua_State* L = stack->getLuaState();
  std::vector<int> ids;
  for (int i = 0; i < kEntries; ++i) {
    luaL_dostring(L, "return function(n) end");
    ids.push_back(engine::LuaStack::refFunction(L, -1));
    lua_settop(L, 0);
  }
  return ids;
}

void BM_TimerTickThousandDue(benchmark::State& state) {
  SystemLog::set_echo(false);
  worldtest::WorldTestApp app;
  std::vector<int> ids = handlers();
  QZMainTimer* timer = QZMainTimer::getInstance();
  // Every entry due on every tick: a period of half a second.
  for (int id : ids) timer->registerScriptHandler(id, 0.5f, 1 << 30);
  for (auto _ : state) {
    app.frame(500);
    timer->tick(0.5f);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  QZMainTimer::destroyInstance();
  engine::LuaEngine::purgeDefaultEngine();
}
BENCHMARK(BM_TimerTickThousandDue)->Unit(benchmark::kMicrosecond);

void BM_ThousandEmptyLuaCalls(benchmark::State& state) {
  SystemLog::set_echo(false);
  std::vector<int> ids = handlers();
  engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack();
  for (auto _ : state) {
    for (int id : ids) {
      stack->pushInt(1);
      stack->executeFunctionByHandler(id, 1);
      stack->clean();
    }
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  engine::LuaEngine::purgeDefaultEngine();
}
BENCHMARK(BM_ThousandEmptyLuaCalls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
