// Cost of one draw from the shared WELL512 generator, alone and with four
// threads drawing at once.
#include "common/encrypt/wrand.h"

#include <benchmark/benchmark.h>

namespace {

void BM_WrandDraw(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(wrand(10000));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WrandDraw)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
