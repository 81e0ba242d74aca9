// The local player walking and following paths on real maps, its moves
// received by a loopback game server: paths around a wall, a push off the
// path, a path to an NPC, the direction pad, and a path across two maps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/map/GameMap.h"
#include "tests/player/PlayerTest.h"
#include "tests/support/LogCapture.h"

namespace playertest {
namespace {

class PlayerPath : public PlayerTest {
 protected:
  // The cell a move body starts from, and the cell after it.
  static void startOf(const Sent& m, int& x, int& y) {
    x = m.u16(0);
    y = m.u16(2);
  }
  // Every move starts where the previous one ended, and no cell passed is
  // blocked on the town map.
  // The cells passed are returned in `cells`.
  static void expectChained(const std::vector<Sent>& ms, int x0, int y0, int x1, int y1,
                            std::vector<std::pair<int, int>>* cells = nullptr) {
    ASSERT_FALSE(ms.empty());
    int x = x0, y = y0;
    for (const Sent& m : ms) {
      int sx, sy;
      startOf(m, sx, sy);
      EXPECT_EQ(sx, x);
      EXPECT_EQ(sy, y);
      const int n = m.subId == 2 ? 2 : 1;
      QZMathUtils::NewPosition(x, y, m.u16(4), n);
      EXPECT_TRUE(GameMap::shareInstance()->isMoveable(x, y)) << x << "," << y;
      if (cells != nullptr) cells->push_back({x, y});
    }
    EXPECT_EQ(x, x1);
    EXPECT_EQ(y, y1);
  }
  // The moves received until one ends on (x, y).
  std::vector<Sent> movesUntil(int x, int y) {
    return moves(sentUntil([&](const std::vector<Sent>& all) {
      for (const Sent& m : moves(all)) {
        int ex = m.u16(0), ey = m.u16(2);
        QZMathUtils::NewPosition(ex, ey, m.u16(4), m.subId == 2 ? 2 : 1);
        if (ex == x && ey == y) return true;
      }
      return false;
    }));
  }
  bool arrived(int x, int y) {
    return !player->getUnderPath() && player->getDestX() == x && player->getDestY() == y &&
           !player->moving();
  }
};

TEST_F(PlayerPath, WalksAroundTheWallAndReportsStartAndEnd) {
  PathEndAction end;
  ASSERT_EQ(player->leaveFor(14, 5, end, ""), 1);
  EXPECT_TRUE(player->getUnderPath());
  ASSERT_TRUE(framesUntil([&] { return arrived(14, 5); }));
  std::vector<Sent> ms = movesUntil(14, 5);
  std::vector<std::pair<int, int>> cells;
  expectChained(ms, 2, 5, 14, 5, &cells);
  for (const Sent& m : ms) EXPECT_EQ(m.subId, 1);  // path steps are walks
  // Past the wall's end above it (row 0) or below it (rows 10 and 11).
  bool bAround = false;
  for (const auto& c : cells) bAround |= c.first == 9 && (c.second == 0 || c.second >= 10);
  EXPECT_TRUE(bAround);
  const std::string events = dataEvents();
  EXPECT_EQ(events.find("1:userdata"), events.find("1:"));
  EXPECT_NE(events.rfind("2:nil"), std::string::npos);
  EXPECT_LT(events.find("1:userdata"), events.rfind("2:nil"));
}

TEST_F(PlayerPath, APathToTheOwnCellEndsAtOnceWithEventTwoOnly) {
  PathEndAction end;
  ASSERT_EQ(player->leaveFor(2, 5, end, ""), 1);
  EXPECT_FALSE(player->getUnderPath());
  EXPECT_EQ(dataEvents().find("1:"), std::string::npos);
  EXPECT_NE(dataEvents().find("2:nil"), std::string::npos);
}

TEST_F(PlayerPath, PushedOffThePathPlansAgainFromTheNewCell) {
  PathEndAction end;
  ASSERT_EQ(player->leaveFor(7, 5, end, ""), 1);
  ASSERT_TRUE(framesUntil([&] { return player->getDestX() >= 4; }));  // mid-step
  // The server puts the player two rows below its path.
  route(qztest::ServerMsg(0, 56).u64(7).u16(4).u16(8).u8(4));
  EXPECT_EQ(player->getDestX(), 4);
  EXPECT_EQ(player->getDestY(), 8);
  EXPECT_EQ(player->getConfirmedX(), 4);
  EXPECT_EQ(player->getConfirmedY(), 8);
  EXPECT_TRUE(player->getUnderPath());
  EXPECT_FALSE(player->isPathSuspended());
  ASSERT_TRUE(framesUntil([&] { return arrived(7, 5); }));
  // The moves from the new cell on (those before the push may still be
  // arriving) head on to the target.
  std::vector<Sent> ms = movesUntil(7, 5);
  size_t i = 0;
  while (i < ms.size() && !(ms[i].u16(0) == 4 && ms[i].u16(2) == 8)) ++i;
  ASSERT_LT(i, ms.size());
  expectChained({ms.begin() + long(i), ms.end()}, 4, 8, 7, 5);
}

TEST_F(PlayerPath, APathToAnNpcStopsOneNodeShortAndTalks) {
  route(qztest::ServerMsg(0, 2)
            .u8(2)
            .u64(300)
            .text("smith")
            .u16(6)
            .u16(5)
            .u32(3)
            .u8(2)
            .u32(0)
            .u8(7)
            .u32(400)
            .u32(40)
            .u32(500)
            .u32(50)
            .u16(600)
            .u16(900)
            .u32(0)
            .u32(0)
            .u32(0)
            .u32(0xFF0000)
            .u8(0)
            .u8(0)
            .u8(0));
  ASSERT_NE(world->findNPCByName("smith"), nullptr);
  PathEndAction end;
  end.m_nAction = PathEndAction::kTalkOrFight;
  end.m_szName = "smith";
  ASSERT_EQ(player->leaveFor(6, 5, end, ""), 1);
  ASSERT_TRUE(framesUntil([&] { return !player->getUnderPath() && !player->moving(); }));
  EXPECT_EQ(player->getDestX(), 5);
  EXPECT_EQ(player->getDestY(), 5);
  std::vector<Sent> all =
      sentUntil([](const std::vector<Sent>& a) { return !a.empty() && a.back().category == 0; });
  ASSERT_FALSE(all.empty());
  const Sent& talk = all.back();
  EXPECT_EQ(talk.category, 0);
  EXPECT_EQ(talk.subId, 5);
  EXPECT_EQ(talk.u64(0), 300u);
  EXPECT_EQ(BaseActor::getSelectedActor(), world->findNPCByName("smith"));
}

TEST_F(PlayerPath, APadPressReleasedWithinItsDelayOnlyTurns) {
  engine::Scheduler* pScheduler = engine::Director::sharedDirector()->getScheduler();
  player->startPassiveMoving(2);
  pScheduler->update(0.05f);
  player->startPassiveMoving(-1);
  pScheduler->update(0.2f);
  for (int i = 0; i < 20; ++i) frame(25);
  std::vector<Sent> all = sent(1);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].category, 1);
  EXPECT_EQ(all[0].subId, 4);
  EXPECT_EQ(all[0].body, std::vector<uint8_t>{2});
  EXPECT_EQ(player->getDestX(), 2);

