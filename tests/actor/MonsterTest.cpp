// Monsters, queens, NPCs and transfer points over real packages, a real
// "actionconfig" and the UI atlases, on the stepped world clock: facing
// rows and mirroring, hit reactions and the red flash, the queen's ready
// stance, bar image and labels, the NPC's icons, visibility window and bob,
// and the transfer point's body and bobbing effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "ActorFixtures.h"
#include "CharacterFixtures.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/Sprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/ActorMakers.h"
#include "qzgame/actor/CQueen.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/StdMonster.h"
#include "qzgame/actor/StdNPC.h"
#include "qzgame/actor/StdTransfer.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "tests/worldsupport/WorldFixture.h"

using actortest::Cmd;

namespace {

// Tests actors by setting an action or ticking the world clock and then reading back the
// animation, position, colour or visibility that results. SetUp gives each test a 100 by 60 map,
// the UI and character atlases, an action configuration and small packages filled with one colour.
// The tests build actors with make or the classes' own factories and step time by hand, so exact
// times can be compared. The main player, the action tables and the registered packages are shared
// beyond one test, which is why TearDown resets them.
class Monsters : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    rendertest::useView(64, 64);
    actortest::loadUIAtlases(m_Dir);
    actortest::loadCharacterAtlases(m_Dir);
    loadMap(qztest::MapSpec::open(100, 60));
    // A row entry gives the action name, first frame, frame count and duration in ms. The second
    // list serves the queens and the third the other monsters: hit1 starts at 10 in one and at 30
    // in the other, so a start frame also shows which list was used. The pair {31, 200} gives
    // frame 31 its own time of 200 ms.
    actortest::registerActionConfig(
        m_Dir, {actortest::rowItem({{"idle", 0, 2, 800}})},
        {actortest::rowItem({{"idle", 0, 2, 800},
                             {"move", 2, 4, 600},
                             {"hit1", 10, 3, 600},
                             {"readyAttack", 16, 1, 300},
                             {"die", 20, 4, 800}}),
         actortest::rowItem({{"idle", 0, 2, 800}, {"move", 2, 0, 600}})},
        {actortest::rowItem({{"idle", 0, 2, 800},
                             {"move", 2, 4, 600},
                             {"hit1", 30, 3, 600, false, {{31, 200}}},
                             {"struck", 18, 2, 200},
                             {"die", 20, 4, 800}})});
    // The arguments after the package name are the movie's id, its frame count and its colour. 40
    // frames cover the highest rows used here, such as hit1 in its second row, frames 33 to 35.
    actortest::writeSolidPackage(m_Dir, "monster", 8, 40, {200, 0, 0});
    actortest::writeSolidPackage(m_Dir, "monster", 7, 4, {0, 200, 0});
    actortest::writeSolidPackage(m_Dir, "queen", 1, 40, {0, 0, 200});
    actortest::writeSolidPackage(m_Dir, "npc", 3, 4, {0, 200, 200});
    actortest::writeSolidPackage(m_Dir, "clientdata/effect", 5, 4, {200, 200, 0});
  }
  // The main player is cleared and the pool drained first, so the autoreleased actors are let go
  // while their packages and atlases are still registered.
  void TearDown() override {
    LocalPlayer::setMainPlayer(nullptr);
    engine::AutoreleasePool::sharedPool()->clear();
    engine::FontRenderer::setFixedMetrics(false);
    for (const char* p : {"monster", "queen", "npc", "clientdata/effect", "human/model"})
      QZSingleton<QZResourceManager>::get_instance().unregisterMDPResource(p);
    GameActions::resetForTest();
    actortest::dropUIAtlases();
    WorldFixture::TearDown();
  }
  static CharDescription description(int race, int body, const char* name = "Wolf") {
    CharDescription d;
    d.nRace = race;
    d.nBody = body;
    d.nMoveSpeed = 600;
    d.setName(name);
    return d;
  }
  // Builds an initialised actor with server id 11, placed on its cell before it gets its
  // description. The pool owns it, so the pointer holds only until the pool is cleared.
  // EXPECT_TRUE is used because gtest's ASSERT macros cannot stand in a function that returns a
  // value.
  template <typename T>
  T* make(int race, int body, const char* name = "Wolf", int x = 5, int y = 5) {
    T* a = new T(11);
    EXPECT_TRUE(a->init());
    a->autorelease();
    a->setCurrentXY(x, y);
    a->changeDescription(description(race, body, name));
    return a;
  }
  // Sets current and maximum health to the same value, so the actor starts at full health.
  void setHp(BaseActor* a, uint32_t hp) {
    QZActorProperty p;
    p.curHp = hp;
    p.maxHp = hp;
    a->changePropertys(p);
  }
  // The main player, named `name`, on the cell.
  LocalPlayer* mainPlayer(const char* name, int x = 0, int y = 0) {
    // The backslash-free name makes the player comparable with the owner part of a queen's name.
    // The player stays registered until setMainPlayer is called again, at the latest in TearDown.
    LocalPlayer* me = LocalPlayer::createLocalPlayer(1);
    me->spiliterNameStr(name);
    me->setCurrentXY(x, y);
    LocalPlayer::setMainPlayer(me);
    return me;
  }
};

