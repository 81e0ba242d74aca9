// The frame's GL statistics as benchmark counters: draw calls, vertices,
// texture binds, program switches, distinct textures, and draw calls per
// distinct texture.
#pragma once

#include <benchmark/benchmark.h>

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

}  // namespace qzbench
