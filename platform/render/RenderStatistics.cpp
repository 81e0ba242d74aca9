/*
 * Holds the frame's draw counters in one function-local static.
 */
#include "platform/render/RenderStatistics.h"

namespace engine {

RenderCounters::Counters& RenderCounters::counters() {
  static Counters c;
  return c;
}

void RenderCounters::reset() {
  Counters& c = counters();
  c.stats = RenderStatistics();
  c.textures.clear();
}

void RenderCounters::countTextureBind(GLuint texture) {
  Counters& c = counters();
  ++c.stats.textureBinds;
  // Binding 5, 5, 0, 7 counts four binds but two distinct textures.
  if (texture != 0 && c.textures.insert(texture).second) ++c.stats.distinctTextures;
}

}  // namespace engine