TEST_F(Monsters, FacingRowsAndMirroring) {
  struct Case {
    int race, dir;
    int facing, start;
    bool mirrored;
  } cases[] = {
      {18, 6, 0, 2, false},  // race 18 always faces up
      {1, 5, 5, 6, true},    // two rows: 5 folds to 3, row 1
      {1, 7, 7, 2, true},    // 7 folds to 1, row 0
      {1, 1, 1, 2, false},  {1, 2, 2, 6, false}, {4, 3, 3, 14, false},  // drawn in five facings
      {20, 6, 6, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.race) + "/" + std::to_string(c.dir));
    StdMonster* m = make<StdMonster>(c.race, 8);
    m->setAction(ACT_WALK, c.dir);
    // The facing keeps its unfolded value even when the body is mirrored: race 1 in direction 7
    // still reports 7 while it draws row 0 flipped.
    EXPECT_EQ(m->getDirection(), c.facing);
    // The start is the walk's first frame plus row times 4. Race 4 in direction 3 gives 2 + 3 * 4
    // = 14; race 20 in direction 6 folds to row 2 and gives 2 + 2 * 4 = 10.
    EXPECT_EQ(m->getBodyAnima()->getFrameStart(), c.start);
    EXPECT_EQ(m->getBodyRoot()->getScaleX(), c.mirrored ? -1.0f : 1.0f);
    EXPECT_EQ(m->getBodyAnima()->getInterval(), 75u);  // 600 / 2 over 4 frames
    EXPECT_EQ(m->getNextActionTime(), m_pApp->getWorldTime() + 300);
  }
  // Attacks take their per-frame intervals; dead holds the last die frame.
  StdMonster* m = make<StdMonster>(1, 8);
  EXPECT_EQ(m->getNameColor(), StdMonster::kNameColor);
  m->setAction(ACT_HIT1, 2);
  // Race 1 has two rows and direction 2 uses row 1, so hit1 starts at 30 + 1 * 3 = 33.
  EXPECT_EQ(m->getBodyAnima()->getFrameStart(), 33);
  // Frame times are keyed by absolute frame number, so the entry for 31 is found although row 1
  // plays from 33.
  EXPECT_EQ(m->getBodyAnima()->getFrameTime(31), 200);
  EXPECT_EQ(m->getCurrAttackSpeed(), 600);
  // Taken before the clock moves, so the check below shows that ACT_DEAD leaves the next action
  // time alone rather than setting it anew.
  const uint32_t next = m->getNextActionTime();
  m_pApp->advanceWorldTime(40);
  m->setAction(ACT_DEAD, 2);
  // 20 + 1 * 4 + 3 = 27; start and end are equal, so the body stands still on that frame.
  EXPECT_EQ(m->getBodyAnima()->getFrameStart(), 27);  // row 1 of the die frames, the last
  EXPECT_EQ(m->getBodyAnima()->getFrameEnd(), 27);
  EXPECT_EQ(m->getBodyAnima()->getInterval(), 800u);
  EXPECT_EQ(m->getNextActionTime(), next);
  // Hiding a monster is refused.
  m->setShowModel(false);
  EXPECT_TRUE(m->isVisible());
}

