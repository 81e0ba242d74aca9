/*
 * Computes a point's distance from the origin: (3, 4) gives 5.
 */
#include "platform/engine/Geometry.h"

#include <cmath>

namespace engine {

float Point::getLength() const {
  return std::sqrt(x * x + y * y);
}

}  // namespace engine
