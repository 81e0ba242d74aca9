// Posting to the event bus from 1 and 4 threads; thread 0 drains every 1024
// posts as the frame loop would.
#include <benchmark/benchmark.h>

#include "qzcore/core/qzEventDispatcher.h"

namespace {

void BM_PushEvent(benchmark::State& state) {
  static bool s_init = [] {
    theQZEventDispatcher.initial();
    return true;
  }();
  (void)s_init;
  int n = 0;
  for (auto _ : state) {
    theQZEventDispatcher.pushEvent(static_cast<uint32_t>(QZ_SOCKET_STATE_CHANGE), n);
    if (state.thread_index() == 0 && (++n & 1023) == 0) theQZEventDispatcher.processAllEvents();
  }
  if (state.thread_index() == 0) theQZEventDispatcher.processAllEvents();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushEvent)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