  // Held past the delay the pad walks: the first step from the own cell.
  player->startPassiveMoving(4);
  pScheduler->update(0.05f);
  pScheduler->update(0.06f);
  ASSERT_TRUE(framesUntil([&] { return player->getDestY() >= 7; }));
  player->startPassiveMoving(-1);
  std::vector<Sent> ms = moves(sent(2));
  ASSERT_GE(ms.size(), 2u);
  int x, y;
  startOf(ms[0], x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(ms[0].u16(4), 4);
}

TEST_F(PlayerPath, APadStartPendingWhenThePlayerIsCleanedUpNeverRuns) {
  engine::Scheduler* pScheduler = engine::Director::sharedDirector()->getScheduler();
  player->startPassiveMoving(2);
  player->cleanup();
  pScheduler->update(0.2f);
  for (int i = 0; i < 20; ++i) frame(25);
  EXPECT_EQ(player->getDestX(), 2);  // no pad moving began
  // Pressed again it starts anew.
  player->startPassiveMoving(2);
  pScheduler->update(0.05f);
  pScheduler->update(0.06f);
  EXPECT_TRUE(framesUntil([&] { return player->getDestX() > 2; }));
}

TEST_F(PlayerPath, PadAndStepDirectionsOutsideTheCompassAreRefused) {
  QZLogCapture log;
  player->startPassiveMoving(8);
  player->startPassiveMoving(-2);
  EXPECT_EQ(player->doMove(1, 9), 0);
  EXPECT_EQ(player->getPassiveDirection(), -1);
  EXPECT_TRUE(log.contains("", "LocalPlayer::startPassiveMoving refused direction 8"));
  EXPECT_TRUE(log.contains("", "LocalPlayer::doMove refused direction 9"));
}

TEST_F(PlayerPath, AcrossMapsToTheLinkThenOnAfterTheMapChange) {
  PathEndAction end;
  end.m_nAction = PathEndAction::kAutoFight;
  ASSERT_EQ(player->leaveFor(9, 6, end, "field"), 1);
  EXPECT_TRUE(end.isLinkPoint);
  EXPECT_TRUE(player->isAcrossPath());
  EXPECT_EQ(player->getPathTargetX(), kTownLinkX);
  ASSERT_TRUE(framesUntil([&] {
    return player->getDestX() == kTownLinkX && player->getDestY() == kTownLinkY &&
           !player->moving();
  }));
  for (int i = 0; i < 10; ++i) frame(25);
  EXPECT_TRUE(player->getUnderPath());  // waits on the link cell for the server
  EXPECT_FALSE(player->isAutoFighting());

  route(qztest::ServerMsg(0, 13)
            .text("field")
            .text("field")
            .u16(kFieldId)
            .u16(kFieldLinkX + 1)
            .u16(kFieldLinkY)
            .u8(0)
            .u8(0));
  EXPECT_TRUE(player->isPathSuspended());
  EXPECT_TRUE(GameMap::shareInstance()->isLoadingMap());
  loadRequestedMap();
  EXPECT_FALSE(player->isPathSuspended());
  ASSERT_TRUE(framesUntil([&] { return arrived(9, 6); }));
  EXPECT_EQ(GameMap::shareInstance()->getMapName(), "field");
  EXPECT_TRUE(player->isAutoFighting());  // the end action ran on the final cell
  EXPECT_NE(dataEvents().find("10:nil"), std::string::npos);
}

}  // namespace
}  // namespace playertest
