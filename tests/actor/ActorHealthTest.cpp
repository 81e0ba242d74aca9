// The base actor's health and motion on a real map and atlas: HP and MP
// changes with the property messages a real Lua "onServerMessage" gets,
// death through the entity message and its messages, revival, the queue and
// the pictures of the floating numbers (their jump run by the engine's
// actions in a running scene), the jump, the sprint and the knock-back.
#include <gtest/gtest.h>

#include <string>

#include "../render/RenderTestSupport.h"
#include "ActorFixtures.h"
#include "LiveActors.h"
#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Number.h"
#include "platform/engine/Scene.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/overlay/QZEffectLabel.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"
#include "tests/support/LogCapture.h"
#include "tests/worldsupport/WorldFixture.h"

using actortest::LiveActor;

namespace {

// The bytes of a message: category, sub-id, then little-endian fields.
struct Bytes {
  std::string s;
  // Appends the raw bytes of the value, so its type decides the width: uint8_t(0) adds one byte
  // and a bare 0 adds four. Callers therefore cast every field. The byte order is the machine's
  // own, which gives the little-endian fields on a little-endian host.
  template <typename T>
  Bytes& add(T v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
  }
};

// The main actor's message carries no id, so it has 8 bytes against 16 for another actor, and the
// id passed for the main actor is ignored. The tests use property 7 for HP and 8 for MP.
std::string propertyMessage(bool main, uint64_t id, uint8_t prop, uint32_t value) {
  Bytes b;
  b.add(uint8_t(0)).add(uint8_t(main ? 100 : 6));
  if (!main) b.add(id);
  return b.add(uint8_t(1)).add(prop).add(value).s;
}

// Global because the handler is set as a plain function and cannot carry a fixture with it;
// SetUp() empties it for each test.
std::vector<std::string> s_vKnockBacks;
// Keeps a message as "sub-id:body". The body is copied by its length, since its fields contain
// zero bytes that would end a C string.
int recordKnockBack(uint16_t wSubId, QZStreamBuffer* pBody) {
  s_vKnockBacks.push_back(std::to_string(wSubId) + ":" +
                          std::string(pBody->get_data_ptr(), size_t(pBody->get_data_size())));
  return 1;
}

// Cuts at commas and keeps empty parts: "a,b" gives two parts and "a," gives "a" and an empty one.
// An empty text gives no part at all, thanks to the second condition of the loop.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= s.size() && !s.empty()) {
    size_t to = s.find(',', from);
    if (to == std::string::npos) to = s.size();
    out.push_back(s.substr(from, to - from));
    from = to + 1;
  }
  return out;
}

// Collects the objects sent with a notification in the order they arrive. The pointers are
// borrowed and just compared.
class Observer : public engine::Object {
 public:
  void onDie(engine::Object* o) { died.push_back(o); }
  std::vector<engine::Object*> died;
};

class ActorHealth : public actortest::LiveActors {
 protected:
  // Calls the world fixture's SetUp directly and then builds the world itself, on a 20 x 20 map
  // that is open but for one wall.
  void SetUp() override {
    WorldFixture::SetUp();
    std::vector<std::string> rows(20, std::string(20, '.'));
    rows[10][9] = '#';  // a wall left of cell (10, 10)
    setUpWorld(qztest::MapSpec::fromPicture(rows));
    s_vKnockBacks.clear();
  }
  void TearDown() override {
    // The handler is static and would otherwise stay in place for the tests that follow.
    BaseActor::setWorldMessageHandler(nullptr);
    LiveActors::TearDown();
  }
};

