/*
 * Searches the shortest way over a grid in the A* manner. initFromMap() copies blocked cells and
 * teleport zones once, and getPatch() can then run repeatedly on that copy. Open cells sit in a
 * ring of buckets indexed by f, each a doubly linked list threaded through the cells, so the
 * cheapest is found without sorting. A generation number marks the cells the current search has
 * touched, which saves clearing the grid between searches.
 */
#include "qzgame/map/ASPath.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine/Array.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzgame/map/BaseMap.h"

namespace {

// Neighbours in the order tried: the index is the direction (0 up,
// clockwise); even indices cost 10, odd ones 14.
const int kDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

}  // namespace

ASPathNode* ASPathNode::create(int x, int y, int direction) {
  ASPathNode* p = new ASPathNode();
  p->x = x;
  p->y = y;
  p->direction = direction;
  p->autorelease();
  return p;
}

// The ring size has to be a power of two, because buckets are found with f & (size - 1); cover()
// keeps this by doubling.
ASPath::ASPath()
    : m_vRing(32),
      m_nRingBase(0),
      m_nOpenCount(0),
      m_nWidth(0),
      m_nHeight(0),
      m_nGeneration(0),
      m_nExpanded(0) {}

ASPath::ASPath(BaseMap* pMap, DSLData* pSceneConfig) : ASPath() {
  initFromMap(pMap, pSceneConfig);
}

ASPath::~ASPath() = default;

void ASPath::init() {
  // Swapping with an empty vector gives the old grid's memory back, which clear() would not have
  // to do.
  std::vector<ASMapCell>().swap(m_vCells);
  clearOpen();
  m_nWidth = m_nHeight = 0;
  m_nGeneration = 0;
  m_nExpanded = 0;
}

uint32_t ASPath::heuristic(int x, int y, int tx, int ty) {
  // From (0, 0) to (3, 2) this is 3 + 20 = 23. A straight step lowers it by at most 10 and a
  // diagonal one by at most 11, no more than they cost, so the estimate does not exceed the real
  // cost and closed cells need no second visit.
  return uint32_t(std::abs(tx - x)) + 10u * uint32_t(std::abs(ty - y));
}

void ASPath::initFromMap(BaseMap* pMap, DSLData* pSceneConfig) {
  init();
  if (pMap == nullptr) return;
  int w = pMap->getMapWidth(), h = pMap->getMapHeight();
  if (w <= 0 || h <= 0) return;
  m_nWidth = w;
  m_nHeight = h;
  m_vCells.assign(size_t(w) * size_t(h), ASMapCell());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ASMapCell* c = at(x, y);
      c->x = uint16_t(x);
      c->y = uint16_t(y);
      c->flags = pMap->isMoveable(x, y) ? 0 : ASMapCell::kBlocked;
    }
  // The squares around the teleport points, clipped to the grid.
  DSLData* tele = pSceneConfig != nullptr ? pSceneConfig->getArrayData("teleport") : nullptr;
  unsigned n = tele != nullptr ? tele->getArraySize() : 0;
  for (unsigned i = 0; i < n; ++i) {
    DSLData* t = tele->getObjectByIndex(int(i));
    if (t == nullptr) continue;
    int64_t dist = BaseMap::truncToInt(t->getNumber("dist"));
    int64_t px = BaseMap::truncToInt(t->getNumber("posx"));
    int64_t py = BaseMap::truncToInt(t->getNumber("posy"));
    // A point at x 1 with distance 3 covers columns 0 to 4. A negative distance leaves the range
    // empty.
    int64_t x0 = std::max<int64_t>(0, px - dist), x1 = std::min<int64_t>(w - 1, px + dist);
    int64_t y0 = std::max<int64_t>(0, py - dist), y1 = std::min<int64_t>(h - 1, py + dist);
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t x = x0; x <= x1; ++x) at(int(x), int(y))->flags |= ASMapCell::kTeleportZone;
  }
}

const ASMapCell* ASPath::cellAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return nullptr;
  return &m_vCells[size_t(y) * size_t(m_nWidth) + size_t(x)];
}

