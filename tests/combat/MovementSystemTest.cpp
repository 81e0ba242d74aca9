// The movement system on a small map with walls and actors: the fan search
// and the cell tests as tables (a monster owner blocked by actors, a player
// character not), every synthetic message byte by byte on its road (the
// application's or the world's), refusals, hostile cell counts, and the
// step rules with their draws replayed.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/encrypt/wrand.h"
#include "qzgame/combat/CMovementSystem.h"
#include "tests/combat/support/CombatSupport.h"

namespace {

using combattest::CombatActor;

std::string le(uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}
std::string head(int sub) {
  return std::string(1, '\0') + char(sub);
}

class Movement : public combattest::CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    // 20 x 20; '#' walls: (13, 10), (11, 12), the column x = 3 for y 1..6.
    std::vector<std::string> pic(20, std::string(20, '.'));
    pic[10][13] = '#';
    pic[12][11] = '#';
    for (int y = 1; y <= 6; ++y) pic[y][3] = '#';
    loadMap(qztest::MapSpec::fromPicture(pic));
  }
  CombatActor* mover(uint64_t id, int race, int x, int y) {
    CombatActor* a = spawn(id, race, x, y);
    a->initConfig(nullptr);
    return a;
  }
  // The application's messages since the mark, category byte first.
  std::vector<std::string> appSince(size_t mark) {
    return std::vector<std::string>(m_pApp->serverBytes.begin() + long(mark),
                                    m_pApp->serverBytes.end());
  }
};

TEST_F(Movement, FanSearchAndBlockedCells) {
  CombatActor* m = mover(1, 1, 10, 10);
  CMovementSystem* mv = m->getMoveSystem();
  ASSERT_NE(mv, nullptr);
  struct Case {
    int x, y, dir, dist;
    bool ok;
    int wantDir, wantDist;
  } cases[] = {
      {10, 10, 2, 3, true, 2, 2},  // (13, 10) is a wall
      {12, 10, 2, 3, true, 1, 1},  // (13, 10) blocked: dir - 1 first
      {10, 11, 4, 1, true, 4, 1},  // straight down is free
      {11, 11, 4, 1, true, 3, 1},  // (11, 12) wall: dir - 1 = 3
      {10, 10, 8, 0, true, 1, 1},  // dir 8 as 1, dist 0 one cell
      {4, 3, 6, 2, true, 4, 1},    // walls at dir -1 and +1: then dir - 2
  };
  for (const Case& c : cases) {
    int dir = c.dir, dist = c.dist;
    EXPECT_EQ(mv->GetFanAvailablePos(c.x, c.y, dir, dist), c.ok) << c.x << "," << c.y;
    EXPECT_EQ(dir, c.wantDir) << c.x << "," << c.y;
    EXPECT_EQ(dist, c.wantDist) << c.x << "," << c.y;
  }
  // An actor on the cell blocks a monster owner, not a player character.
  mover(2, 1, 11, 10);
  int dir = 2, dist = 1;
  EXPECT_TRUE(mv->GetFanAvailablePos(10, 10, dir, dist));
  EXPECT_EQ(dir, 1);
  CombatActor* pc = mover(3, 0, 10, 9);
  dir = 2, dist = 1;
  EXPECT_TRUE(pc->getMoveSystem()->GetFanAvailablePos(10, 10, dir, dist));
  EXPECT_EQ(dir, 2);
  EXPECT_FALSE(mv->CanMoveTo(nullptr, 11, 10));
  EXPECT_TRUE(mv->CanJumpTo(11, 10));
  EXPECT_FALSE(mv->CanJumpTo(13, 10));
  // Far cells: the squared distance saturates.
  EXPECT_EQ(CMovementSystem::GetDisSqare(INT_MIN, 0, INT_MAX, 0), INT_MAX);
  EXPECT_EQ(CMovementSystem::GetDisSqare(1, 2, 4, 6), 25);
  int least = 0;
  EXPECT_FALSE(mv->CalculateMoveParam(5, 5, 5, 5, dir, least, 0, 0));
}