// Absorbing a quarter turns -100 into -75, so 1000 becomes 925; without absorption it becomes 900.
// The gain of 300 at full health is capped at the maximum, changes nothing and must therefore send
// nothing.
TEST_F(ActorHealth, DamageMovesTheBarAndTellsTheScripts) {
  recordServerMessages();
  struct Case {
    bool main;
    float absorb;
    int delta;
    int hp;  // after
  } cases[] = {{false, 0.25f, -100, 925}, {true, 0, -100, 900}, {false, 0, 300, 1000}};
  uint64_t id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.main) + " " + std::to_string(c.delta));
    m_pApp->serverBytes.clear();
    LiveActor* a = actor(++id, 1, c.main);
    a->setLife(1000, 1000);
    a->setProgressBarVisible(true);
    a->setDamgeAbsorbRate(c.absorb);
    a->ChangeHP(c.delta, nullptr, false);
    EXPECT_EQ(a->getHP(), c.hp);
    EXPECT_EQ(a->getHPBar()->getValue(), float(c.hp));
    if (c.hp == 1000) {  // nothing changed: nothing sent
      EXPECT_TRUE(m_pApp->serverBytes.empty());
      continue;
    }
    ASSERT_EQ(m_pApp->serverBytes.size(), 1u);
    EXPECT_EQ(m_pApp->serverBytes[0], propertyMessage(c.main, id, 7, uint32_t(c.hp)));
  }
  // MP: a gain on the main actor is also shown as a second value.
  m_pApp->serverBytes.clear();
  // Starts with 5 of 50 MP, so the gain of 20 gives 25. The loss of 100 stops at 0, and one more
  // loss from there changes nothing.
  LiveActor* me = actor(90, 0, true);
  me->setLife(10, 10, 5, 50);
  me->ChangeMP(20);
  EXPECT_EQ(me->getMP(), 25);
  EXPECT_EQ(me->getDamageQueueSize(), 1u);
  me->ChangeMP(-100);
  EXPECT_EQ(me->getMP(), 0);
  me->ChangeMP(-1);  // no change, no message
  ASSERT_EQ(m_pApp->serverBytes.size(), 2u);
  EXPECT_EQ(m_pApp->serverBytes[0], propertyMessage(true, 0, 8, 25));
  EXPECT_EQ(m_pApp->serverBytes[1], propertyMessage(true, 0, 8, 0));
  // The order the scripts saw over the whole test: the other actor's HP (sub-id 6), the main
  // actor's HP and its two MP changes (sub-id 100). Clearing serverBytes between the cases does
  // not clear this record.
  EXPECT_EQ(scriptMessages(), "0.6,0.100,0.100,0.100");
}

// Losing the last HP does not kill at once. It queues a death message, the next tick carries it
// out and sends the messages, and the tick after that removes it from the queue.
TEST_F(ActorHealth, ReachingZeroDiesOnTheNextTick) {
  recordServerMessages();
  for (bool main : {false, true}) {
    SCOPED_TRACE(main);
    m_pApp->serverBytes.clear();
    LiveActor* a = actor(main ? 61 : 60, 1, main);
    a->setLife(50, 100);
    // Names the killer beforehand; its id 99 is the second id expected in the death message.
    a->OnKilledByEntity(actor(99));
    a->addSkillEffectByID(1, 2, 100);  // none: no package
    // 50 - 80 is below zero, and HP stops at 0.
    a->ChangeHP(-80, nullptr, false);
    EXPECT_EQ(a->getHP(), 0);
    ASSERT_EQ(a->getEntityMsgs()->count(), 1u);
    EXPECT_EQ(static_cast<QZEntityMsg*>(a->getEntityMsgs()->objectAtIndex(0))->m_nType,
              QZEntityMsg::kDeath);
    ASSERT_EQ(m_pApp->serverBytes.size(), 1u);  // the HP property only, so far
    tick(a);
    Bytes death;
    death.add(uint8_t(0)).add(uint8_t(35)).add(uint64_t(main ? 61 : 60)).add(uint64_t(99));
    death.add(int32_t(0));
    // The HP property and the death go out for both kinds of actor. An actor other than the main
    // one sends a third message, sub-id 5 with its own id.
    ASSERT_EQ(m_pApp->serverBytes.size(), main ? 2u : 3u);
    EXPECT_EQ(m_pApp->serverBytes[1], death.s);
    if (!main) {
      Bytes gone;
      gone.add(uint8_t(0)).add(uint8_t(5)).add(uint64_t(60));
      EXPECT_EQ(m_pApp->serverBytes[2], gone.s);
    }
    tick(a);
    EXPECT_EQ(a->getEntityMsgs()->count(), 0u);  // done and purged
  }
  // The first three entries belong to the ordinary actor, the last two to the main actor, whose
  // list has no 0.5.
  EXPECT_EQ(scriptMessages(), "0.6,0.35,0.5,0.100,0.35");
}

