// The base actor on a real map: its node tree with and without the UI
// atlas, the selection and its bus event, and its tick on the stepped world
// clock: the two queues, attack steps, entity messages, removal, the corpse
// fade, regeneration from a real "globalconfig", and messages whose objects
// are missing or of the wrong kind.
#include <gtest/gtest.h>

#include "../render/RenderTestSupport.h"
#include "ActorFixtures.h"
#include "TestActor.h"
#include "platform/engine/Array.h"
#include "platform/engine/Number.h"
#include "platform/engine/String.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/worldsupport/WorldFixture.h"

using actortest::TestActor;
using qztest::CbpItem;

namespace {

class Actors : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    rendertest::useView(64, 64);
    loadMap(qztest::MapSpec::open(30, 30));
  }
  void TearDown() override {
    rendertest::drainPool();
    actortest::dropUIAtlases();
    BaseActor::resetRenewConfigForTest();
    QZGameDataProvider::destroyInstance();
    WorldFixture::TearDown();
  }
  // A retained test actor on cell (10, 10).
  TestActor* actor(uint64_t id = 7, bool main = false) {
    TestActor* a = TestActor::create(id, main);
    a->retain();
    a->setCurrentXY(10, 10);
    m_vActors.push_back(a);
    return a;
  }
  // The world clock ms on, then one tick of the actor.
  void tick(TestActor* a, uint32_t ms = 25) {
    m_pApp->advanceWorldTime(ms);
    a->tick(m_pApp->getWorldTime());
  }
  uint32_t now() { return m_pApp->getWorldTime(); }

  ~Actors() override {
    for (TestActor* a : m_vActors) a->release();
  }
  std::vector<TestActor*> m_vActors;
};

int s_nSelectEvents = 0;
void onSelect(const EVENT*, void*) {
  ++s_nSelectEvents;
}

