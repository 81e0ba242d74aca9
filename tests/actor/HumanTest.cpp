// Player characters over real packages and a real "actionconfig" on the
// stepped world clock: facing rows and mirroring, walk timing, the dead
// stance, the character states, mounts and practice, per-job intervals,
// packages still loading, the layers' order in pixels, and the labels and
// team rules of the name overlays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "ActorFixtures.h"
#include "CharacterFixtures.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Dictionary.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/Sprite.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/Human.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZCoreWorld.h"
#include "tests/support/LogCapture.h"
#include "tests/worldsupport/WorldFixture.h"

using actortest::Cmd;
using actortest::Colour;

namespace {

// The human rows: start, count, time per key (die one-directional).
std::vector<Cmd> humanRow() {
  // A command's frames start at start + count * row, and the models here have two rows. Move in
  // row 1 starts at 4 + 8 = 12, and mount in row 1 covers 48 and 49, the last of the 50 frames the
  // packages are written with. The time is spread over the keys, so hit1 shows each frame for 600
  // / 3 = 200 ms. Changing a number here moves the expected frames in the tests below.
  return {{"idle", 0, 2, 800},         {"move", 4, 8, 600},       {"run", 36, 4, 400},
          {"readyAttack", 34, 2, 300}, {"hit1", 20, 3, 600},      {"hit2", 20, 3, 600},
          {"struck", 26, 2, 200},      {"die", 30, 4, 800, true}, {"jump", 44, 1, 300},
          {"mount", 46, 2, 900}};
}

// Each layer has its own plain colour, so one pixel read back from the view tells which layer was
// drawn last at that point.
constexpr Colour kBody{255, 0, 0};
constexpr Colour kWeapon{0, 255, 0};
constexpr Colour kMount{0, 0, 255};
constexpr Colour kWing{255, 255, 0};

// Fixture that writes one small package per layer and registers the human rows. Its actors belong
// to the autorelease pool, so a test may use the plain pointers from make() until that pool is
// cleared.
class Humans : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    rendertest::useView(64, 64);
    actortest::loadUIAtlases(m_Dir);
    actortest::loadCharacterAtlases(m_Dir);
    loadMap(qztest::MapSpec::open(20, 20));
    // Both rows hold the same commands, but only the second has times for single frames: 90 for
    // frame 1 and 40 for frame 3. A character of job 2 is expected to show them.
    actortest::registerActionConfig(
        m_Dir, {actortest::rowItem(humanRow()), actortest::rowItem(humanRow(), {{1, 90}, {3, 40}})},
        {}, {});
    // The entry numbers are the ones the tests put into descriptions and properties: body 5,
    // weapon 2, wing 3, mount 4. The sizes differ so that each layer keeps an area no later layer
    // covers, which the pixel test depends on.
    actortest::writeSolidPackage(m_Dir, "human/model", 5, 50, kBody, 12, 16);
    actortest::writeSolidPackage(m_Dir, "weapon", 2, 50, kWeapon, 4, 20);
    actortest::writeSolidPackage(m_Dir, "swing", 3, 50, kWing, 16, 3);
    actortest::writeSolidPackage(m_Dir, "mount/model", 4, 50, kMount, 24, 6);
    // The swim packages have 8 frames instead of 50, so a start frame worked out for a longer
    // package runs past their end and shows the clamping.
    actortest::writeSolidPackage(m_Dir, "human/swim", 101, 8, kBody);
    actortest::writeSolidPackage(m_Dir, "human/swim", 100, 8, kBody);
    for (int entry : {1, 101, 201})
      actortest::writeSolidPackage(m_Dir, "human/kiss", entry, 8, kBody);
  }
  // The main player is let go and the pool cleared first, so that the actors are released before
  // the packages and atlases they draw from are dropped. The base fixture goes last.
  void TearDown() override {
    LocalPlayer::setMainPlayer(nullptr);
    engine::AutoreleasePool::sharedPool()->clear();
    // The setting is static and would otherwise carry over from the label test into later tests.
    engine::FontRenderer::setFixedMetrics(false);
    QZResourceManager& rm = QZSingleton<QZResourceManager>::get_instance();
    for (const char* p : {"human/model", "weapon", "swing", "mount/model", "human/swim",
                          "human/kiss", "human/body"})
      rm.unregisterMDPResource(p);
    GameActions::resetForTest();
    actortest::dropUIAtlases();
    WorldFixture::TearDown();
  }
  // The speeds feed the expected times: 600 per cell gives the walk its 75 ms frames, and the hit
  // speed of 600 gives hit1 its 200 ms frames. The name colour stays 0, which selects the default
  // colour.
  static CharDescription description(int job = 1, const char* name = "Tom") {
    CharDescription d;
    d.nRace = 0;
    d.nJob = job;
    d.nGender = 1;
    d.nBody = 5;
    d.nMoveSpeed = 600;
    d.nHitSpeed = 600;
    d.nHitPause = 200;
    d.setName(name);
    return d;
  }
  // A character on cell (5, 5) showing its body.
  template <typename T = Human>
  T* make(uint64_t id = 7, int job = 1) {
    T* h = new T(id);
    // EXPECT is used because ASSERT works only in functions that return void.
    EXPECT_TRUE(h->init());
    // The pool now owns the one reference from new, so callers neither release the actor nor keep
    // it past a clearing of the pool.
    h->autorelease();
    h->setCurrentXY(5, 5);
    h->changeDescription(description(job));
    return h;
  }
  // The other fields keep the unset marks of the constructor, so applying this changes the state
  // and leaves an earlier mount or weapon in place.
  static QZActorProperty stateProperty(uint32_t state) {
    QZActorProperty p;
    p.state = state;
    return p;
  }
};