TEST_F(ActorHealth, DieAndReliveTellTheScriptsAndTheLocalPlayer) {
  recordDataEvents();
  Observer watcher;
  engine::NotificationCenter::sharedNotificationCenter()->addObserver(
      &watcher, callfuncO_selector(Observer::onDie), "ACTOR_DIE", nullptr);
  LiveActor* monster = actor(5);
  monster->setLife(30, 100);
  LiveActor* me = actor(6, 0, true);
  me->setLife(30, 100);
  monster->die();
  me->die();
  EXPECT_TRUE(monster->isDied());
  EXPECT_EQ(monster->getHP(), 0);
  EXPECT_FALSE(monster->getHPBar()->isVisible());
  EXPECT_EQ(watcher.died, (std::vector<engine::Object*>{me}));  // main or selected only
  me->changeHealth(40);  // a dead actor brought above 0 is revived first
  EXPECT_FALSE(me->isDied());
  EXPECT_TRUE(me->getHPBar()->isVisible());
  EXPECT_EQ(me->getActionQueueSize(), 1u);  // the revival's action message
  // Puts a death action in the queue behind the revival's message, making two. relive() takes it
  // out and adds a message of its own, so the count is again 2; it would be 3 if the death had
  // stayed.
  me->postActionMessage(20006, 0, 0, 0);
  me->relive();  // drops queued deaths
  EXPECT_EQ(me->getActionQueueSize(), 2u);
  // The ids, each with its actor as light user data.
  std::string ids;
  // An event reads "id:argument"; keeping what stands before the colon leaves 17 for the two
  // deaths and 18 for the two revivals. The second 18 comes from relive() on an actor that was
  // already alive.
  for (const std::string& e : split(dataEvents())) ids += e.substr(0, e.find(':')) + " ";
  EXPECT_EQ(ids, "17 17 18 18 ");
  EXPECT_NE(dataEvents().find("userdata"), std::string::npos);
  // The watcher lives on this test's stack, so the notification center must forget it before the
  // test returns.
  engine::NotificationCenter::sharedNotificationCenter()->removeAllObservers(&watcher);
}

// With a maximum of 0 the new health is stored, but neither the bar nor the number queue reacts.
// Once a maximum is set, the same call moves the bar and queues the difference, here 500 - 300.
TEST_F(ActorHealth, HealthFromOutsideBeforeAMaximum) {
  LiveActor* a = actor();
  a->setAIType(true);
  a->changeHealth(500);  // no maximum yet: stored silently
  EXPECT_EQ(a->getHP(), 500);
  EXPECT_EQ(a->getDamageQueueSize(), 0u);
  EXPECT_EQ(a->getHPBar()->getValue(), 0.0f);
  a->setLife(500, 1000);
  a->setProgressBarVisible(true);
  a->changeHealth(300);
  EXPECT_EQ(a->getHPBar()->getValue(), 300.0f);
  EXPECT_EQ(a->getDamageQueueSize(), 1u);
  // Damage on another actor shows only for client-simulated ones.
  LiveActor* b = actor(8);
  b->setLife(500, 1000);
  b->changeHealth(300);
  EXPECT_EQ(b->getDamageQueueSize(), 0u);
  b->changeHealth(400);  // healing always shows
  EXPECT_EQ(b->getDamageQueueSize(), 1u);
}

// The twelfth call finds the queue full and is dropped. The first tick shows a number at once; 20
// ms later nothing more has left, and at 31 ms the second one goes. The two shown numbers are the
// two new children.
TEST_F(ActorHealth, TheNumberQueueHoldsElevenAndDrainsEvery30Ms) {
  LiveActor* a = actor();
  for (int i = 0; i < 12; ++i) a->makeDamageEffect(i + 1, false, true, 0, false, false);
  EXPECT_EQ(a->getDamageQueueSize(), 11u);
  const unsigned children = a->getChildrenCount();
  tick(a, 10);
  EXPECT_EQ(a->getDamageQueueSize(), 10u);
  tick(a, 10);  // within 30 ms: none
  tick(a, 10);
  EXPECT_EQ(a->getDamageQueueSize(), 10u);
  tick(a, 11);
  EXPECT_EQ(a->getDamageQueueSize(), 9u);
  EXPECT_EQ(a->getChildrenCount(), children + 2);
  // Race 22, a hidden actor and switched-off effects queue nothing.
  LiveActor* b = actor(8, 22);
  b->makeDamageEffect(5, false, true, 0, false, false);
  a->setVisible(false);
  a->makeDamageEffect(5, false, true, 0, false, false);
  EXPECT_EQ(b->getDamageQueueSize(), 0u);
  EXPECT_EQ(a->getDamageQueueSize(), 9u);
}