// Begins a search: raising the generation makes every cell look untouched, whatever state an
// earlier search left in it.
ASMapCell* ASPath::reset(int x, int y) {
  ASMapCell* c = at(x, y);
  c->parentX = c->parentY = 0;
  c->h = c->g = c->f = 0;
  c->state = ASMapCell::kUntouched;
  c->direction = 0;
  c->next = c->previous = nullptr;
  clearOpen();
  if (++m_nGeneration == 0) {
    // After 2^32 searches: no cell may look touched by the next one.
    for (ASMapCell& cell : m_vCells) cell.generation = 0;
    m_nGeneration = 1;
  }
  return c;
}

void ASPath::clearOpen() {
  // A count of 0 means the buckets are empty already, since unlink() clears the ends of a list it
  // drains.
  if (m_nOpenCount != 0)
    for (Bucket& b : m_vRing) b = Bucket();
  m_nOpenCount = 0;
  m_nRingBase = m_nRingTop = 0;
}

void ASPath::cover(uint32_t nLow, uint32_t nHigh) {
  // Two f values a ring size apart would share a bucket, so the ring doubles until the whole span
  // fits: 100 to 140 needs 64 buckets, not 32.
  size_t size = m_vRing.size();
  while (uint64_t(nHigh) - nLow >= size) size *= 2;
  // Regroup the buckets into the larger ring; each keeps its order.
  std::vector<Bucket> ring(size);
  size_t oldMask = m_vRing.size() - 1;
  // Walks by f, not by bucket number, as the position depends on the size: f 40 is bucket 8 of 32
  // but bucket 40 of 64.
  for (uint64_t f = m_nRingBase; f < uint64_t(m_nRingBase) + m_vRing.size(); ++f)
    ring[size_t(f) & (size - 1)] = m_vRing[size_t(f) & oldMask];
  m_vRing.swap(ring);
  m_nRingBase = nLow;
}

// Cells put in front are taken before others of the same f, so among equals the newest opened cell
// is expanded first.
void ASPath::link(ASMapCell* pCell, bool bFront) {
  uint32_t f = pCell->f;
  // An empty ring has no span to keep, so it restarts at this f.
  if (m_nOpenCount == 0) {
    m_nRingBase = m_nRingTop = f;
  } else {
    uint32_t low = std::min(f, m_nRingBase), high = std::max(f, m_nRingTop);
    if (uint64_t(high) - low >= m_vRing.size()) {
      cover(low, high);
    } else if (f < m_nRingBase) {
      m_nRingBase = f;
    }
    m_nRingTop = high;
  }
  Bucket& b = m_vRing[f & (m_vRing.size() - 1)];
  if (b.head == nullptr) {
    pCell->next = pCell->previous = nullptr;
    b.head = b.tail = pCell;
  } else if (bFront) {
    pCell->previous = nullptr;
    pCell->next = b.head;
    b.head->previous = pCell;
    b.head = pCell;
  } else {
    pCell->next = nullptr;
    pCell->previous = b.tail;
    b.tail->next = pCell;
    b.tail = pCell;
  }
  ++m_nOpenCount;
}

// Finds the bucket through pCell->f, so f must not change while the cell is linked; reopenCell()
// therefore unlinks before it recomputes f.
void ASPath::unlink(ASMapCell* pCell) {
  Bucket& b = m_vRing[pCell->f & (m_vRing.size() - 1)];
  if (pCell->previous != nullptr)
    pCell->previous->next = pCell->next;
  else
    b.head = pCell->next;
  if (pCell->next != nullptr)
    pCell->next->previous = pCell->previous;
  else
    b.tail = pCell->previous;
  pCell->next = pCell->previous = nullptr;
  --m_nOpenCount;
}

// Moves the base up to the first filled bucket. The loop ends because a nonzero count means there
// is one. The cell stays linked until closeCell() removes it.
ASMapCell* ASPath::openHead() {
  if (m_nOpenCount == 0) return nullptr;
  size_t mask = m_vRing.size() - 1;
  while (m_vRing[m_nRingBase & mask].head == nullptr) ++m_nRingBase;
  return m_vRing[m_nRingBase & mask].head;
}