TEST_F(Monsters, HitReactionsAndTheRedFlash) {
  // Reaction and flash are decided separately: the queen flashes without queueing a reaction, and
  // position 4 suppresses both for a race that otherwise has them.
  struct Case {
    const char* name;
    int race, position;
    bool reaction, flash;
  } cases[] = {
      {"monster", 1, 0, true, true},
      {"monster at position 4", 1, 4, false, false},
      {"queen", 21, 0, false, true},
      {"other race", 10, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StdMonster* m = new StdMonster(11);
    ASSERT_TRUE(m->init());
    m->autorelease();
    CharDescription d = description(c.race, 8);
    // The position sits in nWing from bit 4 upwards, so position 4 is stored as 64.
    d.nWing = c.position << 4;
    m->changeDescription(d);
    setHp(m, 100);
    m->ChangeHP(-10, nullptr, false);
    EXPECT_EQ(m->getHP(), 90);
    // ChangeHP only queues the struck action; the tick further down starts it.
    EXPECT_EQ(m->getActionQueueSize(), c.reaction ? 1u : 0u);
    EXPECT_EQ(m->getBodyColor(), c.flash ? StdMonster::kFlashColor : 0u);
    m_pApp->advanceWorldTime(100);
    // One tick does two things here: it ends the flash, whose 100 ms are just over, and takes the
    // queued reaction.
    m->tick(m_pApp->getWorldTime());
    EXPECT_EQ(m->getBodyColor(), 0u);  // restored after 100 ms
    if (c.reaction) {
      EXPECT_EQ(m->getAction(), ACT_STRUCK);
    }
    m->ChangeHP(-90, nullptr, false);  // down to 0: no flash
    EXPECT_EQ(m->getBodyColor(), 0u);
  }
}

TEST_F(Monsters, QueenReadyStanceBarAndLabels) {
  // Fixed metrics make the label heights independent of the installed fonts; TearDown switches
  // them off again.
  engine::FontRenderer::setFixedMetrics(true);
  CQueen* q = make<CQueen>(21, 1, "Queen");
  EXPECT_TRUE(q->getHPBar()->isVisible());
  q->setAction(ACT_WALK, 6);
  // Direction 6 uses row 1 here: 2 + 1 * 4 = 6.
  EXPECT_EQ(q->getBodyAnima()->getFrameStart(), 6);
  EXPECT_EQ(q->getBodyAnima()->getInterval(), 150u);  // the whole cell time over 4 frames
  // The frame interval differs from a plain monster's 75 ms, but the time until the next action is
  // the same 300 ms.
  EXPECT_EQ(q->getNextActionTime(), m_pApp->getWorldTime() + 300);
  q->setAction(ACT_HIT1, 2);
  EXPECT_EQ(q->getReadyMarker(), -1);
  // The first return to idle after an attack goes through the ready stance; only the second call
  // reaches ACT_IDLE.
  q->setToIdleAction();
  EXPECT_EQ(q->getAction(), ACT_READY);
  EXPECT_EQ(q->getBodyAnima()->getFrameStart(), 16 + 1);
  q->setToIdleAction();
  EXPECT_EQ(q->getAction(), ACT_IDLE);

  // The bar image by owner, and hiding by owner.
  engine::SpriteFrame* own =
      QZUISpriteFrameCache::getInstance()->spriteFrameByName("ui/common_x_new/actorbar.png");
  engine::SpriteFrame* other =
      QZUISpriteFrameCache::getInstance()->spriteFrameByName("ui/common_x_new/monsterbar.png");
  // The owner check compares with the main player, so he has to exist before the queen is named.
  mainPlayer("Tom");
  for (const char* master : {"Tom", "Ann"}) {
    SCOPED_TRACE(master);
    const bool mine = std::string(master) == "Tom";
    // The part after the backslash is the owner's name; with Tom as main player, "Queen\Tom" is
    // his own queen and "Queen\Ann" is somebody else's.
    q->spiliterNameStr(std::string("Queen\\") + master);
    EXPECT_TRUE(q->getHPBar()->getBar()->getSprite()->isFrameDisplayed(mine ? own : other));
    // Only the player's own queen can be hidden; for Ann's the call leaves her visible.
    q->setShowModel(false);
    EXPECT_EQ(q->isVisible(), mine);
    EXPECT_EQ(q->isHealthChangeShowEffect(), mine);
    q->setShowModel(true);
  }

  // Labels: the title line above the name, over the bar.
  q->delayForNameChanged();
  const float n = q->getNameLabel()->getContentSize().height;
  ASSERT_GT(n, 0);
  EXPECT_EQ(q->getTitleLabel()->getContentSize().height, 0);
  const float bar = q->getHPBar()->getContentSize().height;
  EXPECT_FLOAT_EQ(q->getHPBar()->getPositionY(), 133);
  // The sum is cut to a whole number, hence the cast through int.
  EXPECT_FLOAT_EQ(q->getTitleLabel()->getPositionY(), float(int(133 + n / 2 + bar + 5)));
  // The title is empty and has height 0, so the name is not raised above it.
  EXPECT_FLOAT_EQ(q->getNameLabel()->getPositionY(), q->getTitleLabel()->getPositionY());
}

TEST_F(Monsters, CommandsWithoutFramesGiveIntervalZero) {
  // Body numbers count from 1, so body 2 picks the second queen row. With no frames there is
  // nothing to divide the time by; the interval is 0, yet the step still takes its 300 ms.
  CQueen* q = make<CQueen>(21, 2, "Queen");  // row 1: a walk of no frames
  q->setAction(ACT_WALK, 2);
  EXPECT_EQ(q->getBodyAnima()->getInterval(), 0u);
  EXPECT_EQ(q->getNextActionTime(), m_pApp->getWorldTime() + 300);
  StdMonster* m = make<StdMonster>(1, 8);
  m->setAction(ACT_FALL, 2);  // no "fall" in the row: the empty command
  EXPECT_EQ(m->getBodyAnima()->getInterval(), 0u);
}

TEST_F(Monsters, QueensWithoutRowsKeepTheirAnimation) {
  // SetUp has already registered a configuration, so the action tables and the data provider are
  // dropped before the one without queen rows is registered.
  GameActions::resetForTest();
  QZGameDataProvider::destroyInstance();
  actortest::registerActionConfig(m_Dir, {}, {}, {actortest::rowItem({{"idle", 0, 2, 800}})});
  CQueen* q = make<CQueen>(21, 1, "Queen");
  // Frame 5 serves as a marker: it is still the start after the walk is set, so the action changed
  // without touching the animation.
  q->getBodyAnima()->setFrameRange(5, 1);
  q->setAction(ACT_WALK, 2);
  EXPECT_EQ(q->getAction(), ACT_WALK);
  EXPECT_EQ(q->getBodyAnima()->getFrameStart(), 5);
}

TEST_F(Monsters, NpcIconsAndTheirBob) {
  CharDescription d = description(2, 3, "Smith");
  d.nWing = 3;  // quest state 3: frame NpcMissionState2
  d.nFunc = 1;  // type 1: frame NpcType0
  StdNPC* n = StdNPC::createNPC(4);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->getDisplayOffset1(), 10);
  n->setCurrentXY(50, 30);
  n->changeDescription(d);
  EXPECT_EQ(n->getNameColor(), StdNPC::kNameColor);
  EXPECT_EQ(n->getBodyMovie(),
            QZSingleton<QZResourceManager>::get_instance().getMDPMovie("npc", 3));
  ASSERT_NE(n->getMissionIcon(), nullptr);
  ASSERT_NE(n->getTypeIcon(), nullptr);
  EXPECT_EQ(n->getMissionIcon()->getContentSize().width, 10);
  EXPECT_FLOAT_EQ(n->getTypeIcon()->getPositionY(), 120);
  // With both icons shown the quest icon stands above the type icon, at 138.
  EXPECT_FLOAT_EQ(n->getMissionIcon()->getPositionY(), 120 + 16 + 2);
  n->setAction(ACT_WALK, 3);  // NPCs play no actions
  EXPECT_EQ(n->getAction(), ACT_IDLE);

  // The tick moves both icons: the type icon swings between 122 and 120, the quest icon between 37
  // and 33 above the name label, changing over after 400 ms.
  n->tick(m_pApp->getWorldTime());
  EXPECT_FLOAT_EQ(n->getTypeIcon()->getPositionY(), 122);
  EXPECT_FLOAT_EQ(n->getMissionIcon()->getPositionY(), n->getNameLabel()->getPositionY() + 37);
  m_pApp->advanceWorldTime(400);
  n->tick(m_pApp->getWorldTime());
  EXPECT_FLOAT_EQ(n->getTypeIcon()->getPositionY(), 120);
  EXPECT_FLOAT_EQ(n->getMissionIcon()->getPositionY(), n->getNameLabel()->getPositionY() + 33);

  // The server's quest-state message, a state without frame, and 0.
  n->postActorMessage(1151, 0, 0, 0);
  n->tick(m_pApp->getWorldTime());
  EXPECT_EQ(n->getMissionState(), 0);
  EXPECT_EQ(n->getMissionIcon(), nullptr);
  // A state without a frame is still stored; only the icon is missing.
  n->setMissionState(6);
  EXPECT_EQ(n->getMissionState(), 6);
  EXPECT_EQ(n->getMissionIcon(), nullptr);
  n->setTypeStatus(0);
  EXPECT_EQ(n->getTypeIcon(), nullptr);
  n->setMissionState(3);
  ASSERT_NE(n->getMissionIcon(), nullptr);
  // With the type icon gone the quest icon takes its place at 120 instead of 138.
  EXPECT_FLOAT_EQ(n->getMissionIcon()->getPositionY(), 120);
}