// The node a shown number added last (z 100).
engine::Node* lastNumber(BaseActor* a) {
  // Keeps overwriting the result, so the last match in child order wins; null means that no number
  // is shown.
  engine::Node* last = nullptr;
  for (engine::Object* o : *a->getChildren()) {
    engine::Node* n = static_cast<engine::Node*>(o);
    if (n->getZOrder() == 100) last = n;
  }
  return last;
}

// Compares the sprite's texture rectangle with that of the named frame. A node that is no sprite,
// or a frame the cache does not know, counts as not shown.
bool showsFrame(engine::Node* n, const char* frame) {
  engine::Sprite* s = dynamic_cast<engine::Sprite*>(n);
  engine::SpriteFrame* f = QZUISpriteFrameCache::getInstance()->spriteFrameByName(frame);
  if (s == nullptr || f == nullptr) return false;
  const engine::Rect& r = s->getTextureRect();
  return r.origin == f->getRect().origin && r.size.width == f->getRect().size.width &&
         r.size.height == f->getRect().size.height;
}

// Server values anywhere in the int range: a change between the two ends
// is shown as the largest number, never wraps.
TEST_F(ActorHealth, ChangesAcrossTheWholeIntRangeShowTheLargestNumber) {
  LiveActor* me = actor(120, 0, true);
  me->setLife(400, 500, 0, 50);
  // Waits 31 ms, just over the 30 ms between two numbers, so that one queued number comes out per
  // call, and reads its text.
  const auto shown = [&] {
    tick(me, 31);
    QZEffectLabel* label = dynamic_cast<QZEffectLabel*>(lastNumber(me));
    return std::string(label ? label->getString() : "(none)");
  };
  // From 400 down to INT32_MIN the change is -2147484048, which no int can hold, so the text stops
  // at -2147483647. The way back up to INT32_MAX is 4294967295 and stops at +2147483647.
  me->changeHealth(INT32_MIN);
  EXPECT_EQ(me->getHP(), INT32_MIN);
  EXPECT_EQ(shown(), "-2147483647");
  me->changeHealth(INT32_MAX);
  EXPECT_EQ(shown(), "+2147483647");
  QZActorProperty p;
  // The property holds MP unsigned, so the negative value travels as its bit pattern and has to
  // come back as an int.
  p.curMp = uint32_t(INT32_MIN);
  me->changePropertys(p);
  p.curMp = uint32_t(INT32_MAX);
  me->changePropertys(p);
  EXPECT_EQ(me->getMP(), INT32_MAX);
  EXPECT_EQ(shown(), "+2147483647");
  // A negative value is a healing and is shown with its sign turned. INT32_MIN has no positive
  // counterpart in an int, so the largest one stands in.
  me->makeDamageEffect(INT32_MIN, false, true, 0, false, false);  // a healing
  EXPECT_EQ(shown(), "+2147483647");
}

