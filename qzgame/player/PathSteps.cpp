/*
 * Scans a path from its last node down to index 0, first for any node beside the cell, then onward
 * while nodes stay in reach.
 */
#include "qzgame/player/PathSteps.h"

#include "platform/engine/Array.h"
#include "qzgame/map/ASPath.h"

bool PathSteps::isNeighbour(int x, int y, int nx, int ny) {
  const int dx = nx - x, dy = ny - y;
  return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && (dx != 0 || dy != 0);
}

int PathSteps::nextNodeIndex(const engine::Array* pPath, int x, int y) {
  if (pPath == nullptr) return -1;
  int nFirst = -1;
  for (int i = int(pPath->count()) - 1; i >= 0; --i) {
    const ASPathNode* pNode = static_cast<const ASPathNode*>(pPath->objectAtIndex(unsigned(i)));
    if (isNeighbour(x, y, pNode->x, pNode->y)) {
      nFirst = i;
      break;
    }
  }
  if (nFirst < 0) return -1;
  int nBest = nFirst;
  // From (5,5) with nodes (7,5), (6,6), (5,6), the scan starts at index 2, moves on to 1 and stops
  // at 0, two columns away.
  for (int i = nFirst - 1; i >= 0; --i) {
    const ASPathNode* pNode = static_cast<const ASPathNode*>(pPath->objectAtIndex(unsigned(i)));
    if (pNode->x == x && pNode->y == y) continue;
    if (!isNeighbour(x, y, pNode->x, pNode->y)) break;
    nBest = i;
  }
  return nBest;
}