void ASPath::openCell(ASMapCell* pCell) {
  pCell->state = ASMapCell::kOpen;
  pCell->f = pCell->g + pCell->h;
  link(pCell, true);
}

void ASPath::reopenCell(ASMapCell* pCell) {
  // Behind the open cells of its new f (where the sorted list puts it).
  unlink(pCell);
  pCell->f = pCell->g + pCell->h;
  link(pCell, false);
}

void ASPath::closeCell(ASMapCell* pCell) {
  if (pCell->state == ASMapCell::kOpen) unlink(pCell);
  pCell->state = ASMapCell::kClosed;
}

engine::Array* ASPath::getPatch(int sx, int sy, int tx, int ty) {
  m_nExpanded = 0;
  if (sx == tx && sy == ty) return nullptr;
  if (cellAt(sx, sy) == nullptr || cellAt(tx, ty) == nullptr) return nullptr;
  // Only the target is tested, so a search may start from a blocked cell.
  if (at(tx, ty)->flags & ASMapCell::kBlocked) return nullptr;
  ASMapCell* start = reset(sx, sy);
  uint32_t gen = m_nGeneration;
  start->g = 0;
  // A negative parent marks the start and stops the walk back at the end.
  start->parentX = start->parentY = -1;
  start->generation = gen;
  start->h = heuristic(sx, sy, tx, ty);
  start->f = start->h;
  ASMapCell* target = at(tx, ty);
  bool bStartInZone = (start->flags & ASMapCell::kTeleportZone) != 0;
  bool bTargetInZone = (target->flags & ASMapCell::kTeleportZone) != 0;

  ASMapCell* cur = start;
  while (cur != target) {
    ++m_nExpanded;
    if (cur->state != ASMapCell::kClosed) closeCell(cur);
    int cx = cur->x, cy = cur->y;
    for (int i = 0; i < 8; ++i) {
      int nx = cx + kDX[i], ny = cy + kDY[i];
      if (nx < 0 || ny < 0 || nx >= m_nWidth || ny >= m_nHeight) continue;
      ASMapCell* nb = at(nx, ny);
      if (nb->flags & ASMapCell::kBlocked) continue;
      // From outside the zones, a zone cell may be entered only if the target lies in a zone and
      // the cell is within 2 of it on both axes. For such a target at (20, 20), (18, 22) is
      // allowed and (17, 20) is not.
      if ((nb->flags & ASMapCell::kTeleportZone) && !bStartInZone &&
          !(bTargetInZone && std::abs(tx - nx) <= 2 && std::abs(ty - ny) <= 2))
        continue;
      uint32_t g = cur->g + ((i & 1) ? 14u : 10u);
      // A cell with an older generation counts as untouched, whatever its state says.
      if (nb->generation != gen || nb->state == ASMapCell::kUntouched) {
        nb->generation = gen;
        nb->parentX = int16_t(cx);
        nb->parentY = int16_t(cy);
        nb->direction = uint8_t(i);
        nb->g = g;
        nb->h = heuristic(nx, ny, tx, ty);
        openCell(nb);
      } else if (nb->state == ASMapCell::kOpen && g < nb->g) {
        // A cheaper way to a cell still open: g is replaced here, while f keeps its old value
        // until reopenCell() has unlinked the cell.
        nb->parentX = int16_t(cx);
        nb->parentY = int16_t(cy);
        nb->direction = uint8_t(i);
        nb->g = g;
        reopenCell(nb);
      }
    }
    cur = openHead();
    // Nothing is left to expand, so the target cannot be reached.
    if (cur == nullptr) return nullptr;
  }

  // Not autoreleased, unlike the nodes in it: the caller receives the creation reference and has
  // to release it.
  engine::Array* path = new engine::Array();
  ASMapCell* c = target;
  for (;;) {
    path->addObject(ASPathNode::create(c->x, c->y, c->direction));
    c = at(c->parentX, c->parentY);
    // Runs from the target back and stops before adding the start, so the first step to take is
    // the last element. A target next to the start gives one node.
    if (c->parentX < 0 || c->generation != gen) break;
  }
  return path;
}