TEST_F(ActorHealth, NumberPicturesByCase) {
  // value is damage when positive and healing when negative, so 12 reads "-12" and -40 reads
  // "+40". value2 is shown with its own sign, and experience without one. No value and no flag at
  // all makes a miss, the one case that has a picture and no text.
  struct Case {
    const char* what;
    int race;
    bool main, enemy;
    int value, value2;
    bool exp, crit;
    const char* picture;  // null: a label alone
    const char* text;
  } cases[] = {
      {"experience", 1, false, false, 250, 0, true, false, "ui/common_x_new/exp.png", "250"},
      {"second value", 1, false, false, 0, 30, false, false, nullptr, "+30"},
      {"second value down", 1, false, false, 0, -30, false, false, nullptr, "-30"},
      {"miss", 1, false, false, 0, 0, false, false, "ui/common_x_new/battlemiss.png", nullptr},
      {"critical", 1, false, false, 77, 0, false, true, "ui/common_x_new/battlecrit.png", "-77"},
      {"damage", 1, false, false, 12, 0, false, false, nullptr, "-12"},
      {"damage on me", 0, true, false, 12, 0, false, false, nullptr, "-12"},
      {"healing", 0, false, false, -40, 0, false, false, nullptr, "+40"},
  };
  uint64_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LiveActor* a = actor(++id, c.race, c.main);
    a->setEnemy(c.enemy);
    a->makeDamageEffect(c.value, false, true, c.value2, c.exp, c.crit);
    tick(a);
    engine::Node* n = lastNumber(a);
    ASSERT_NE(n, nullptr);
    if (c.picture) {
      EXPECT_TRUE(showsFrame(n, c.picture));
      // A number with a picture is a sprite with its label as the first child; a number without
      // one is the label itself.
      QZEffectLabel* label = n->getChildrenCount()
                                 ? dynamic_cast<QZEffectLabel*>(n->getChildren()->objectAtIndex(0))
                                 : nullptr;
      EXPECT_EQ(label != nullptr, c.text != nullptr);
      if (label) {
        EXPECT_STREQ(label->getString(), c.text);
        EXPECT_EQ(n->getAnchorPoint(), engine::Point(0, 0));
        EXPECT_EQ(label->getPosition().x, n->getContentSize().width);  // to its right
      }
    } else {
      QZEffectLabel* label = dynamic_cast<QZEffectLabel*>(n);
      ASSERT_NE(label, nullptr);
      EXPECT_STREQ(label->getString(), c.text);
    }
  }
  // Without the atlas the number is dropped and nothing is added.
  actortest::dropUIAtlases();
  QZLogCapture quiet;
  for (const Case& c : cases) {
    LiveActor* a = actor(++id, c.race, c.main);
    const unsigned children = a->getChildrenCount();
    a->makeDamageEffect(c.value, false, true, c.value2, c.exp, c.crit);
    tick(a);
    EXPECT_EQ(a->getChildrenCount(), children) << c.what;
  }
}

// Steps real engine frames through the number's life: 450 ms of jump, 500 ms of waiting, then it
// removes itself from the actor.
TEST_F(ActorHealth, ANumberJumpsWaitsAndLeaves) {
  engine::Scene* scene = engine::Scene::create();
  scene->retain();
  engine::Director::sharedDirector()->runWithScene(scene);
  engineFrame(0);
  LiveActor* a = actor(5, 0);
  scene->addChild(a);
  a->makeDamageEffect(0, false, true, 0, false, false);
  tick(a);
  engine::Node* n = lastNumber(a);
  ASSERT_NE(n, nullptr);
  // Holds the number past its own removal, so that its parent can still be read at the end.
  n->retain();
  const engine::Point start = n->getPosition();
  // The jump (0.45 s; the first frame only starts the action).
  for (int i = 0; i < 10; ++i) engineFrame(50);
  EXPECT_FLOAT_EQ(std::abs(n->getPosition().x - start.x), 70);  // a player's displacement
  EXPECT_FLOAT_EQ(n->getPosition().y - start.y, 40);
  EXPECT_EQ(n->getParent(), a);
  // Nine frames are 450 ms of the wait, so the number must still be there; the tenth completes the
  // 500 ms and takes it away.
  for (int i = 0; i < 9; ++i) engineFrame(50);  // the delay of 0.5 s, then the call back
  EXPECT_EQ(n->getParent(), a);
  engineFrame(50);
  EXPECT_EQ(n->getParent(), nullptr);
  n->release();
  scene->removeChild(a);
  engine::Director::sharedDirector()->replaceScene(engine::Scene::create());
  engineFrame(0);
  scene->release();
}