// Builds a state mask from bit numbers: {2, 3} gives 4 + 8 = 12, and an empty list gives 0.
uint32_t bits(std::initializer_list<int> list) {
  uint32_t v = 0;
  for (int b : list) v |= 1u << b;
  return v;
}

TEST_F(Humans, FacingRowsMirrorAndOneDirectionCommands) {
  Human* h = make();
  MDPAnimation* body = h->getBodyAnima();
  ASSERT_EQ(body->getFrameCount(), 50);
  // Two rows serve eight directions. Directions 5, 6 and 7 take the rows of 3, 2 and 1 and are
  // flipped, so direction 6 starts hit1 at 20 + 3 * 1 = 23 with a scale of -1.
  const int rowOf[8] = {0, 0, 1, 1, 1, 1, 1, 0};
  for (int d = 0; d < 8; ++d) {
    h->setAction(ACT_HIT1, d);
    EXPECT_EQ(body->getFrameStart(), 20 + 3 * rowOf[d]) << d;
    EXPECT_EQ(body->getFrameIndex(), body->getFrameStart()) << d;
    EXPECT_EQ(body->getInterval(), 200u) << d;
    EXPECT_EQ(h->getBodyRoot()->getScaleX(), d >= 5 ? -1.0f : 1.0f) << d;
    EXPECT_EQ(h->getDirection(), d);
    EXPECT_EQ(h->getCurrAttackSpeed(), 600);
    h->setAction(ACT_DIE, d);  // one direction: the same frames every way
    EXPECT_EQ(body->getFrameStart(), 30) << d;
  }
  // The dead stance holds the last frame of dying and sets no next time.
  const uint32_t next = h->getNextActionTime();
  // The clock moves on so that a next action time written by the dead stance would differ from the
  // saved one.
  m_pApp->advanceWorldTime(50);
  h->setAction(ACT_DEAD, 6);
  // Dying covers frames 30 to 33, so start and end both rest on 30 + 4 - 1 = 33, whatever the
  // direction. The interval is the whole 800 of the die command.
  EXPECT_EQ(body->getFrameStart(), 33);
  EXPECT_EQ(body->getFrameEnd(), 33);
  EXPECT_EQ(body->getInterval(), 800u);
  EXPECT_EQ(h->getNextActionTime(), next);
}

TEST_F(Humans, AWalkKeepsItsCycleAcrossSteps) {
  Human* h = make();
  MDPAnimation* body = h->getBodyAnima();
  h->setAction(ACT_WALK, 2);
  const uint32_t t0 = m_pApp->getWorldTime();
  EXPECT_EQ(body->getFrameStart(), 12);
  EXPECT_EQ(body->getFrameIndex(), 12);
  EXPECT_EQ(body->getInterval(), 75u);  // 600 ms per cell over 8 frames
  // One walk action lasts 300 ms while the full cycle takes 8 * 75 = 600 ms. A cycle restarted at
  // each step would therefore never reach its second half.
  EXPECT_EQ(h->getNextActionTime(), t0 + 300);
  m_pApp->advanceWorldTime(160);
  h->updateAnimation(m_pApp->getWorldTime());
  // 160 ms hold two full intervals of 75 ms, so the frame is 12 + 2 = 14.
  EXPECT_EQ(body->getFrameIndex(), 14);
  h->setAction(ACT_WALK, 2);  // the next step goes on where the cycle is
  EXPECT_EQ(body->getFrameIndex(), 14);
  // The next time counts from the moment of the new step, not from the end of the previous one.
  EXPECT_EQ(h->getNextActionTime(), t0 + 160 + 300);
  h->setAction(ACT_WALK, 0);  // another row restarts it
  // Direction 0 uses row 0, where move starts at 4.
  EXPECT_EQ(body->getFrameIndex(), 4);
}

