// The map file reader: the bytes go through the same reader loadFile uses
// (no file), into a map whose cells are then all read back.
#include <cstddef>
#include <cstdint>

#include "qzgame/map/BaseMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BaseMap* s_pMap = [] {
    // Keep each run small; the limit is checked the same way at any value.
    BaseMap::setMaxCells(256 * 256);
    return new BaseMap();
  }();
  if (size > (1u << 20)) return 0;
  if (!s_pMap->loadFromData(data, size, "fuzz")) return 0;
  int w = s_pMap->getMapWidth(), h = s_pMap->getMapHeight();
  unsigned n = 0;
  for (int y = -1; y <= h; ++y)
    for (int x = -1; x <= w; ++x)
      n += s_pMap->isMoveable(x, y) + s_pMap->isHidden(engine::Point(float(x), float(y)));
  volatile unsigned sink = n;
  (void)sink;
  return 0;
}
