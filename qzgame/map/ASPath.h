#pragma once
// A* path finding on the 8-connected cell grid of the scene map. Steps cost
// 10 across and 14 diagonally; the estimate toward the target (tx, ty) is
// |tx - x| + 10 * |ty - y|. Besides blocked cells it knows teleport zones,
// the squares around the scene's teleport points ("teleport": "posx",
// "posy", "dist"), which a path may only enter when it starts in one, or
// within 2 cells of a target that lies in one.
//
// The per-cell search state is allocated once per map and reused: a cell is
// untouched when its generation differs from the running search's. The open
// list is ordered by f; among equal f a newly opened cell comes first and a
// reopened one last. It is kept as a ring of buckets, one list per f value:
// with this estimate every open f lies within 25 of the smallest, so
// inserting and taking the best cell are constant time (the ring grows for
// any wider spread).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {
class Array;
}
class BaseMap;
class DSLData;

class ASMapCell {
 public:
  virtual ~ASMapCell() = default;

  ASMapCell* next = nullptr;  // open list: the next cell of equal f
  ASMapCell* previous = nullptr;
  uint32_t generation = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  int16_t parentX = 0;  // -1, -1 for the start
  int16_t parentY = 0;
  // 32-bit: the costs of long paths on big maps do not fit 16 bits.
  uint32_t h = 0;
  uint32_t g = 0;
  uint32_t f = 0;
  uint8_t state = 0;  // kUntouched, kOpen, kClosed
  uint8_t direction = 0;
  uint8_t flags = 0;  // kBlocked, kTeleportZone

  enum : uint8_t { kUntouched = 0, kOpen = 1, kClosed = 2 };
  enum : uint8_t { kBlocked = 0x01, kTeleportZone = 0x02 };
};

// One step of a found path: the cell and the direction it is entered by.
class ASPathNode : public engine::Object {
 public:
  static ASPathNode* create(int x, int y, int direction);
  int x = 0;
  int y = 0;
  int direction = 0;
};

class ASPath {
 public:
  ASPath();
  explicit ASPath(BaseMap* pMap, DSLData* pSceneConfig = nullptr);
  virtual ~ASPath();

  // Empties the finder: no cells, generation counter 0.
  void init();
  // Rebuilds the cells for the map; the teleport zones come from the scene
  // record's "teleport" array (none without a record).
  void initFromMap(BaseMap* pMap, DSLData* pSceneConfig);
  // The path from the start to the target: an array the caller owns one
  // reference of, with the nodes from the target back to the first step
  // after the start; null when there is none.
  engine::Array* getPatch(int sx, int sy, int tx, int ty);

  ASMapCell* reset(int x, int y);
  void openCell(ASMapCell* pCell);
  void closeCell(ASMapCell* pCell);
  void reopenCell(ASMapCell* pCell);
  // The open cell with the smallest f (the first among equal f), or null.
  ASMapCell* openHead();

  int getWidth() const { return m_nWidth; }
  int getHeight() const { return m_nHeight; }
  const ASMapCell* cellAt(int x, int y) const;
  // Cells taken from the open list by the last search.
  uint32_t getExpandedCount() const { return m_nExpanded; }

  static uint32_t heuristic(int x, int y, int tx, int ty);

 private:
  ASMapCell* at(int x, int y) { return &m_vCells[size_t(y) * size_t(m_nWidth) + size_t(x)]; }

  // One bucket: the open cells of one f, in list order.
  struct Bucket {
    ASMapCell* head = nullptr;
    ASMapCell* tail = nullptr;
  };
  void clearOpen();
  void link(ASMapCell* pCell, bool bFront);
  void unlink(ASMapCell* pCell);
  // Makes the ring cover f values from nLow to nHigh.
  void cover(uint32_t nLow, uint32_t nHigh);

  std::vector<ASMapCell> m_vCells;
  std::vector<Bucket> m_vRing;  // a power of 2 long; f lives at f & (size - 1)
  uint32_t m_nRingBase;         // no open cell has a smaller f
  uint32_t m_nRingTop;          // nor a larger one
  uint32_t m_nOpenCount;
  int m_nWidth;
  int m_nHeight;
  uint32_t m_nGeneration;
  uint32_t m_nExpanded;
};