TEST_F(Humans, StateBitsDecodeIntoStatesAndStateActions) {
  struct Case {
    const char* name;
    uint32_t state;
    bool swimming, swimmingKiss, landKiss, practice, riding;
    int idleAs, walkAs, hitAs;
  } cases[] = {
      {"none", 0, false, false, false, false, false, ACT_IDLE, ACT_WALK, ACT_HIT1},
      {"practice", bits({3}), false, false, false, true, false, ACT_IDLE, ACT_WALK, ACT_HIT1},
      {"riding", bits({2}), false, false, false, false, true, ACT_HORSE_IDLE, ACT_HORSE_RUN,
       ACT_HIT1},
      {"swimming", bits({17}), true, false, false, true, false, ACT_SWIM_IDLE, ACT_SWIM_MOVE,
       ACT_SWIM_IDLE},
      {"swimming blocks riding", bits({2, 17}), true, false, false, true, false, ACT_SWIM_IDLE,
       ACT_SWIM_MOVE, ACT_SWIM_IDLE},
      {"swimming kiss", bits({17, 18}), false, true, false, true, false, ACT_SWIMMING_KISS,
       ACT_SWIMMING_KISS, ACT_SWIMMING_KISS},
      {"land kiss", bits({20}), false, false, true, true, false, ACT_LAND_KISS, ACT_LAND_KISS,
       ACT_LAND_KISS},
      {"land kiss in the water", bits({17, 20}), false, true, false, true, false, ACT_SWIMMING_KISS,
       ACT_SWIMMING_KISS, ACT_SWIMMING_KISS},
      {"carrier", bits({22}), false, false, false, false, false, ACT_CARRIER_IDLE, ACT_CARRIER_MOVE,
       ACT_CARRIER_IDLE},
      {"DongFang", bits({24}), false, false, false, true, false, ACT_DONG_FANG, ACT_DONG_FANG,
       ACT_DONG_FANG},
  };
  // The combined cases fix the precedence: bit 17 wins over the riding bit 2, and bit 20 together
  // with bit 17 becomes the swimming kiss, not the land kiss.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new actor for each case keeps the states of the previous one out of the result.
    Human* h = make();
    QZActorProperty mount;
    mount.mountAppearance = 4;
    mount.mountType = 1;
    // The mount is given in every case, before the state, so that only the state decides whether
    // it is ridden.
    h->changePropertys(mount);
    h->changePropertys(stateProperty(c.state));
    EXPECT_EQ(h->getSwimming(), c.swimming);
    EXPECT_EQ(h->getSwimmingKiss(), c.swimmingKiss);
    EXPECT_EQ(h->getLandKiss(), c.landKiss);
    // Practice is not just bit 3: swimming, both kisses and bit 24 report it as well, while the
    // carrier state does not.
    EXPECT_EQ(h->getPractice(), c.practice);
    EXPECT_EQ(h->getOnHorse(), c.riding);
    EXPECT_EQ(h->getBodyShadow()->isVisible(),
              !c.riding && !c.swimming && !c.swimmingKiss && !c.landKiss && c.state != bits({24}));
    int a = ACT_IDLE, w = ACT_WALK, k = ACT_HIT1;
    // tranStateAction rewrites its argument in place, so each action needs its own variable.
    // Riding changes idle and walk but leaves ACT_HIT1 as it was.
    h->tranStateAction(a);
    h->tranStateAction(w);
    h->tranStateAction(k);
    EXPECT_EQ(a, c.idleAs);
    EXPECT_EQ(w, c.walkAs);
    EXPECT_EQ(k, c.hitAs);
  }
  // Swimming walks play the fixed 8-frame command from "human/swim".
  Human* h = make();
  h->changePropertys(stateProperty(bits({17})));
  h->setAction(ACT_WALK, 2);
  // The stored action stays the one asked for. The translation to the swimming command affects
  // only what is played.
  EXPECT_EQ(h->getAction(), ACT_WALK);
  EXPECT_EQ(h->getBodyAnima()->getFrameStart(), 7);  // 8 frames, row 1, clamped to the last
  EXPECT_EQ(h->getBodyMovie(),
            QZSingleton<QZResourceManager>::get_instance().getMDPMovie("human/swim", 101));
}

