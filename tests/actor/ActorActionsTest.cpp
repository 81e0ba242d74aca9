// An actor playing its actions from a real "actionconfig" table over body
// frames of a real animation package, on the stepped world clock; without
// the table the animation is left as it was.
#include <gtest/gtest.h>

#include "../render/RenderTestSupport.h"
#include "BodyFrames.h"
#include "platform/engine/AutoreleasePool.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/GameActions.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/worldsupport/WorldFixture.h"

using qztest::CbpItem;

namespace {

// Plays monster commands the plain way: the command's frames of row 0 at
// action time / frame count per frame; no command leaves the animation.
class TableActor : public BaseActor {
 public:
  explicit TableActor(uint64_t id) : BaseActor(id) {}
  // Replaces the base behaviour. Action and direction are stored before the lookup, so without a
  // command the actor still counts as being in the new action while its animation keeps its range,
  // interval and frame.
  void onSetAction(int nAction, int nDirection) override {
    m_nAction = nAction;
    m_nDirection = nDirection;
    const ActionCommand* c = GameActions::getMonsterAction(nAction, getMonsterActID());
    if (c == nullptr) {
      ++missing;
      return;
    }
    m_pBodyAnima->setFrameRange(c->nFrameStart, c->nFrameCount);
    // Spreads the action time evenly over the frames: 600 ms over 3 frames is 200 ms each, 800
    // over 2 is 400. A command with no frames gets interval 0 instead of a division by zero.
    m_pBodyAnima->setInterval(c->nFrameCount > 0 ? uint32_t(c->nActionTime / c->nFrameCount) : 0);
    // Frame indexes count from the start of the movie and not of the range, so "hit1" begins at 6.
    // The next line restarts the clock, otherwise the first frame would be cut short or held by
    // the time left from the previous action.
    m_pBodyAnima->setFrameIndex(c->nFrameStart);
    m_pBodyAnima->setNextFrameTime(getTime() + m_pBodyAnima->getInterval());
    // Sets when the action is over. Idle is left out, as it is the stance the actor falls back to
    // and has no end of its own.
    if (nAction != ACT_IDLE) m_dwNextActionTime = getTime() + uint32_t(c->nActionTime);
  }
  int missing = 0;
};

// bOneDir is declared in the schema below but left out of the data; these tests do not depend on
// it.
CbpItem command(const char* key, int start, int count, int time) {
  return CbpItem::box(key, {CbpItem::num("nFrameStart", start), CbpItem::num("nFrameCount", count),
                            CbpItem::num("nActionTime", time)});
}

class ActorActions : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    rendertest::useView(32, 32);
    loadMap(qztest::MapSpec::open(20, 20));
    // Has to come before actor(), which asks for the movie "monster" 3 and expects it to be loaded
    // with these 12 frames.
    actortest::writeBodyFrames(m_Dir, "monster", 3, 12);
  }
  void TearDown() override {
    // Emptying the pool first lets go of the autoreleased actors while the movie they play is
    // still registered; the world itself is taken down last.
    engine::AutoreleasePool::sharedPool()->clear();
    QZSingleton<QZResourceManager>::get_instance().unregisterMDPResource("monster");
    GameActions::resetForTest();
    QZGameDataProvider::destroyInstance();
    WorldFixture::TearDown();
  }
  void registerTable() {
    const char* cmd = "table<int nFrameStart, int nFrameCount, int nActionTime, bool bOneDir>";
    std::string schema =
        std::string("table<array<table<") + cmd + " idle, " + cmd + " hit1>> monster> actionconfig";
    std::string body = qztest::cbpBody(
        CbpItem::box("actionconfig",
                     {CbpItem::box("monster", {CbpItem::box("", {command("idle", 0, 2, 800),
                                                                 command("hit1", 6, 3, 600)})})}));
    std::string dsl = m_Dir.write("actionconfig.dsl", schema);
    std::string cbp = m_Dir.write("actionconfig.cbp", qztest::cbpFile(body));
    QZGameDataProvider::shareInstance()->addDataProvider(CBP_ACTIONCONFIG, dsl.c_str(),
                                                         cbp.c_str());
  }
  // Hands out an actor owned by the autorelease pool, so the tests do not delete it. The checks
  // are EXPECT and not ASSERT because a function with a return value cannot use the fatal form;
  // the second one guards against a null movie itself.
  TableActor* actor() {
    TableActor* a = new TableActor(5);
    a->init();
    a->autorelease();
    MDPFrameCache* body = QZSingleton<QZResourceManager>::get_instance().getMDPMovie("monster", 3);
    EXPECT_NE(body, nullptr);
    EXPECT_TRUE(body && body->getLoadComplete());
    a->getBodyAnima()->setAsyncMovie(body);
    a->setCurrentXY(5, 5);
    return a;
  }
  std::vector<int> framesOver(TableActor* a, uint32_t ms) {
    return actortest::framesOver(*m_pApp, a, ms);
  }
};

// The 14 values are samples 100 ms apart over 1400 ms. At 200 ms a frame the hit shows each of its
// 3 frames twice, and at 400 ms the idle stance shows each of its 2 frames four times: 6 + 8 = 14.
TEST_F(ActorActions, HitThenIdleFromTheTable) {
  registerTable();
  TableActor* a = actor();
  ASSERT_EQ(a->getBodyAnima()->getFrameCount(), 12);
  a->postActionMessage(20016, 0, 0, 2);  // a normal hit with step 0: ACT_HIT1
  // Frames 6, 7, 8 at 200 ms each for 600 ms, then the idle stance's 0 and 1
  // at 400 ms each.
  std::vector<int> shown = framesOver(a, 1400);
  EXPECT_EQ(shown, (std::vector<int>{6, 6, 7, 7, 8, 8, 0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(a->getAction(), int(ACT_IDLE));
  EXPECT_EQ(a->missing, 0);
}

TEST_F(ActorActions, WithoutTheTableTheAnimationStays) {
  QZLogCapture quiet;
  TableActor* a = actor();
  // Frames 3 and 4, standing on the second. With no command the range must survive both messages,
  // so the checks at the end accept either frame: the animation may go on playing inside its own
  // range.
  a->getBodyAnima()->setFrameRange(3, 2);
  a->getBodyAnima()->setFrameIndex(4);
  a->postActionMessage(20016, 0, 0, 2);
  a->postActionMessage(20011, 0, 0, 0);
  framesOver(a, 300);
  // At least one failed lookup for each of the two messages; falling back to idle may add more.
  EXPECT_GE(a->missing, 2);
  EXPECT_GE(a->getBodyAnima()->getFrameIndex(), 3);
  EXPECT_LE(a->getBodyAnima()->getFrameIndex(), 4);
}

}  // namespace
