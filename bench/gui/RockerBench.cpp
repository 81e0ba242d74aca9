// The joystick's touch-moved handling per event: clamp to the radius,
// direction, thumb move and the callback, with a Lua handler and with a
// native target only.
#include <benchmark/benchmark.h>

#include <cmath>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "bench/support/QZAllocCounter.h"

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/engine/Touch.h"
#include "platform/render/Sprite.h"
#include "qzcore/loader/QZObjectHandler.h"
#include "qzgui/value/QZRocker.h"

namespace {

// Calls a rocker's touchMoved directly, with no dispatcher in between, and reports the time and
// heap allocations of one event. runMoves does the whole run: it makes the Lua engine current,
// points one rocker at a native Sink and, if asked, registers a Lua function too. The two
// benchmarks differ only in that flag, so the gap between them is the cost of the Lua handler.
class Sink : public engine::Object {
 public:
  void onMove(engine::Object*) { ++calls; }
  long calls = 0;
};

void runMoves(benchmark::State& state, bool lua) {
  engine::LuaEngine* engineLua = engine::LuaEngine::defaultEngine();
  engine::ScriptEngineManager::setScriptEngine(engineLua);
  QZObjectHandler::setInvoker(nullptr);
  engine::LuaStack* stack = engineLua->getLuaStack();
  QZGUI::QZRocker* rocker = QZGUI::QZRocker::create(
      engine::Sprite::create(), engine::Sprite::create(), 60, false, engine::Point(100, 100));
  rocker->retain();
  Sink sink;
  rocker->setTarget(&sink, callfuncO_selector(Sink::onMove));
  if (lua) {
    // The global must be a number before the handler runs, as adding 1 to nil raises a Lua error.
    stack->executeString("moves = 0");
    lua_State* L = stack->getLuaState();
    luaL_loadstring(L, "return function(sender) moves = moves + 1 end");
    // Running the chunk leaves the function it returns on top of the stack, where refFunction
    // finds it at index -1.
    lua_pcall(L, 0, 1, 0);
    rocker->registerScriptTapHandler(engine::LuaStack::refFunction(L, -1));
    stack->clean();
  }
  engine::Touch* touch = new engine::Touch();
  float angle = 0;
  uint64_t before = qzbench::allocations();
  for (auto _ : state) {
    angle += 0.37f;
    // The touch circles 80 points from the centre (100, 100), outside the radius of 60, so no
    // event skips the clamping.
    touch->setTouchInfo(1, 100 + 80 * std::cos(angle), 100 + 80 * std::sin(angle));
    rocker->touchMoved(touch, nullptr);
  }
  state.counters["allocs/event"] =
      double(qzbench::allocations() - before) / double(state.iterations() ? state.iterations() : 1);
  benchmark::DoNotOptimize(sink.calls);
  touch->release();
  // The rocker is let go while the sink and the Lua engine it refers to still exist.
  rocker->release();
  engine::AutoreleasePool::sharedPool()->clear();
  engine::ScriptEngineManager::removeScriptEngine();
  engine::LuaEngine::purgeDefaultEngine();
  state.SetItemsProcessed(state.iterations());
}

void BM_RockerTouchMovedLua(benchmark::State& state) {
  runMoves(state, true);
}
BENCHMARK(BM_RockerTouchMovedLua);

void BM_RockerTouchMovedNative(benchmark::State& state) {
  runMoves(state, false);
}
BENCHMARK(BM_RockerTouchMovedNative);

}  // namespace