TEST_F(Movement, MovesAndTheirMessages) {
  CombatActor* m = mover(0x0102030405060708ull, 1, 10, 10);
  CMovementSystem* mv = m->getMoveSystem();
  const std::string id = le(0x0102030405060708ull, 8);
  size_t mark = m_pApp->serverBytes.size();
  EXPECT_TRUE(mv->Move(2, 10, 10, 1, 0, true, 0, 0, 0, 0));  // a walk turns the owner
  EXPECT_EQ(m->getDirection(), 2);
  EXPECT_TRUE(mv->Move(4, 10, 10, 2, 0, true, 0, 0, 0, 0));
  EXPECT_TRUE(mv->Move(6, 10, 10, 3, 0, true, 250, 55, 1, 0));  // given sub-id: no turn
  EXPECT_EQ(appSince(mark),
            (std::vector<std::string>{
                head(9) + id + le(11, 2) + le(10, 2) + le(2, 1),
                head(15) + id + le(10, 2) + le(12, 2) + le(4, 1),
                head(55) + id + le(7, 2) + le(10, 2) + le(250, 2) + le(4, 1) + le(1, 1)}));

  // Off the expected cell: a correction pair, or nothing for a monster.
  mark = m_pApp->serverBytes.size();
  EXPECT_FALSE(mv->Move(0, 9, 9, 1, 0, true, 0, 55, 2, 120));
  EXPECT_FALSE(mv->Move(0, 9, 9, 1, 0, true, 0, 0, 0, 0));
  EXPECT_EQ(appSince(mark),
            (std::vector<std::string>{
                head(55) + id + le(10, 2) + le(9, 2) + le(120, 2) + le(0, 1) + le(2, 1),
                head(54) + id + le(10, 2) + le(9, 2) + le(120, 2) + le(4, 1) + le(2, 1)}));
  // A player character is put back on its cell.
  CombatActor* pc = mover(5, 0, 4, 8);
  mark = m_pApp->serverBytes.size();
  EXPECT_FALSE(pc->getMoveSystem()->Move(2, 1, 1, 1, 0, true, 0, 0, 0, 0));
  EXPECT_EQ(appSince(mark), (std::vector<std::string>{head(8) + le(4, 2) + le(8, 2)}));

  // Instant moves go to the world as 27; a blocked cell is searched only
  // on request, and (x + 1, y + 1) is never among the cells tried.
  world.messages.clear();
  EXPECT_TRUE(mv->InstantMove(15, 15, 0));
  EXPECT_FALSE(mv->InstantMove(13, 10, 0));
  EXPECT_TRUE(mv->InstantMove(13, 10, 1));
  ASSERT_EQ(world.messages.size(), 2u);
  EXPECT_EQ(world.messages[0].second, id + le(15, 2) + le(15, 2) + le(4, 1));
  EXPECT_EQ(world.messages[1].second, id + le(12, 2) + le(11, 2) + le(4, 1));
  EXPECT_FALSE(mv->InstantMove(10, 10, 1));  // already there

  // Jump: onto a free cell, or back along the jump toward the owner.
  mark = m_pApp->serverBytes.size();
  mv->Jump(14, 10);
  mv->Jump(13, 10);
  EXPECT_EQ(appSince(mark),
            (std::vector<std::string>{head(23) + id + le(14, 2) + le(10, 2) + le(2, 1),
                                      head(23) + id + le(12, 2) + le(10, 2) + le(2, 1)}));
}