TEST_F(Humans, AnAttackDismountsAHitReactionDoesNot) {
  Human* h = make();
  QZActorProperty p;
  p.mountAppearance = 4;
  p.mountType = 1;
  p.state = bits({2});
  h->changePropertys(p);
  ASSERT_TRUE(h->getOnHorse());
  EXPECT_TRUE(h->isHorseRide());
  EXPECT_FALSE(h->isHorseStand());
  EXPECT_EQ(h->getHorseAnima()->getFrameCount(), 50);
  h->setAction(ACT_IDLE, 2);
  // Idle on a mount plays the mount command, which starts at 46 + 2 * 1 = 48 in row 1, instead of
  // the idle frames.
  EXPECT_EQ(h->getBodyAnima()->getFrameStart(), 48);  // the mount command, row 1
  h->setAction(ACT_STRUCK, 2);
  EXPECT_TRUE(h->getOnHorse());
  h->setAction(ACT_HIT1, 2);
  EXPECT_FALSE(h->getOnHorse());
  // Dismounting empties the mount's layer, and the body shadow hidden while riding comes back.
  EXPECT_EQ(h->getHorseAnima()->getFrameCount(), 0);
  EXPECT_TRUE(h->getBodyShadow()->isVisible());
}

TEST_F(Humans, PracticeHidesWeaponWingAndMount) {
  for (bool practice : {false, true}) {
    SCOPED_TRACE(practice);
    Human* h = make();
    QZActorProperty p;
    p.weapon = 2;
    p.swing = 3;
    p.mountAppearance = 4;
    p.mountType = 2;
    // The riding bit is set in both rounds, so the practice bit alone makes the difference.
    p.state = practice ? bits({2, 3}) : bits({2});
    h->changePropertys(p);
    const int frames = practice ? 0 : 50;
    EXPECT_EQ(h->getWeaponAnima()->getFrameCount(), frames);
    EXPECT_EQ(h->getWingAnima()->getFrameCount(), frames);
    EXPECT_EQ(h->getHorseAnima()->getFrameCount(), frames);
    // Without practice this demands a standing mount. With practice it demands only that
    // isHorseStand and getOnHorse agree.
    EXPECT_EQ(h->isHorseStand(), !practice || h->getOnHorse());
  }
}

TEST_F(Humans, DescriptionColoursAndJobIntervals) {
  Human* h = make(7, 2);
  EXPECT_EQ(h->getNameColor(), Human::kDefaultNameColor);
  QZActorProperty p;
  p.weapon = 2;
  p.swing = 3;
  h->changePropertys(p);
  CharDescription d = description(2);
  d.nNameColor = 0x123456;
  d.nWeapon = 2;
  h->changeDescription(d);
  EXPECT_EQ(h->getNameColor(), 0x123456u);
  // Row 2's pairs on every layer (the element that is not a pair skipped).
  for (MDPAnimation* layer : {h->getBodyAnima(), h->getWeaponAnima(), h->getWingAnima()}) {
    EXPECT_EQ(layer->getFrameTime(1), 90);
    EXPECT_EQ(layer->getFrameTime(3), 40);
  }
  d.nNameColor = 0;
  {
    QZLogCapture log;
    // Only two human rows are registered, so job 5 has none. That costs exactly one error line,
    // and the rest of the description is still applied, as the colour check after the block shows.
    d.nJob = 5;
    h->changeDescription(d);
    EXPECT_EQ(log.count("ANDROID_E", " ... !!!! job err: 5"), 1);
  }
  EXPECT_EQ(h->getNameColor(), Human::kDefaultNameColor);
  d.nNameColor = 0xFFFFFFFFu;  // as the world fills the main player's record
  h->changeDescription(d);
  // Only the low 24 bits of the colour are kept, so the all-ones value becomes white and not the
  // default colour.
  EXPECT_EQ(h->getNameColor(), 0xFFFFFFu);
}

