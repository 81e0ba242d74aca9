// Map objects on the stepped world clock: cell moves land exactly on each
// cell's pixel point, redundant moves start nothing, the depth order follows
// the target, continuous moves stop at walls and borders, speed 0 takes no
// step.
#include <gtest/gtest.h>

#include "platform/engine/Array.h"
#include "platform/engine/Node.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/map/MapMoveObject.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MapWriter.h"
#include "tests/worldsupport/WorldFixture.h"

using qztest::MapSpec;

namespace {

class MapObjects : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // 12 x 10, 64 x 32 cells, a wall at x = 8 in rows 0..9 but row 5.
    MapSpec spec = MapSpec::open(12, 10);
    spec.cellWidth = 64;
    spec.cellHeight = 32;
    for (int y = 0; y < 10; ++y)
      if (y != 5) spec.setFlag(8, y, 1);
    loadMap(spec);
    m_pObj = new MapMoveObject();
    m_pObj->init();
  }
  void TearDown() override {
    if (m_pObj) m_pObj->release();
    WorldFixture::TearDown();
  }
  GameMap* map() { return GameMap::shareInstance(); }
  void expectAt(int x, int y) {
    engine::Point p = map()->cellToPixel(x, y);
    EXPECT_EQ(m_pObj->getPositionX(), p.x);
    EXPECT_EQ(m_pObj->getPositionY(), p.y);
    EXPECT_EQ(m_pObj->getCurrentX(), x);
    EXPECT_EQ(m_pObj->getCurrentY(), y);
  }
  void run(uint32_t ms, uint32_t step = 20) {
    stepWorld(ms, step, [&](uint32_t now) { m_pObj->tick(now); });
  }
  uint32_t now() { return m_pApp->getWorldTime(); }
  MapMoveObject* m_pObj = nullptr;
};

