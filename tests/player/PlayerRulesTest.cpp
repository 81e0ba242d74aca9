// The local player's cell rules on a small grid (step confirmation, the next
// node of a path) and its attack modes as a truth table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "qzgame/map/ASPath.h"
#include "qzgame/player/AttackModes.h"
#include "qzgame/player/PathSteps.h"

namespace {

// '#' blocked, anything else free; outside the picture blocked.
struct Grid {
  // The first index is y and the character in the row is x, so y grows downwards in the picture:
  // '#' as the fifth character of the third row blocks (4, 2).
  std::vector<std::string> rows;
  int asked = 0;
  bool operator()(int x, int y) {
    ++asked;
    // The range checks must come before the lookup: y is tested before its row is measured, and a
    // negative x turned into size_t would index far past the end. The width is that of the row
    // itself.
    if (y < 0 || y >= int(rows.size()) || x < 0 || x >= int(rows[size_t(y)].size())) return false;
    return rows[size_t(y)][size_t(x)] != '#';
  }
};

// Sets just the request, a direction and a number of cells. PathSteps::confirm writes its answer
// into the same object.
MoveAction stepOf(int nDir, int nSteps) {
  MoveAction m;
  m.nDir = nDir;
  m.nStep = nSteps;
  return m;
}

// Directions run clockwise from 0 = up, as the targets show: from (2, 2), two steps in direction 2
// end on (4, 2), in 3 on (4, 4) and in 1 on (4, 0). Direction 0 less one wraps to 7, which leads
// to (1, 1). A run of two cells reports the full 600, a walk of one cell half of it, 300.
TEST(PlayerSteps, RunsWalksAndTriesTheSideDirectionsInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int dir, steps;
    bool ok;
    int action, nId, outDir, outSteps, speed, tx, ty;
  };
  // The player stands on (2, 2) with a move speed of 600 ms.
  const Case cases[] = {
      {"free run",
       {".....", ".....", ".....", ".....", "....."},
       2,
       2,
       true,
       2,
       1,
       2,
       2,
       600,
       4,
       2},
      {"run blocked ahead, dir + 1 wins",
       {".....", ".....", "....#", ".....", "....."},
       2,
       2,
       true,
       2,
       1,
       3,
       2,
       600,
       4,
       4},
      {"dir + 1 blocked too, dir - 1",
       {".....", ".....", "....#", ".....", "....#"},
       2,
       2,
       true,
       2,
       1,
       1,
       2,
       600,
       4,
       0},
      {"second cell blocked in all three: a walk at half speed",
       {"....#", ".....", "....#", ".....", "....#"},
       2,
       2,
       true,
       1,
       0,
       2,
       1,
       300,
       3,
       2},
      {"walk, first cell blocked: dir + 1",
       {".....", ".....", "...#.", ".....", "....."},
       2,
       1,
       true,
       1,
       0,
       3,
       1,
       300,
       3,
       3},
      {"walled in",
       {".....", "...#.", "...#.", "...#.", "....."},
       2,
       2,
       false,
       0,
       0,
       2,
       0,
       0,
       0,
       0},
      {"wrap of dir - 1 from up",
       {".....", ".....", ".....", ".....", "....."},
       0,
       1,
       true,
       1,
       0,
       0,
       1,
       300,
       2,
       1},
      {"up and up-right blocked: up-left",
       {".....", "..##.", ".....", ".....", "....."},
       0,
       1,
       true,
       1,
       0,
       7,
       1,
       300,
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grid g{c.rows};
    MoveAction m = stepOf(c.dir, c.steps);
    // confirm changes m in place. A wrong result ends the test here, since the remaining fields
    // would then be compared with values meant for the other outcome.
    ASSERT_EQ(PathSteps::confirm(m, 2, 2, 600, g), c.ok);
    // Checked for a refusal as well: the walled-in case expects the step count to be set to 0. The
    // rest of its row is filler that is not compared.
    EXPECT_EQ(m.nStep, c.outSteps);
    if (!c.ok) continue;
    EXPECT_EQ(m.action, c.action);
    EXPECT_EQ(m.nID, c.nId);
    EXPECT_EQ(m.nDir, c.outDir);
    EXPECT_EQ(m.nSpeed, c.speed);
    EXPECT_EQ(m.targetX, c.tx);
    EXPECT_EQ(m.targetY, c.ty);
  }
}

// Keeps the order of the list, so a cell's position in it is the index that nextNodeIndex returns.
engine::Array* pathOf(const std::vector<std::pair<int, int>>& cells) {
  engine::Array* p = engine::Array::create();
  for (const auto& c : cells) p->addObject(ASPathNode::create(c.first, c.second, 0));
  return p;
}

// Each expected index is the lowest one whose cell touches the player's, diagonals included. From
// (3, 0) both (4, 0) at 3 and (4, 1) at 2 are one step away, so 2 wins and the corner is cut.
TEST(PlayerSteps, NextNodeCutsCornersAndFindsNothingOffThePath) {
  // Element 0 is the target; the path runs right along y = 0 from (1, 0),
  // then down at x = 4.
  engine::Array* p = pathOf({{4, 3}, {4, 2}, {4, 1}, {4, 0}, {3, 0}, {2, 0}, {1, 0}});
  // Holds the array for the length of the test; the release at the end pairs with it.
  p->retain();
  EXPECT_EQ(PathSteps::nextNodeIndex(p, 0, 0), 6);  // the first step
  EXPECT_EQ(PathSteps::nextNodeIndex(p, 2, 0), 4);  // (3, 0): (1, 0) behind is skipped
  EXPECT_EQ(PathSteps::nextNodeIndex(p, 3, 0), 2);  // the corner cut to (4, 1)
  EXPECT_EQ(PathSteps::nextNodeIndex(p, 3, 1), 1);  // beside the path: (4, 2)
  EXPECT_EQ(PathSteps::nextNodeIndex(p, 4, 2), 0);
  EXPECT_EQ(PathSteps::nextNodeIndex(p, 1, 3), -1);  // pushed off
  EXPECT_EQ(PathSteps::nextNodeIndex(nullptr, 0, 0), -1);
  p->release();
}

// Read by column, mode 0 refuses every row and mode 4 allows every row. Mode 1 follows a
// difference in the first field (7 against 3 or 0), mode 2 a difference in guild once the
// bracketed prefix is cut, and mode 3 is true just for the side with kRedNameColor.
TEST(PlayerAttackModes, TruthTable) {
  using S = AttackModes::Side;
  const S self{7, "[S1]Dragons", 0x185AAD};
  const S noTeam{0, "", 0x185AAD};
  const S mate{7, "[S2]Dragons", 0x185AAD};  // same team, same guild (other server)
  const S stranger{3, "Wolves", AttackModes::kRedNameColor};
  const S plainGuild{3, "Dragons", 0xFF0001};  // no prefix: "Dragons" equals the cut "Dragons"
  struct Row {
    // References, so the named sides above must outlive the table.
    const S& self;
    const S& other;
    bool modes[5];  // 0..4
  };
  const Row rows[] = {
      {self, mate, {false, false, false, false, true}},
      {self, stranger, {false, true, true, true, true}},
      {self, plainGuild, {false, true, false, false, true}},
      {noTeam, mate, {false, true, true, false, true}},
  };
  for (const Row& r : rows)
    for (int m = 0; m < 5; ++m) {
      // Names the other side's guild and the mode, since one EXPECT line serves all twenty
      // combinations.
      SCOPED_TRACE(r.other.strGuild + " mode " + std::to_string(m));
      EXPECT_EQ(AttackModes::allows(m, r.self, r.other), r.modes[m]);
    }
  // One past the last mode is refused, even against the stranger whom modes 1 to 4 allow.
  EXPECT_FALSE(AttackModes::allows(5, self, stranger));
  EXPECT_TRUE(AttackModes::otherGuild("Wolves", "Bears"));
  EXPECT_FALSE(AttackModes::otherGuild("Wolves", "Wolves"));
}

}  // namespace