TEST_F(Humans, PackagesStillLoadingFillTheirLayerOnTheLoadEvent) {
  actortest::writeLoadingPackage(m_Dir, "weapon", 9, 50, kWeapon);
  Human* h = make();
  QZActorProperty p;
  p.weapon = 9;
  h->changePropertys(p);
  // The cache hands out the package object before its data is complete, so a pointer that is not
  // null does not yet mean there are frames to show.
  MDPFrameCache* pkg = QZSingleton<QZResourceManager>::get_instance().getMDPMovie("weapon", 9);
  ASSERT_NE(pkg, nullptr);
  EXPECT_FALSE(pkg->getLoadComplete());
  EXPECT_EQ(h->getWeaponAnima()->getFrameCount(), 0);
  // The action is set while the weapon layer is still empty, so the layer has missed this frame
  // range when its package arrives.
  h->setAction(ACT_HIT1, 2);
  ASSERT_TRUE(actortest::framesUntil([&] { return h->getWeaponAnima()->getFrameCount() > 0; }));
  EXPECT_EQ(h->getWeaponAnima()->getFrameCount(), 50);
  // The next tick sets the action again: the weapon follows the body.
  m_pApp->advanceWorldTime(10);
  h->tick(m_pApp->getWorldTime());
  // The weapon is compared with the body and not with a fixed frame, so the check holds whatever
  // action the tick leaves playing.
  EXPECT_EQ(h->getWeaponAnima()->getFrameStart(), h->getBodyAnima()->getFrameStart());
  EXPECT_EQ(h->getWeaponAnima()->getInterval(), h->getBodyAnima()->getInterval());
}

TEST_F(Humans, NoHumanRowsLeaveTheAnimationAsItIs) {
  // The configuration registered by SetUp has to go first, or its human rows would still be found.
  GameActions::resetForTest();
  QZGameDataProvider::destroyInstance();
  actortest::registerActionConfig(m_Dir, {}, {}, {actortest::rowItem({{"idle", 0, 2, 800}})});
  Human* h = make();
  // The range starts at 3 as a mark: hit1 in direction 6 would move it to 23 if any row were
  // applied.
  h->getBodyAnima()->setFrameRange(3, 2);
  h->setAction(ACT_HIT1, 6);
  EXPECT_EQ(h->getAction(), ACT_HIT1);
  EXPECT_EQ(h->getBodyAnima()->getFrameStart(), 3);
}

TEST_F(Humans, TheModelIsDrawnMountBodyWeaponWingAndMirroredToTheLeft) {
  // Directions 2 and 6 share a row and differ only by the flip, so the same points can be checked
  // for both.
  for (int dir : {2, 6}) {
    SCOPED_TRACE(dir);
    Human* h = make();
    QZActorProperty p;
    p.weapon = 2;  // before mounting: a ridden mount keeps the weapon shown
    p.swing = 3;
    h->changePropertys(p);
    // Resetting the record makes weapon and wing unset again, so the second change adds the mount
    // without touching them.
    p = QZActorProperty();
    p.mountAppearance = 4;
    p.mountType = 1;
    p.state = bits({2});
    h->changePropertys(p);
    h->setAction(ACT_STRUCK, dir);  // keeps the mount
    ASSERT_TRUE(h->getOnHorse());
    h->updateAnimation(m_pApp->getWorldTime());  // the wing plays on its own
    h->setPosition(engine::Point(32, 40));
    rendertest::drawNode(h);
    // x measured from the model's origin, away from it when mirrored.
    auto at = [&](int dx, int y) { return rendertest::pixelAt(dir == 6 ? 31 - dx : 32 + dx, y); };
    auto rgb = [](Colour c) { return rendertest::RGBA{c.r, c.g, c.b, 255}; };
    // At 20 the point lies beyond the 12 of the body and the 16 of the wing, and only the 24 wide
    // mount reaches it.
    EXPECT_TRUE(rendertest::near(at(20, 36), rgb(kMount)));  // the mount alone
    EXPECT_TRUE(rendertest::near(at(8, 36), rgb(kBody)));    // the body over the mount
    EXPECT_TRUE(rendertest::near(at(2, 30), rgb(kWeapon)));  // the weapon over the body
    EXPECT_TRUE(rendertest::near(at(14, 38), rgb(kWing)));   // the wing over the mount
    EXPECT_TRUE(rendertest::near(at(2, 38), rgb(kWing)));    // and over the weapon
    // Nothing may appear behind the origin, which shows that the model is flipped around it and
    // does not stretch to both sides.
    EXPECT_TRUE(rendertest::near(at(-4, 36), rendertest::RGBA{0, 0, 0, 0}));
  }
}