TEST_F(Movement, RushesAndKnockBacks) {
  CombatActor* m = mover(9, 1, 10, 10);
  CMovementSystem* mv = m->getMoveSystem();
  const std::string id = le(9, 8);
  m->setDirection(2);
  size_t mark = m_pApp->serverBytes.size();
  EXPECT_FALSE(mv->RapidMove(0));
  EXPECT_TRUE(mv->RapidMove(-3));  // away from the facing
  EXPECT_EQ(appSince(mark), (std::vector<std::string>{head(30) + id + le(10, 2) + le(10, 2) +
                                                      le(7, 2) + le(10, 2) + le(6, 1)}));
  EXPECT_EQ(m->getDirection(), 6);
  // Hostile counts end at the map's edges.
  EXPECT_TRUE(mv->RapidMove(INT_MIN));
  EXPECT_TRUE(mv->BeatBack(2, INT_MIN, true));

  // A rush toward a cell stops on it and carries the value.
  mark = m_pApp->serverBytes.size();
  EXPECT_TRUE(mv->TargetRapidMove(12, 14, 0, -7));
  EXPECT_EQ(appSince(mark),
            (std::vector<std::string>{head(61) + id + le(10, 2) + le(10, 2) + le(12, 2) +
                                      le(14, 2) + le(3, 1) + le(uint32_t(-7), 4)}));
  // Knock-backs go to the world: 30 or 50; an actor on the last cell keeps
  // the owner where it is.
  world.messages.clear();
  EXPECT_TRUE(mv->BeatBack(4, 2, false));
  ASSERT_EQ(world.messages.size(), 1u);
  EXPECT_EQ(world.messages[0].first, 50);
  EXPECT_EQ(world.messages[0].second,
            id + le(10, 2) + le(10, 2) + le(10, 2) + le(12, 2) + le(4, 1));
  CombatActor* pc = mover(10, 0, 5, 5);
  mover(11, 1, 5, 7);
  EXPECT_TRUE(pc->getMoveSystem()->BeatBack(4, 2, true));
  EXPECT_EQ(world.messages.size(), 1u);
  EXPECT_FALSE(mv->BeatBack(-1, 2, true));
}

TEST_F(Movement, StepRules) {
  CombatActor* m = mover(1, 1, 10, 10);
  CombatActor* other = mover(2, 1, 8, 10);
  CMovementSystem* mv = m->getMoveSystem();
  CMovementSystem::MotionData md{};
  int dir = 0, dist = 0;
  // Random flee: three steps of pause, each recording the origin.
  md.wArg1 = 3;
  md.qwTarget = uint64_t(uint16_t(25)) << 32;  // range 25
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(mv->OnRandomFlee(md, 10 + i, 10, dir, dist));
    EXPECT_EQ(dir, 8);
    EXPECT_EQ(int16_t(md.qwTarget & 0xFFFF), 10 + i);
  }
  // Then a free neighbour drawn from the generator, replayed.
  const WrandState s = wrand_save_state();
  EXPECT_TRUE(mv->OnRandomFlee(md, 12, 10, dir, dist));
  wrand_restore_state(s);
  const int kFree[] = {0, 1, 3, 4, 5, 6, 7};  // (13, 10) is a wall
  EXPECT_EQ(dir, kFree[wrand(7)]);
  EXPECT_EQ(md.btArg, dir);
  // Flee: away from the other actor.
  CMovementSystem::MotionData flee{};
  flee.qwTarget = other->getServerRecog();
  dist = 0;
  EXPECT_TRUE(mv->OnFleeMove(flee, 10, 10, dir, dist));
  EXPECT_EQ(dir, 2);
  EXPECT_EQ(dist, 2);
  flee.qwTarget = 99;
  EXPECT_FALSE(mv->OnFleeMove(flee, 10, 10, dir, dist));
  // Point and chase.
  CMovementSystem::MotionData point{};
  point.qwTarget = uint64_t(uint16_t(10)) | (uint64_t(uint16_t(14)) << 16);
  dist = 2;
  EXPECT_TRUE(mv->OnPointMove(point, 10, 10, dir, dist));
  EXPECT_EQ(dir, 4);
  CMovementSystem::MotionData chase{};
  chase.qwTarget = other->getServerRecog();
  chase.btArg = 4;  // no closer than 2 cells
  EXPECT_FALSE(mv->OnChaseMove(chase, 10, 10, dir, dist));
  EXPECT_FALSE(mv->OnPatrolMove(chase, 10, 10, dir, dist));
}

}  // namespace