TEST_F(Monsters, NpcsShowWithinTheViewWidenedAtTheMapEdge) {
  GameMap* map = GameMap::shareInstance();
  const int hw = map->getViewHalfWidth(), hh = map->getViewHalfHeight();
  ASSERT_GT(hw, 0);
  // These bounds keep the cell (50, 30) far enough from the map's edges for the middle cases to
  // use the plain half width and height.
  ASSERT_LT(2 * hw, 50);
  ASSERT_LT(hh, 30);
  struct Case {
    const char* name;
    int nx, ny, px, py;
    bool visible;
  } cases[] = {
      {"middle, inside", 50, 30, 50 + hw - 1, 30, true},
      {"middle, at the half width", 50, 30, 50 + hw, 30, false},
      {"middle, at the half height", 50, 30, 50, 30 + hh, false},
      {"left edge, twice the half width", 0, 30, 2 * hw - 1, 30, true},
      {"left edge, beyond", 0, 30, 2 * hw, 30, false},
      {"no main player", 0, 0, -1, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the player of the previous case; otherwise the last case would still have one.
    LocalPlayer::setMainPlayer(nullptr);
    if (c.px >= 0) mainPlayer("Tom", c.px, c.py);
    StdNPC* n = make<StdNPC>(2, 3, "Smith", c.nx, c.ny);
    n->tick(m_pApp->getWorldTime());
    EXPECT_EQ(n->isVisible(), c.visible);
    if (c.px < 0) continue;
    // Checked on its period only.
    LocalPlayer::getMainPlayer()->setCurrentXY(c.nx, c.ny);
    // The player now stands on the NPC's own cell, yet at 399 ms the old answer must hold; the
    // next millisecond completes the 400 ms period and shows the NPC. The cases that start hidden
    // are the ones that prove the wait.
    m_pApp->advanceWorldTime(399);
    n->tick(m_pApp->getWorldTime());
    EXPECT_EQ(n->isVisible(), c.visible);
    m_pApp->advanceWorldTime(1);
    n->tick(m_pApp->getWorldTime());
    EXPECT_TRUE(n->isVisible());
  }
}

TEST_F(Monsters, TransferBodyAndBobbingEffect) {
  StdTransfer* t = StdTransfer::createTransfer(6);
  ASSERT_NE(t, nullptr);
  QZActorProperty p;
  // The upper 16 bits carry the effect id and the lower 16 the body, here effect 5 and body 7.
  p.modelId = (5u << 16) | 7u;
  t->changePropertys(p);
  EXPECT_EQ(t->getBody(), 7);
  EXPECT_EQ(t->getBodyMovie(),
            QZSingleton<QZResourceManager>::get_instance().getMDPMovie("monster", 7));
  ASSERT_NE(t->getEffect(), nullptr);
  EXPECT_EQ(t->getEffectId(), 5u);
  EXPECT_EQ(t->getEffect()->getFrameCount(), 4);
  EXPECT_EQ(t->getEffect()->getZOrder(), 10);
  std::vector<float> ys;
  // Ticks fall at 0, 401, 802 and 1203 ms after the start; each gap is just over 400 ms, so every
  // tick flips the height.
  for (int i = 0; i < 4; ++i) {
    t->tick(m_pApp->getWorldTime());
    ys.push_back(t->getEffect()->getPositionY());
    m_pApp->advanceWorldTime(401);
  }
  EXPECT_EQ(ys, (std::vector<float>{-18, -22, -18, -22}));

  StdTransfer* plain = StdTransfer::createTransfer(8);
  // With the upper 16 bits 0 there is no effect id, so only the body is made.
  p.modelId = 7;
  plain->changePropertys(p);
  EXPECT_EQ(plain->getBody(), 7);
  EXPECT_EQ(plain->getEffect(), nullptr);
}

TEST_F(Monsters, TheWorldMakesEachClassByRace) {
  // The makers are kept in one table for all worlds, so the test saves the entries and puts them
  // back at its end.
  QZGameWorld::ActorMaker saved[QZGameWorld::kActorClassCount];
  for (int i = 0; i < QZGameWorld::kActorClassCount; ++i)
    saved[i] = QZGameWorld::getActorMaker(QZGameWorld::ActorClass(i));
  installActorMakers();
  struct Case {
    int race;
    const char* kind;
  } cases[] = {{-1, "LocalPlayer"}, {0, "Human"},   {16, "Human"},     {2, "StdNPC"},
               {9, "StdTransfer"},  {21, "CQueen"}, {1, "StdMonster"}, {18, "StdMonster"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.race);
    const int cls = QZGameWorld::actorClassOfRace(c.race);
    // The class number indexes the maker table next, so a negative one must stop the test here.
    ASSERT_GE(cls, 0);
    BaseActor* a = QZGameWorld::getActorMaker(QZGameWorld::ActorClass(cls))(77);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getServerRecog(), 77u);
    const std::string kind = c.kind;
    EXPECT_EQ(dynamic_cast<LocalPlayer*>(a) != nullptr, kind == "LocalPlayer");
    // dynamic_cast also succeeds for derived classes: a LocalPlayer counts as a Human too, and
    // below a CQueen as a StdMonster.
    EXPECT_EQ(dynamic_cast<Human*>(a) != nullptr, kind == "Human" || kind == "LocalPlayer");
    EXPECT_EQ(dynamic_cast<StdNPC*>(a) != nullptr, kind == "StdNPC");
    EXPECT_EQ(dynamic_cast<StdTransfer*>(a) != nullptr, kind == "StdTransfer");
    EXPECT_EQ(dynamic_cast<CQueen*>(a) != nullptr, kind == "CQueen");
    EXPECT_EQ(dynamic_cast<StdMonster*>(a) != nullptr, kind == "StdMonster" || kind == "CQueen");
  }
  for (int i = 0; i < QZGameWorld::kActorClassCount; ++i)
    QZGameWorld::setActorMaker(QZGameWorld::ActorClass(i), saved[i]);
}

}  // namespace