// ---- labels and teams ----

TEST_F(Humans, TheNameTextSplitsIntoNameGuildAndExtras) {
  Human* h = make();
  // The fields are split at each backslash: the first is the name, the third the guild, and the
  // next three the extras. The empty fifth field keeps its place as extra 1, and a seventh field
  // is ignored.
  h->spiliterNameStr("Tom\\x\\Guild\\e1\\\\e3\\dropped");
  EXPECT_EQ(h->getCharName(), "Tom");
  EXPECT_EQ(h->getGuildName(), "Guild");
  EXPECT_EQ(h->getNameExtra(0), "e1");
  EXPECT_EQ(h->getNameExtra(1), "");
  EXPECT_EQ(h->getNameExtra(2), "e3");
  h->spiliterNameStr("Ann");
  EXPECT_EQ(h->getCharName(), "Ann");
  EXPECT_EQ(h->getGuildName(), "Guild");  // a plain name sets only the name
}

TEST_F(Humans, LabelsAreLaidOutFromTheirSizes) {
  // Fixed metrics keep the label sizes from depending on the fonts of the machine.
  engine::FontRenderer::setFixedMetrics(true);
  for (bool guild : {true, false}) {
    SCOPED_TRACE(guild);
    Human* h = make();
    h->spiliterNameStr(guild ? "Tommy\\x\\Guild" : "Tommy");
    h->setGuildInfo(guild ? 1 : 2, 0x102030);  // state 2 has no frame: no icon
    QZActorProperty p;
    p.curNewTitle = 5;
    h->changePropertys(p);
    // The labels are read only after this call, which brings the changed name text to them.
    h->delayForNameChanged();
    CNameLabel* name = h->getNameLabel();
    CNameLabel* guildLabel = h->getGuildLabel();
    EXPECT_STREQ(name->getString(), "Tommy");
    EXPECT_STREQ(guildLabel->getString(), guild ? "Guild" : "");
    const float g = guildLabel->getContentSize().height;
    const float n = name->getContentSize().height;
    ASSERT_GT(n, 0);
    EXPECT_EQ(g == 0, !guild);
    // With both labels 20 high the guild line is 130 + 10 + 20 = 160 and the name sits at 140.
    // Without a guild the line is 130 + 10 = 140, so the name keeps its height. The sum is cut to
    // a whole number before the name is placed.
    const float line = float(int(130 + g / 2 + (g == 0 ? n / 2 : n)));
    // The icon is 8 wide and shown at 0.65, so the texts move right by half of 5.2, which is 2.6,
    // to make room for it.
    const float half = guild ? 8 * 0.65f * 0.5f : 0;
    EXPECT_FLOAT_EQ(guildLabel->getPositionY(), line);
    EXPECT_FLOAT_EQ(guildLabel->getPositionX(), half);
    EXPECT_FLOAT_EQ(name->getPositionY(), line - g);
    EXPECT_FLOAT_EQ(name->getPositionX(), half);
    const float w = std::max(name->getContentSize().width, guildLabel->getContentSize().width);
    EXPECT_FLOAT_EQ(h->getGuildIcon()->getPositionX(), -w / 2);
    // The content size stays the unscaled 8. A guild state without a frame leaves the icon with a
    // width of 0.
    EXPECT_EQ(h->getGuildIcon()->getContentSize().width, guild ? 8 : 0);
    ASSERT_NE(h->getTitleIcon(), nullptr);
    EXPECT_FLOAT_EQ(h->getTitleIcon()->getPositionY(), line + n / 2);
    EXPECT_EQ(h->getGuildColor(), 0x102030u);
  }
  // A title without a frame gives no icon; 0 removes it.
  Human* h = make();
  QZActorProperty p;
  // Title 5 has a frame in the atlas and 6 has none, so the steps below go from no icon to an icon
  // and back.
  p.curNewTitle = 6;
  h->changePropertys(p);
  EXPECT_EQ(h->getTitleIcon(), nullptr);
  p.curNewTitle = 5;
  h->changePropertys(p);
  ASSERT_NE(h->getTitleIcon(), nullptr);
  p.curNewTitle = 0;
  h->changePropertys(p);
  EXPECT_EQ(h->getTitleIcon(), nullptr);
}