TEST_F(MapObjects, StartsResting) {
  EXPECT_EQ(m_pObj->getDirection(), -1);
  EXPECT_EQ(m_pObj->getMoveSpeed(), 500u);
  EXPECT_FALSE(m_pObj->moving());
  EXPECT_FALSE(m_pObj->getNewMoveing());
  EXPECT_FALSE(m_pObj->isDisappeared());
  m_pObj->disappear();
  EXPECT_TRUE(m_pObj->isDisappeared());
  m_pObj->appear();
  EXPECT_FALSE(m_pObj->isDisappeared());
  // Placing without a parent node is fine.
  m_pObj->setCurrentXY(3, 4);
  expectAt(3, 4);
  int x = 0, y = 0;
  m_pObj->GetPosition(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  QZLogCapture log;
  EXPECT_FALSE(m_pObj->isTouchSelf(nullptr));
  EXPECT_TRUE(log.contains("", "MapDisplayObject::onIsTouchSelf"));
}

TEST_F(MapObjects, CellMovesLandExactlyOnEachCell) {
  m_pObj->setCurrentXY(1, 1);
  // A walk of cells, each at the move speed, with ticks that do not divide
  // the duration evenly.
  const int path[][2] = {{2, 1}, {3, 2}, {3, 3}, {2, 4}, {1, 4}};
  for (const auto& c : path) {
    int fromX = m_pObj->getCurrentX(), fromY = m_pObj->getCurrentY();
    engine::Point from = m_pObj->getPosition();
    engine::Point to = map()->cellToPixel(c[0], c[1]);
    m_pObj->moveTo(c[0], c[1], 0);
    EXPECT_TRUE(m_pObj->moving());
    run(250, 50);  // halfway
    EXPECT_NEAR(m_pObj->getPositionX(), (from.x + to.x) / 2, 1e-3);
    EXPECT_NEAR(m_pObj->getPositionY(), (from.y + to.y) / 2, 1e-3);
    EXPECT_EQ(m_pObj->getCurrentX(), fromX);  // the cell changes on arrival
    EXPECT_EQ(m_pObj->getCurrentY(), fromY);
    run(263, 37);
    EXPECT_FALSE(m_pObj->moving());
    expectAt(c[0], c[1]);
  }
}

TEST_F(MapObjects, RedundantMovesStartNothing) {
  m_pObj->setCurrentXY(4, 5);
  m_pObj->moveTo(4, 5, 0);
  EXPECT_FALSE(m_pObj->moving());
  m_pObj->moveTo(5, 5, 0);
  run(100);
  engine::Point mid = m_pObj->getPosition();
  // The same target again and the current cell change nothing.
  m_pObj->moveTo(5, 5, 2000);
  m_pObj->moveTo(4, 5, 100);
  EXPECT_EQ(m_pObj->getPosition().x, mid.x);
  run(400);
  expectAt(5, 5);
  EXPECT_FALSE(m_pObj->moving());
}

TEST_F(MapObjects, ANewTargetLandsOnTheOldOneFirst) {
  m_pObj->setCurrentXY(4, 5);
  m_pObj->moveTo(5, 5, 0);
  run(100);
  m_pObj->moveTo(6, 5, 300);
  // Landed on (5, 5) at once, then moving on from there.
  EXPECT_EQ(m_pObj->getCurrentX(), 5);
  EXPECT_EQ(m_pObj->getPositionX(), map()->cellToPixel(5, 5).x);
  run(150);
  EXPECT_NEAR(m_pObj->getPositionX(), map()->cellToPixel(5, 5).x + 32, 1e-3);
  run(150);
  expectAt(6, 5);
  // setCurrentXY during a move lands on the target, then places.
  m_pObj->moveTo(7, 5, 0);
  run(100);
  m_pObj->setCurrentXY(2, 2);
  EXPECT_FALSE(m_pObj->moving());
  expectAt(2, 2);
}

TEST_F(MapObjects, DepthFollowsTheTarget) {
  engine::Node* layer = engine::Node::create();
  layer->retain();
  MapMoveObject* other = new MapMoveObject();
  other->init();
  other->setCurrentXY(5, 3);
  m_pObj->setCurrentXY(1, 2);
  layer->addChild(other, other->calcDisplayIndex(layer));
  layer->addChild(m_pObj, m_pObj->calcDisplayIndex(layer));
  EXPECT_EQ(m_pObj->getZOrder(), 2 * 12 + 1);
  EXPECT_EQ(layer->getChildren()->objectAtIndex(0), m_pObj);
  m_pObj->moveTo(1, 3, 0);
  // Reordered for the target at once; the current cell is still the start.
  EXPECT_EQ(m_pObj->getZOrder(), 3 * 12 + 1);
  EXPECT_EQ(m_pObj->getCurrentY(), 2);
  EXPECT_EQ(layer->getChildren()->objectAtIndex(0), m_pObj);
  m_pObj->moveTo(7, 3, 0);  // lands on (1, 3), then goes behind (5, 3)
  EXPECT_EQ(m_pObj->getZOrder(), 3 * 12 + 7);
  EXPECT_EQ(layer->getChildren()->objectAtIndex(1), m_pObj);
  // The display offsets add to the index.
  other->setDisplayOffset1(10);
  other->setDisplayOffset2(10);
  other->setNewXY(5, 4);
  EXPECT_EQ(other->getZOrder(), 4 * 12 + 5 + 20);
  EXPECT_EQ(other->getPositionY(), map()->cellToPixel(5, 3).y);  // not moved
  EXPECT_EQ(other->calcDisplayIndex(nullptr), 4 * 12 + 5 + 20);
  layer->removeAllChildren();
  other->release();
  layer->release();
}

TEST_F(MapObjects, ContinuousMoveStopsAtWallsAndBorders) {
  m_pObj->setCurrentXY(6, 5);
  m_pObj->startNewMove(2);
  EXPECT_TRUE(m_pObj->getNewMoveing());
  float x0 = m_pObj->getPositionX();
  run(10, 10);
  // 2 x 64 / 500 pixels per ms across.
  EXPECT_NEAR(m_pObj->getPositionX() - x0, 2.56, 1e-4);
  // Row 5 has the gap: it passes the wall and stops at the right border.
  run(3000);
  EXPECT_EQ(m_pObj->getCurrentX(), 11);
  EXPECT_LT(m_pObj->getPositionX(), map()->getRealPixelWidth() - 32);
  EXPECT_GT(m_pObj->getPositionX(), map()->getRealPixelWidth() - 32 - 6);
  EXPECT_TRUE(m_pObj->getNewMoveing());
  // Up the column x = 11 it reaches the top border; it resumes left along
  // row 0 until the wall at x = 8.
  m_pObj->setDirection(0);
  run(3000);
  EXPECT_EQ(m_pObj->getCurrentY(), 0);
  m_pObj->setDirection(6);
  run(3000);
  EXPECT_EQ(m_pObj->getCurrentX(), 9);
  EXPECT_EQ(m_pObj->getCurrentY(), 0);
  float stuck = m_pObj->getPositionX();
  run(500);
  EXPECT_EQ(m_pObj->getPositionX(), stuck);
  m_pObj->stopNewMove();
  EXPECT_FALSE(m_pObj->getNewMoveing());
  run(500);
  EXPECT_EQ(m_pObj->getPositionX(), stuck);
}

TEST_F(MapObjects, SpeedZeroTakesNoStep) {
  m_pObj->setCurrentXY(3, 3);
  m_pObj->setMoveSpeed(0);
  engine::Point p = m_pObj->getPosition();
  m_pObj->startNewMove(2);
  run(500);
  EXPECT_EQ(m_pObj->getPositionX(), p.x);
  m_pObj->stopNewMove();
  m_pObj->startPixMove(4, 300, 0);
  run(500);
  EXPECT_EQ(m_pObj->getPositionY(), p.y);
  // A cell move at speed 0 lands on the next tick.
  m_pObj->moveTo(4, 3, 0);
  run(20);
  expectAt(4, 3);
}

TEST_F(MapObjects, PixelMoveRunsForItsDuration) {
  m_pObj->setCurrentXY(3, 3);
  float y0 = m_pObj->getPositionY();
  // Down at 250 ms per cell: 2 x 32 / 250 pixels per ms, for 100 ms.
  m_pObj->startPixMove(4, 100, 250);
  run(100, 20);
  EXPECT_NEAR(y0 - m_pObj->getPositionY(), 80 * 0.256, 1e-3);
  run(100, 20);
  EXPECT_NEAR(y0 - m_pObj->getPositionY(), 80 * 0.256, 1e-3);
  // A cell move takes precedence over the continuous move.
  m_pObj->setCurrentXY(3, 3);
  m_pObj->startNewMove(2);
  m_pObj->moveTo(3, 4, 200);
  run(200);
  expectAt(3, 4);
}

}  // namespace
