// Plants over frames of a real "monster" package on the stepped world
// clock: the fixed idle, dying and dead commands for every action, one
// facing, no HP bar, and a dying plant that plays its frames before it lies
// dead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "BodyFrames.h"
#include "platform/engine/AutoreleasePool.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/BasePlant.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"
#include "tests/worldsupport/WorldFixture.h"

namespace {

// A plant that can be marked dead, as a death message does.
class TestPlant : public BasePlant {
 public:
  explicit TestPlant(uint64_t id) : BasePlant(id) {}
  void markDied() { m_bDied = true; }
};

class Plants : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    rendertest::useView(32, 32);
    loadMap(qztest::MapSpec::open(20, 20));
    actortest::writeBodyFrames(m_Dir, "monster", 8, 6);
  }
  void TearDown() override {
    engine::AutoreleasePool::sharedPool()->clear();
    QZSingleton<QZResourceManager>::get_instance().unregisterMDPResource("monster");
    WorldFixture::TearDown();
  }
  // A plant on cell (5, 5) showing its body package.
  TestPlant* plant() {
    TestPlant* p = new TestPlant(31);
    EXPECT_TRUE(p->init());
    p->autorelease();
    MDPFrameCache* body = p->onGetBodyMovieByDirectory(8);
    EXPECT_EQ(body, QZSingleton<QZResourceManager>::get_instance().getMDPMovie("monster", 8));
    EXPECT_TRUE(body && body->getLoadComplete());
    p->getBodyAnima()->setAsyncMovie(body);
    p->setCurrentXY(5, 5);
    return p;
  }
  std::vector<int> framesOver(BaseActor* a, uint32_t ms) {
    return actortest::framesOver(*m_pApp, a, ms);
  }
};

TEST_F(Plants, EveryActionPlaysOneOfTheFixedCommands) {
  struct Expect {
    int action;
    int start, end;
    unsigned interval;
  };
  const Expect table[] = {
      {ACT_IDLE, 0, 2, 400},    {ACT_WALK, 0, 2, 400},   {ACT_RUN, 0, 2, 400},
      {ACT_STRUCK, 0, 2, 400},  {ACT_ATTACK, 0, 2, 400}, {ACT_HIT1, 0, 2, 400},
      {ACT_COLLECT, 0, 2, 400}, {ACT_DIE, 3, 5, 437},    {ACT_DEAD, 5, 5, 1312},
  };
  TestPlant* p = plant();
  ASSERT_EQ(p->getBodyAnima()->getFrameCount(), 6);
  for (const Expect& e : table) {
    p->setAction(e.action, 6);
    MDPAnimation* body = p->getBodyAnima();
    EXPECT_EQ(p->getAction(), e.action);
    EXPECT_EQ(p->getDirection(), 0) << e.action;
    EXPECT_EQ(body->getFrameStart(), e.start) << e.action;
    EXPECT_EQ(body->getFrameEnd(), e.end) << e.action;
    EXPECT_EQ(body->getFrameIndex(), e.start) << e.action;
    EXPECT_EQ(body->getInterval(), e.interval) << e.action;
  }
}

TEST_F(Plants, OneFacingNoBarAndNoHoldOnIdle) {
  BasePlant* made = BasePlant::createPlant(12);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getServerRecog(), 12u);
  EXPECT_FALSE(made->getHPBar()->isVisible());

  TestPlant* p = plant();
  EXPECT_FALSE(p->getHPBar()->isVisible());
  p->setAction(ACT_IDLE, 0);
  p->setDirection(6);
  EXPECT_EQ(p->getDirection(), 0);
  EXPECT_GT(p->getBodyAnima()->getScaleX(), 0);  // not mirrored
  EXPECT_GT(p->getScaleX(), 0);
  // Idle cycles its three frames at 400 ms each and holds nothing.
  EXPECT_EQ(framesOver(p, 1300), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0}));
  EXPECT_EQ(p->getAction(), int(ACT_IDLE));
}

TEST_F(Plants, ADyingPlantPlaysItsFramesThenLiesDead) {
  TestPlant* p = plant();
  p->markDied();
  p->setAction(ACT_DIE, 3);
  EXPECT_EQ(p->getNextActionTime(), m_pApp->getWorldTime() + 1312);
  // Frames 3, 4 and 5 at 437 ms each; at 1312 ms the dead stance holds 5.
  std::vector<int> shown = framesOver(p, 2000);
  EXPECT_EQ(shown, (std::vector<int>{3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(p->getAction(), int(ACT_DEAD));
  EXPECT_EQ(p->getBodyAnima()->getFrameStart(), 5);
}

}  // namespace
