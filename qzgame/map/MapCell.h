#pragma once
// One cell of the map grid: the ground-tile sprite shown for the tile block
// that starts here (set only by the map display, which holds one reference),
// the tile image number of that block and the cell flags.
#include <cstdint>

namespace engine {
class Sprite;
}

// Cell flag bits; the other bits mean nothing.
enum : uint8_t {
  kMapCellBlocked = 0x01,  // nothing may stand on or walk into the cell
  kMapCellHidden = 0x02,
};

struct MapCell {
  engine::Sprite* bkImg = nullptr;
  int16_t bkImgIdx = 0;  // -1: no tile image
  uint8_t flags = 0;
};
