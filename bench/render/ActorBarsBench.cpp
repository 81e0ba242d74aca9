// A frame of 300 actors with their HP bars shown and nothing else over
// them (humans and monsters in turn, or base actors), quad batching on: the
// frame's draw calls beside the distinct textures it binds, the least
// number of calls it could be drawn with (calls_per_texture is the ratio).
#include <benchmark/benchmark.h>

#include "bench/support/QZRenderCounters.h"
#include "platform/engine/Node.h"
#include "platform/render/QuadBatch.h"
#include "tests/render/ActorCrowd.h"

namespace {

void BM_ThreeHundredActorsWithHealthBarsFrame(benchmark::State& state) {
  rendertest::ActorCrowd world;
  engine::QuadBatch::setEnabled(true);
  engine::Node* layer = world.crowdWithBars(state.range(0) == 1);
  qzbench::drawCountedFrames(state, layer);
  state.SetItemsProcessed(int64_t(state.iterations()) * 300);
  layer->removeAllChildrenWithCleanup(true);
  layer->release();
}
// kind 0: humans and monsters; 1: base actors.
BENCHMARK(BM_ThreeHundredActorsWithHealthBarsFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("kind")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
