#pragma once
// Small rules the skill results share: who counts as alive, and the round
// up of the heals and damages.
#include <cstdint>

#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZTableNumber.h"

namespace CombatNumbers {

// Present, not dead, and HP left.
inline bool alive(BaseActor* p) {
  return p != nullptr && !p->isDied() && p->getHP() != 0;
}

// Rounds up: the cut toward zero plus 1 when a fraction remains.
inline int32_t ceilToInt(float f) {
  int32_t n = qzTrunc<int32_t>(f);
  if (double(n) < double(f) && n < INT32_MAX) ++n;
  return n;
}

// The sum cut to 32 bits.
inline int32_t saturate(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

}  // namespace CombatNumbers
