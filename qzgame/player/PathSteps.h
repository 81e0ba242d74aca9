#pragma once
// The cell rules of the local player's walking, apart from the player:
// confirming a step against the cells ahead and choosing the next node of a
// path from the current cell. Cells are asked through a passability test
// (the world's "moveable and no blocking actor"), so the rules run on any
// grid.
#include <cstdint>

#include "qzcore/core/qzMathUtils.h"
#include "qzgame/player/PlayerRecords.h"

namespace engine {
class Array;
}

class PathSteps {
 public:
  PathSteps() = delete;

  // Every cell 1..n ahead of (x, y) in the direction passes the test.
  template <typename Passable>
  static bool canMoveForward(int x, int y, int nDir, int n, Passable& passable) {
    for (int k = n; k >= 1; --k) {
      int cx = x, cy = y;
      QZMathUtils::NewPosition(cx, cy, nDir, k);
      if (!passable(cx, cy)) return false;
    }
    return true;
  }

  // Fits the step to the cells: for n from nStep down to 1 and the
  // directions nDir, nDir + 1, nDir - 1 (in that order) the first free run
  // of n cells becomes the step: a run of 2 cells at the move speed, a walk
  // of 1 at half of it (longer steps keep their action). False (nStep 0)
  // when even one cell is blocked in all three directions.
  template <typename Passable>
  static bool confirm(MoveAction& step, int x, int y, uint32_t nMoveSpeed, Passable& passable) {
    while (step.nStep > 0) {
      const int n = step.nStep;
      const int dirs[3] = {step.nDir & 7, (step.nDir + 1) & 7, (step.nDir + 7) & 7};
      for (int nDir : dirs) {
        if (!canMoveForward(x, y, nDir, n, passable)) continue;
        step.nDir = nDir;
        step.targetX = x;
        step.targetY = y;
        QZMathUtils::NewPosition(step.targetX, step.targetY, nDir, n);
        if (n == 2) {
          step.action = 2;
          step.nID = 1;
        } else if (n == 1) {
          step.action = 1;
          step.nID = 0;
        }
        step.nSpeed = int32_t(n == 1 ? nMoveSpeed / 2 : nMoveSpeed);
        return true;
      }
      --step.nStep;
    }
    return false;
  }

  // The index of the node to step to next from (x, y) on a path of
  // ASPathNodes (element 0 the target, the last the first step): the first
  // neighbour from the end, then on towards the target as long as the nodes
  // stay neighbours (or are the cell itself), so corners are cut. -1 when no
  // node neighbours the cell (the player was pushed off the path).
  static int nextNodeIndex(const engine::Array* pPath, int x, int y);
  static bool isNeighbour(int x, int y, int nx, int ny);
};
