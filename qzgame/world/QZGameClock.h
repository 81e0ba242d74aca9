#pragma once
// The game's two clocks, read from the application core (0 before there is
// one): the application time for cooldowns, throttles, pick-up delays and
// sweeps; the world time (behind it during slow play) for the map, the
// actors, their timers and the effects.
#include <cstdint>

#include "qzcore/core/qzCoreApp.h"

inline uint32_t qzAppTime() {
  return g_pCoreApp != nullptr ? g_pCoreApp->getTime() : 0;
}

inline uint32_t qzWorldTime() {
  return g_pCoreApp != nullptr ? g_pCoreApp->getWorldTime() : 0;
}
