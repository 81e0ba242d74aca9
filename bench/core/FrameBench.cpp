// The frame loop with no messages and three tickers, counting heap
// allocations per frame; a script call with the signature "iip>".
#include <benchmark/benchmark.h>

#include "bench/support/QZAllocCounter.h"

#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "qzcore/core/qzLuaFunction.h"
#include "tests/core/TestCoreApp.h"

namespace {

struct CountTicker : ITicker {
  void onTick(uint32_t now) override { sum += now; }
  uint64_t sum = 0;
};

void BM_UpdateThreeTickers(benchmark::State& state) {
  QZTimeSystem::setClockForTest(qztest::steppedClock);
  engine::FileUtils::sharedFileUtils()->setWritablePath("/tmp/");
  qztest::TestCoreApp app;
  CountTicker a, b, c;
  app.addTicker(&a);
  app.addTicker(&b);
  app.addTicker(&c);
  app.frame(16);  // the first frame's atlas release is out of the way
  uint64_t before = qzbench::allocations();
  for (auto _ : state) app.frame(16);
  state.counters["allocs_per_frame"] = static_cast<double>(qzbench::allocations() - before) /
                                       static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(a.sum + b.sum + c.sum);
  app.delTicker(&a);
  app.delTicker(&b);
  app.delTicker(&c);
  QZTimeSystem::setClockForTest(nullptr);
}
BENCHMARK(BM_UpdateThreeTickers);

void BM_CallGlobalLuaFunction(benchmark::State& state) {
  engine::LuaEngine::defaultEngine()->executeString(
      "n = 0 function onServerMessage(c, s, p) n = n + c + s end");
  int marker = 0;
  for (auto _ : state) callGlobalLuaFunction("onServerMessage", "iip>", 1, 2, &marker);
  state.SetItemsProcessed(state.iterations());
  engine::LuaEngine::purgeDefaultEngine();
}
BENCHMARK(BM_CallGlobalLuaFunction);

}  // namespace