TEST_F(Humans, TeamRulesOfNamesAndModels) {
  struct Case {
    const char* name;
    bool mainPlayer;
    uint32_t mainTeam, otherTeam;
    bool teammate;
  } cases[] = {
      {"no main player", false, 0, 7, false},    {"main player without team", true, 0, 0, false},
      {"same team", true, 7, 7, true},           {"other team", true, 7, 8, false},
      {"other without team", true, 7, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The main player is static, so the one from the previous case has to be cleared before the
    // case without any.
    LocalPlayer::setMainPlayer(nullptr);
    LocalPlayer* me = nullptr;
    QZActorProperty team;
    if (c.mainPlayer) {
      me = make<LocalPlayer>(1);
      team.teamId = c.mainTeam;
      me->changePropertys(team);
      LocalPlayer::setMainPlayer(me);
    }
    Human* other = make(2);
    team.teamId = c.otherTeam;
    other->changePropertys(team);
    other->spiliterNameStr("Bob\\x\\Guild");
    other->delayForNameChanged();
    // A team id of 0 means no team, so two characters that both have 0 are not teammates.
    EXPECT_EQ(me != nullptr && me->isTeammate(other), c.teammate);
    other->setNameShow(false);
    // Hiding names empties the labels of others, while teammates of the main player keep both name
    // and guild.
    EXPECT_STREQ(other->getNameLabel()->getString(), c.teammate ? "Bob" : "");
    EXPECT_STREQ(other->getGuildLabel()->getString(), c.teammate ? "Guild" : "");
    other->setShowModel(false);
    EXPECT_EQ(other->isVisible(), c.teammate);
    // The setting is stored as false even for a teammate that stays visible, so getShowModel
    // cannot stand in for isVisible.
    EXPECT_FALSE(other->getShowModel());
    other->setShowModel(true);
    EXPECT_TRUE(other->isVisible());
    if (me) {  // the main actor keeps its name and model
      me->spiliterNameStr("Me");
      me->delayForNameChanged();
      me->setNameShow(false);
      me->setShowModel(false);
      EXPECT_STREQ(me->getNameLabel()->getString(), "Me");
      EXPECT_TRUE(me->isVisible());
    }
  }
}

TEST_F(Humans, SlavesAndTeamQueries) {
  Human* h = make();
  Human* pet = make(3);
  EXPECT_FALSE(h->isSlave(nullptr));
  EXPECT_FALSE(h->isSlave(pet));
  pet->spiliterNameStr("Wolf");
  h->spiliterNameStr("");
  EXPECT_FALSE(h->isSlave(pet));  // no owner name, even for an empty name
  EXPECT_FALSE(h->isTeammate(nullptr));
  QZActorProperty p;
  // Bit 5 of the social mask marks the team leader, while membership comes from the team id.
  p.socialMask = 1u << 5;
  p.teamId = 4;
  h->changePropertys(p);
  EXPECT_TRUE(h->isTeamLeader());
  EXPECT_TRUE(h->hasTeam());
  EXPECT_EQ(h->getTeamID(), 4);
}

TEST_F(Humans, TheLocalPlayerFrame) {
  LocalPlayer* me = LocalPlayer::createLocalPlayer(9);
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->getMainActor(), 1);
  EXPECT_EQ(me->getPassiveDirection(), -1);
  EXPECT_NE(me->getSkillFlagSystem(), nullptr);
  EXPECT_EQ(LocalPlayer::AutoPick, 1);
  EXPECT_EQ(LocalPlayer::SKILL_CONFIG_ZS_BY, 0);
  me->setLocalLogic(true);
  EXPECT_TRUE(LocalPlayer::getLocalLogic());
  LocalPlayer::setMainPlayer(me);  // clears local logic; the world holds the player
  EXPECT_FALSE(LocalPlayer::getLocalLogic());
  EXPECT_EQ(LocalPlayer::getMainPlayer(), me);
  EXPECT_EQ(QZCoreWorld::getMainPlayer(), me);
  engine::AutoreleasePool::sharedPool()->clear();
  // The pool has given up its reference, so the one left belongs to the main player slot. The
  // pointer must not be used once that slot is emptied.
  EXPECT_EQ(me->retainCount(), 1u);
  LocalPlayer::setMainPlayer(nullptr);
  EXPECT_EQ(LocalPlayer::getMainPlayer(), nullptr);
}

}  // namespace
