// What the drawing code asks of GL in a frame: draw calls, the vertices they
// draw, texture binds and program switches actually made (calls the state
// cache keeps back are not counted), and the distinct textures bound.
#pragma once

#include <unordered_set>

#include "platform/render/GLHeaders.h"

namespace engine {

struct RenderStatistics {
  unsigned drawCalls = 0;
  unsigned vertices = 0;
  unsigned textureBinds = 0;
  unsigned programSwitches = 0;
  unsigned distinctTextures = 0;
};

// The counters of the frame being drawn. The director starts them at the
// beginning of each frame; code that draws outside its frame loop (tests,
// benchmarks) calls reset() itself.
class RenderCounters {
 public:
  static const RenderStatistics& current() { return counters().stats; }
  static void reset();
  static void countDraw(unsigned vertices) {
    Counters& c = counters();
    ++c.stats.drawCalls;
    c.stats.vertices += vertices;
  }
  static void countTextureBind(GLuint texture);
  static void countProgramSwitch() { ++counters().stats.programSwitches; }

 private:
  struct Counters {
    RenderStatistics stats;
    std::unordered_set<GLuint> textures;
  };
  static Counters& counters();
};

}  // namespace engine