// The interval is in whole milliseconds: the curve of 500 ms over 8 points gives 62. The last case
// has interval 0, and its jump must end on the first tick.
TEST_F(ActorHealth, JumpsByTheirSteps) {
  struct Case {
    const char* what;
    int toX;
    bool parabola;
    int maxSteps, value;
    int steps, points;
    uint32_t interval;
  } cases[] = {{"three cells, parabola, at most 4", 13, true, 4, 0, 4, 18, 22},
               {"the same cell, curve of 500 ms", 10, false, 10, 0, 1, 8, 62},
               {"a curve too short for its points", 12, false, 10, 5, 6, 12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LiveActor* a = actor();
    a->jumpTo(c.toX, 10, c.parabola, c.maxSteps, c.value);
    EXPECT_EQ(a->getJumpSteps(), c.steps);
    EXPECT_EQ(a->getJumpPointCount(), size_t(c.points));
    EXPECT_EQ(a->getJumpInterval(), c.interval);
    EXPECT_FALSE(a->getBodyShadow()->isVisible());
    EXPECT_EQ(a->getDestX(), c.toX);
    int ticks = 0;
    // The limit of 100 ticks makes a jump that does not end fail the test instead of hanging it.
    // Until the landing the actor's cell stays the starting one, although its destination is set
    // from the beginning.
    while (a->isJumping() && ticks < 100) {
      tick(a, 10);
      ++ticks;
      if (a->isJumping()) {
        EXPECT_EQ(a->getCurrentX(), 10);
      }
    }
    // The longest time allowed in ticks of 10 ms, with two to spare: 18 points x 22 ms is 396 ms,
    // so at most 41 ticks.
    EXPECT_LE(ticks, c.interval == 0 ? 1 : int(c.points * c.interval / 10 + 2));
    EXPECT_EQ(a->getCurrentX(), c.toX);
    EXPECT_TRUE(a->getBodyShadow()->isVisible());
    EXPECT_EQ(a->getPosition(), GameMap::shareInstance()->cellToPixel(c.toX, 10));
  }
}

// Direction 2 raises x and direction 4 raises y, so the way goes from (10, 10) over (11, 10) to
// (11, 11). Each stretch of 400 ms is time enough for one step, and the next direction is taken
// without another message.
TEST_F(ActorHealth, SprintStepsThroughItsDirections) {
  LiveActor* a = actor();
  a->setMoveSpeed(600);
  engine::Array* dirs = engine::Array::create();
  dirs->addObject(engine::Integer::create(2));
  dirs->addObject(engine::Integer::create(4));
  dirs->retain();
  a->postActionMessage(20009, 10, 10, 0, dirs);
  tick(a);
  EXPECT_EQ(a->actions.back().first, int(ACT_SPRINT));
  EXPECT_EQ(a->getDestX(), 11);
  stepWorld(400, 25, [&](uint32_t now) { a->tick(now); });
  EXPECT_EQ(a->getDestY(), 11);
  stepWorld(400, 25, [&](uint32_t now) { a->tick(now); });
  EXPECT_FALSE(a->moving());
  EXPECT_EQ(a->getMoveSpeed(), 600u);  // restored at the end
  EXPECT_EQ(a->getCurrentX(), 11);
  EXPECT_EQ(a->getCurrentY(), 11);
}

// The second knock-back starts from (10, 10) again, which shows that BeatBack() sends the target
// without moving the actor's own cell.
TEST_F(ActorHealth, KnockBackStopsAtWalls) {
  BaseActor::setWorldMessageHandler(&recordKnockBack);
  LiveActor* a = actor(0x0102030405060708ull);
  EXPECT_FALSE(a->BeatBack(6, 3, true));  // the wall directly behind
  EXPECT_FALSE(a->BeatBack(-1, 3, true));
  EXPECT_FALSE(a->BeatBack(9, 3, true));  // no such direction: no step
  EXPECT_TRUE(s_vKnockBacks.empty());
  // Direction 2 for 3 cells ends at (13, 10). This call, with the last argument false, is reported
  // under sub-id 50, and the next one, with true, under 30.
  EXPECT_TRUE(a->BeatBack(2, -3, false));  // a negative count counts as positive
  EXPECT_TRUE(a->BeatBack(0, 2, true));
  // The body is the id, the cell left, the cell reached and the direction in one byte. Two steps
  // in direction 0 lower y from 10 to 8.
  Bytes right, up;
  right.add(uint64_t(0x0102030405060708ull)).add(uint16_t(10)).add(uint16_t(10));
  right.add(uint16_t(13)).add(uint16_t(10)).add(uint8_t(2));
  up.add(uint64_t(0x0102030405060708ull)).add(uint16_t(10)).add(uint16_t(10));
  up.add(uint16_t(10)).add(uint16_t(8)).add(uint8_t(0));
  EXPECT_EQ(s_vKnockBacks, (std::vector<std::string>{"50:" + right.s, "30:" + up.s}));
}

}  // namespace