TEST_F(Actors, InitBuildsTheNodeTreeWithAndWithoutTheAtlas) {
  for (bool withAtlas : {true, false}) {
    SCOPED_TRACE(withAtlas ? "atlas" : "fresh machine");
    if (withAtlas) actortest::loadUIAtlases(m_Dir);
    for (bool main : {false, true}) {
      TestActor* a = actor(withAtlas ? 1 : 2, main);
      EXPECT_EQ(a->getMaxHP(), 200000000);
      EXPECT_EQ(a->getHP(), 0);
      EXPECT_EQ(a->getHitSpeed(), 720);
      EXPECT_EQ(a->getCurrAttackSpeed(), 720);
      EXPECT_EQ(a->getNameColor(), 0x185AADu);
      EXPECT_EQ(a->getAnchorPoint().x, 0);
      EXPECT_EQ(a->getAnchorPoint().y, 1);
      ASSERT_NE(a->getBodyRoot(), nullptr);
      EXPECT_EQ(a->getBodyRoot()->getParent(), a);
      EXPECT_EQ(a->getBodyRoot()->getZOrder(), 1);
      EXPECT_EQ(a->getBodyRoot()->getAnchorPoint().y, 1);
      EXPECT_EQ(a->getBodyAnima()->getParent(), a->getBodyRoot());
      EXPECT_EQ(a->getNameLabel()->getZOrder(), 2);
      // Hiding the bar at the end of init places the name above the body.
      EXPECT_EQ(a->getNameLabel()->getPosition().y,
                float(int(130 + a->getNameLabel()->getContentSize().height / 2 + 5)));
      EXPECT_EQ(a->getNameLabel()->getStrokeSize(), 0.5f);
      QZProgressHPMPBar* bar = a->getHPBar();
      EXPECT_EQ(bar->getZOrder(), 3);
      EXPECT_EQ(bar->getPosition().x, -30);
      EXPECT_EQ(bar->getPosition().y, 120);
      EXPECT_FALSE(bar->isVisible());
      if (withAtlas) {
        ASSERT_NE(a->getBodyShadow(), nullptr);
        EXPECT_EQ(a->getBodyShadow()->getZOrder(), 0);
        ASSERT_NE(a->getPlaceholder(), nullptr);
        EXPECT_EQ(a->getPlaceholder()->getParent(), a);
        EXPECT_EQ(a->getPlaceholder()->getAnchorPoint().x, 0.5f);
        // The main actor's fill is "actorbar", every other actor's "monsterbar".
        engine::SpriteFrame* fill = QZUISpriteFrameCache::getInstance()->spriteFrameByName(
            main ? "ui/common_x_new/actorbar.png" : "ui/common_x_new/monsterbar.png");
        ASSERT_NE(bar->getBar(), nullptr);
        EXPECT_TRUE(bar->getBar()->getSprite()->isFrameDisplayed(fill));
        EXPECT_EQ(a->getChildrenCount(), 5u);
      } else {
        EXPECT_EQ(a->getBodyShadow(), nullptr);
        EXPECT_EQ(a->getPlaceholder(), nullptr);
        EXPECT_EQ(bar->getBar(), nullptr);
        EXPECT_EQ(a->getChildrenCount(), 3u);
      }
    }
    actortest::dropUIAtlases();
  }
  // The node stands on its cell's pixel point; the destination follows.
  TestActor* a = actor();
  a->setCurrentXY(3, 4);
  EXPECT_EQ(a->getPosition().x, 3 * 32 + 16);
  EXPECT_EQ(a->getPosition().y, (30 - 4) * 32 - 16);
  int x = 0, y = 0;
  a->GetPosition(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(a->GetDistance(6, 8), 5);
}

TEST_F(Actors, SelectionPushesOneEventPerChange) {
  QZEventDispatcher& bus = QZSingleton<QZEventDispatcher>::get_instance();
  bus.registerEventHandler(uint32_t(QZ_SELECT_ACTOR_CHANGE), &onSelect, nullptr);
  s_nSelectEvents = 0;
  TestActor* a = actor(11);
  TestActor* gone = actor(12);
  gone->disappear();
  struct Step {
    BaseActor* select;
    BaseActor* selected;
    int events;
  } steps[] = {{a, a, 1}, {a, a, 0}, {gone, nullptr, 1}, {gone, nullptr, 0}, {nullptr, nullptr, 0},
               {a, a, 1}};
  for (const Step& s : steps) {
    s_nSelectEvents = 0;
    BaseActor::setSelectedActor(s.select);
    m_pApp->frame(25);  // the event is throttled: one per two frames at most
    m_pApp->frame(25);
    EXPECT_EQ(BaseActor::getSelectedActor(), s.selected);
    EXPECT_EQ(s_nSelectEvents, s.events);
    EXPECT_EQ(BaseActor::getLastSelectRecog(), 11u);  // kept when cleared
  }
  a->disappear();  // a selected actor that disappears clears the selection
  EXPECT_EQ(BaseActor::getSelectedActor(), nullptr);
  bus.unregisterEventHandler(uint32_t(QZ_SELECT_ACTOR_CHANGE), &onSelect, nullptr);
}

TEST_F(Actors, DirectionsAndStateBits) {
  TestActor* a = actor();
  struct Case {
    int set, want;
  } dirs[] = {{9, 1}, {-1, 7}, {16, 0}, {-9, 7}, {3, 3}};
  for (const Case& c : dirs) {
    a->setDirection(c.set);
    EXPECT_EQ(a->getDirection(), c.want) << c.set;
    EXPECT_EQ(a->last().second, c.want);  // the action set again in it
  }
  size_t played = a->actions.size();
  a->setDirection(11);  // the same direction: nothing
  EXPECT_EQ(a->actions.size(), played);
  EXPECT_FALSE(a->AddState(29));
  EXPECT_FALSE(a->RemoveState(-1));
  EXPECT_TRUE(a->AddState(3));
  EXPECT_FALSE(a->AddState(3));
  EXPECT_TRUE(a->HasState(3));
  EXPECT_EQ(a->getState(), 8u);
  EXPECT_TRUE(a->RemoveState(3));
  EXPECT_FALSE(a->HasState(28));
}

TEST_F(Actors, QueuesRunOnTheirTicks) {
  TestActor* a = actor();
  // Two actor-queue messages: one per tick, whatever the actor does.
  a->postActorMessage(656, 0x11223344, 0, 0);
  a->postActorMessage(656, 0x00ABCDEF, 0, 0);
  tick(a);
  EXPECT_EQ(a->getNameColor(), 0x223344u);
  tick(a);
  EXPECT_EQ(a->getNameColor(), 0xABCDEFu);

  // A walk behind a normal hit waits for the hit's time.
  a->actions.clear();
  a->postActionMessage(20016, 2, 0, 4);
  a->postActionMessage(20002, 12, 10, 2);
  tick(a);
  ASSERT_EQ(a->actions.size(), 1u);
  EXPECT_EQ(a->last(), std::make_pair(int(ACT_HIT1) + 2, 4));
  uint32_t hitEnds = a->getNextActionTime();
  while (now() + 25 < hitEnds) {
    tick(a);
    EXPECT_EQ(a->actions.size(), 1u) << now();
  }
  tick(a, hitEnds - now());
  EXPECT_EQ(a->last(), std::make_pair(int(ACT_WALK), 2));
  EXPECT_EQ(a->getMoveTargetX(), 12);
  EXPECT_EQ(a->getDestX(), 12);
  EXPECT_EQ(a->getCurrentX(), 11);  // the walk starts one cell back
  EXPECT_EQ(a->getActionQueueSize(), 0u);

  // Behind a ready stance a walk is taken on the next tick.
  tick(a, 1000);
  a->setAction(ACT_READY, 2);
  a->postActionMessage(20002, 14, 10, 2);
  tick(a);
  EXPECT_EQ(a->last(), std::make_pair(int(ACT_WALK), 2));

  // Attack steps of a skill play one after another; then the idle stance.
  tick(a, 1000);
  engine::Array* steps = engine::Array::create();
  steps->retain();  // the message's reference
  steps->addObject(new SkillAction(1, 0));
  steps->addObject(new SkillAction(3, 0));
  for (engine::Object* o : *steps) o->release();
  a->actions.clear();
  a->postActionMessage(20003, 0, 0, 6, steps);
  for (int i = 0; i < 40; ++i) tick(a);
  ASSERT_EQ(a->actions.size(), 3u);
  EXPECT_EQ(a->actions[0], std::make_pair(int(ACT_HIT1) + 1, 6));
  EXPECT_EQ(a->actions[1], std::make_pair(int(ACT_HIT1) + 3, 6));
  EXPECT_EQ(a->actions[2], std::make_pair(int(ACT_IDLE), 6));

  // An unknown type sets the idle stance.
  a->setAction(ACT_STRUCK, 1);
  tick(a, 1000);
  a->postActionMessage(4242, 0, 0, 0);
  tick(a);
  EXPECT_EQ(a->getAction(), int(ACT_IDLE));
}

TEST_F(Actors, RemovedMessagesReleaseTheirObjects) {
  TestActor* a = actor();
  engine::Integer* box = new engine::Integer(5);
  box->retain();                              // the test's own
  a->postActionMessage(20006, 0, 0, 0, box);  // a death queued, not yet played
  a->postActionMessage(20011, 0, 0, 0);
  a->postActionMessage(20006, 0, 0, 0);
  EXPECT_EQ(a->removeMessage(20006), 2);
  EXPECT_EQ(box->retainCount(), 1u);
  EXPECT_EQ(a->getActionQueueSize(), 1u);
  a->postActionMessage(20004, 0, 0, 0);  // relive
  for (int i = 0; i < 60; ++i) tick(a);
  for (const auto& played : a->actions) EXPECT_NE(played.first, int(ACT_DIE));
  box->release();

  // Messages still queued when the actor goes are released once.
  engine::Integer* held = new engine::Integer(1);
  held->retain();
  TestActor* b = TestActor::create(8);
  b->retain();
  b->postActionMessage(20011, 0, 0, 0, held);
  b->postActorMessage(656, 0, 0, 0, nullptr, held);
  held->retain();  // the second message's reference
  b->release();
  rendertest::drainPool();
  EXPECT_EQ(held->retainCount(), 1u);
  held->release();
}

TEST_F(Actors, EntityMessagesRunWhenDueAndArePurgedATickLater) {
  TestActor* a = actor();
  QZEntityMsg* now0 = QZEntityMsg::create(QZEntityMsg::kHpChange, a);
  now0->setInt(0, -40);
  QZEntityMsg* later = QZEntityMsg::create(QZEntityMsg::kHpChange, a);
  later->setInt(0, 15);
  later->m_dwDueTime = 100;
  EXPECT_EQ(now0->m_qwTarget, 7u);
  a->_PostEntityMsg(now0);
  a->_PostEntityMsg(later);
  EXPECT_TRUE(now0->m_bPosted);
  EXPECT_EQ(later->m_dwDueTime, now() + 100);
  tick(a, 10);
  EXPECT_EQ(a->hpChanges, std::vector<int>{-40});
  EXPECT_TRUE(now0->m_bDone);
  EXPECT_EQ(a->getEntityMsgs()->count(), 2u);
  tick(a, 10);  // the done one is purged on the next tick
  EXPECT_EQ(a->getEntityMsgs()->count(), 1u);
  tick(a, 79);
  EXPECT_EQ(a->hpChanges.size(), 1u);
  tick(a, 1);
  EXPECT_EQ(a->hpChanges, (std::vector<int>{-40, 15}));

  // A dead actor takes gains only; a message never posted does nothing; a
  // slot of another kind makes the message a no-op with a line.
  a->setDied(true);
  QZLogCapture log;
  QZEntityMsg* loss = QZEntityMsg::create(QZEntityMsg::kHpChange, a);
  loss->setInt(0, -5);
  QZEntityMsg* wrong = QZEntityMsg::create(QZEntityMsg::kHpChange, a);
  wrong->setObject(0, engine::Integer::create(9));
  a->_PostEntityMsg(loss);
  a->_PostEntityMsg(wrong);
  QZEntityMsg* loose = QZEntityMsg::create(QZEntityMsg::kHpChange, a);
  loose->setInt(0, 50);
  a->ProcessEntityMsg(loose);
  tick(a, 10);
  EXPECT_EQ(a->hpChanges.size(), 2u);
  EXPECT_EQ(log.count("ANDROID_E", "holds object, read as integer"), 1);
  tick(a, 10);
  EXPECT_EQ(a->getEntityMsgs()->count(), 0u);
}

TEST_F(Actors, CorpseFadeEndsInOneDisappearance) {
  TestActor* a = actor();
  a->setDied(true);
  a->postActionMessage(20005, 0, 0, 0);
  tick(a);
  ASSERT_NE(a->getFadeTime(), 0u);
  EXPECT_FALSE(a->getBodyRoot()->isVisible());
  // Set to 255, the first step comes on the same tick.
  std::vector<int> seen{a->getBodyAnima()->getOpacity()};
  for (int i = 0; i < 40 && !a->isDisappeared(); ++i) {
    tick(a, 50);
    if (seen.empty() || seen.back() != a->getBodyAnima()->getOpacity())
      seen.push_back(a->getBodyAnima()->getOpacity());
  }
  EXPECT_TRUE(a->isDisappeared());
  EXPECT_EQ(a->getFadeTime(), 0u);
  ASSERT_EQ(seen.size(), 10u);  // 230, 205, ..., 5, then gone
  EXPECT_EQ(seen.front(), 230);
  EXPECT_EQ(seen.back(), 5);
  // A living actor (or the main actor) disappears at once.
  TestActor* b = actor(9);
  b->postActionMessage(20005, 0, 0, 0);
  tick(b);
  EXPECT_TRUE(b->isDisappeared());
  EXPECT_EQ(b->getFadeTime(), 0u);
}

TEST_F(Actors, RegenerationFromGlobalConfig) {
  std::string dsl = m_Dir.write(
      "globalconfig.dsl",
      "table<int nHpRenewAdd, float fHpRenewRate, int nMpRenewAdd, float fMpRenewRate> g");
  std::string cbp =
      m_Dir.write("globalconfig.cbp",
                  qztest::cbpFile(qztest::cbpBody(CbpItem::box(
                      "g", {CbpItem::num("nHpRenewAdd", 5), CbpItem::num("fHpRenewRate", 0.01),
                            CbpItem::num("nMpRenewAdd", 1), CbpItem::num("fMpRenewRate", 0.1)}))));
  QZGameDataProvider::shareInstance()->addDataProvider(CORE_CBP_GLOBALCONFIG, dsl.c_str(),
                                                       cbp.c_str());
  struct Case {
    const char* name;
    bool simulated, dead;
    std::vector<int> gains;
  } cases[] = {{"simulated", true, false, {22, 22}},
               {"server driven", false, false, {}},
               {"dead", true, true, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pApp->setWorldTime(1000);
    TestActor* a = actor();  // the timer is due at 6000
    a->setAIType(c.simulated);
    a->setDied(c.dead);
    a->setMaxHp(1000);
    a->setHpRenew(0.5f);
    tick(a, 4999);
    EXPECT_TRUE(a->hpChanges.empty());
    tick(a, 1);
    tick(a, 4999);
    tick(a, 1);
    EXPECT_EQ(a->hpChanges, c.gains);
  }
}

TEST_F(Actors, MissingOrMismatchedObjectsAreIgnored) {
  TestActor* a = actor();
  auto ints = [] {
    engine::Array* arr = engine::Array::create();
    arr->addObject(engine::Integer::create(2));
    return arr;
  };
  auto strings = [] {
    engine::Array* arr = engine::Array::create();
    arr->addObject(engine::String::create("x"));
    return arr;
  };
  struct Case {
    const char* name;
    int type;
    engine::Object* object;
    bool actorQueue;
  } cases[] = {
      {"buff: none", 1, nullptr, true},
      {"buff: a number", 1, engine::Integer::create(1), true},
      {"name: none", 43, nullptr, true},
      {"name: a number", 43, engine::Integer::create(1), true},
      {"steps: a string", 20003, engine::String::create("x"), false},
      {"steps: numbers", 20003, ints(), false},
      {"sprint: none", 20009, nullptr, false},
      {"sprint: strings", 20009, strings(), false},
      {"sprint: a number", 20009, engine::Integer::create(3), false},
      {"prepare: a string", 20014, engine::String::create("x"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tick(a, 1000);
    a->actions.clear();
    unsigned before = 0;
    if (c.object) {
      before = c.object->retainCount();
      c.object->retain();  // the message's reference
    }
    QZLogCapture log;
    if (c.actorQueue)
      a->postActorMessage(c.type, 0, 0, 0, c.object);
    else
      a->postActionMessage(c.type, 0, 0, 0, c.object);
    tick(a);
    EXPECT_EQ(log.count("ANDROID_E", c.object ? "mismatched object" : "missing object"), 1);
    if (c.object) {
      EXPECT_EQ(c.object->retainCount(), before);  // released once
    }
    EXPECT_FALSE(a->isSprinting());
    for (const auto& played : a->actions) {
      EXPECT_NE(played.first, int(ACT_PREPARE));
      EXPECT_LT(played.first, int(ACT_HIT1));
    }
  }
  // The forms the table accepts: a null step list is an empty sequence, a
  // missing preparation time is 0, a leap without its number leaps.
  struct Good {
    int type;
    engine::Object* object;
    int action;
  } goods[] = {{20003, nullptr, ACT_IDLE},
               {20014, nullptr, ACT_PREPARE},
               {20014, engine::Integer::create(300), ACT_PREPARE},
               {20013, engine::String::create("x"), ACT_LEAP}};
  for (const Good& g : goods) {
    tick(a, 1000);
    if (g.object) g.object->retain();
    a->postActionMessage(g.type, 3, 3, 5, g.object);
    tick(a);
    EXPECT_EQ(a->getAction(), g.action) << g.type;
    if (g.type == 20014) {
      EXPECT_EQ(a->getPrepareEndTime(), now() + (g.object ? 300 : 0));
    }
  }
  // Sprint directions cut to 8 bits.
  tick(a, 1000);
  engine::Array* dirs = engine::Array::create();
  dirs->addObject(engine::Integer::create(2));
  dirs->addObject(engine::Integer::create(0x104));
  dirs->retain();
  a->postActionMessage(20009, 12, 12, 0, dirs);
  tick(a);
  EXPECT_TRUE(a->isSprinting());
  EXPECT_EQ(a->sprintDirs(), (std::vector<uint8_t>{4}));  // the first step is under way
  EXPECT_EQ(a->getMoveSpeed(), 100u);

  // Records reach the actor only through the typed forms.
  CharDescription desc;
  QZActorProperty prop;
  prop.id = 77;
  QZLogCapture log;
  a->doActorMsg(42, 0, 0, 0, &desc);
  a->doActorMsg(10000, 0, 0, 0, &prop);
  a->doActorMsg(10000, 0, 0, 0, &desc);  // the wrong type for the record: nothing
  a->doActorMsg(42, 0, 0, 0, static_cast<const CharDescription*>(nullptr));
  EXPECT_EQ(a->descriptions, std::vector<const CharDescription*>{&desc});
  ASSERT_EQ(a->properties.size(), 1u);
  EXPECT_EQ(a->properties[0].id, 77u);
  EXPECT_EQ(log.count("ANDROID_E", "without a description"), 1);
}

}  // namespace
