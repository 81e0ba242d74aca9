// The frame's GL statistics as benchmark counters: draw calls, vertices,
// texture binds, program switches, distinct textures, and draw calls per
// distinct texture; and the loop that draws a node as a frame each
// iteration and reports them.
#pragma once

#include <benchmark/benchmark.h>

#include "platform/engine/AffineTransform.h"
#include "platform/engine/Node.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/RenderStatistics.h"

namespace qzbench {

inline void reportRenderStatistics(benchmark::State& state, const engine::RenderStatistics& s) {
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["vertices"] = s.vertices;
  state.counters["texture_binds"] = s.textureBinds;
  state.counters["program_switches"] = s.programSwitches;
  state.counters["distinct_textures"] = s.distinctTextures;
  state.counters["calls_per_texture"] =
      s.distinctTextures ? double(s.drawCalls) / s.distinctTextures : 0.0;
}

// Each iteration a frame: cleared, the counters started anew, the node
// visited from the root transform, GL finished. The counters reported are
// those of the last frame.
inline void drawCountedFrames(benchmark::State& state, engine::Node* root) {
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    engine::RenderCounters::reset();
    engine::Node::pushVisitTransform(engine::AffineTransform::identity());
    root->visit();
    engine::Node::popVisitTransform();
    glFinish();
  }
  reportRenderStatistics(state, engine::RenderCounters::current());
}

}  // namespace qzbench
