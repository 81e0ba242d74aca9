// Spell effects over frames of real animation packages on the stepped world
// clock: the timed, oriented, flying and chop effects, late frames from the
// file worker reaching a cycle effect during and after its time, and the
// degenerate intervals and ranges.
#include <gtest/gtest.h>

#include <functional>

#include "../render/RenderTestSupport.h"
#include "platform/engine/AutoreleasePool.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzgame/effect/BaseMagicEffect.h"
#include "qzgame/effect/ChopMagicEffect.h"
#include "qzgame/effect/CycleMagicEffect.h"
#include "qzgame/effect/FlyMagicEffect.h"
#include "qzgame/effect/OrienMagicEffect.h"
#include "qzgame/map/GameMap.h"
#include "tests/worldsupport/FramePackages.h"
#include "tests/worldsupport/WorldFixture.h"

namespace {

class Effects : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    rendertest::useView(16, 16);
    loadMap(qztest::MapSpec::open(30, 30));
    for (int n : {8, 10, 15, 16}) worldtest::writeFrames(m_Dir, "skilleffect", n, n, false);
    worldtest::registerPackage("skilleffect", false);
    worldtest::writeFrames(m_Dir, "late", 10, 10, true);
    worldtest::registerPackage("late", true);
  }
  void TearDown() override {
    for (engine::Object* o : m_vKept) o->release();
    QZAsyncWorker::shareInstance()->close();
    engine::AutoreleasePool::sharedPool()->clear();
    worldtest::unregisterPackage("skilleffect");
    worldtest::unregisterPackage("late");
    WorldFixture::TearDown();
  }
  MDPFrameCache* frames(int n) {
    MDPFrameCache* c = QZSingleton<QZResourceManager>::get_instance().getMDPMovie("skilleffect", n);
    EXPECT_TRUE(c && c->getLoadComplete());
    return c;
  }
  template <typename T>
  T* keep(T* p) {
    EXPECT_NE(p, nullptr);
    if (p) {
      p->retain();
      m_vKept.push_back(p);
    }
    return p;
  }
  // Ticks every 10 ms over the span; the frame index seen at each step.
  std::vector<int> run(MDPAnimation* e, uint32_t ms, uint32_t step = 10) {
    std::vector<int> seen;
    stepWorld(ms, step, [&](uint32_t now) {
      e->tick(now);
      seen.push_back(e->getFrameIndex());
    });
    return seen;
  }
  uint32_t now() { return m_pApp->getWorldTime(); }
  std::vector<engine::Object*> m_vKept;
};

TEST_F(Effects, BaseEffectsPlayTheirFramesOnWorldTime) {
  struct Case {
    const char* what;
    uint32_t duration;
    uint32_t interval;  // per frame
    uint32_t lasts;     // until finished
  } cases[] = {{"1000 ms over 10 frames", 1000, 100, 1000}, {"duration 0", 0, 80, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t start = now();
    BaseMagicEffect* e = keep(BaseMagicEffect::createWithEffect(7, frames(10), 0, 0, c.duration));
    EXPECT_EQ(e->getEffectID(), 7);
    EXPECT_EQ(e->getInterval(), c.interval);
    // Frame k from k x interval on, until the end time.
    for (int k = 0; k < 10; ++k) {
      m_pApp->setWorldTime(start + k * c.interval);
      e->tick(now());
      EXPECT_EQ(e->getFrameIndex(), k) << "at " << k * c.interval;
      EXPECT_FALSE(e->isFinished());
    }
    m_pApp->setWorldTime(start + c.lasts - 1);
    e->tick(now());
    EXPECT_FALSE(e->isFinished());
    m_pApp->setWorldTime(start + c.lasts);
    e->tick(now());
    EXPECT_TRUE(e->isFinished());
  }
  // One late tick catches up over the missed frames at once.
  BaseMagicEffect* late = keep(BaseMagicEffect::createWithEffect(1, frames(10), 0, 0, 1000));
  m_pApp->advanceWorldTime(450);
  late->tick(now());
  EXPECT_EQ(late->getFrameIndex(), 4);
  // And loops over the range: 1000 ms at 100 ms a frame, but ended at 1000.
  BaseMagicEffect* looping = keep(BaseMagicEffect::createWithEffect(1, frames(10), 0, 0, 2000));
  EXPECT_EQ(looping->getInterval(), 200u);
  looping->setInterval(100);
  m_pApp->advanceWorldTime(1250);
  looping->tick(now());
  EXPECT_EQ(looping->getFrameIndex(), 2);
}

TEST_F(Effects, TheShownFrameIsDrawn) {
  BaseMagicEffect* e = keep(BaseMagicEffect::createWithEffect(1, frames(10), 0, 0, 1000));
  e->setPosition(engine::Point(0, 16));  // anchor (0, 1): the frame's top-left corner
  e->setScale(2);
  for (int k : {0, 3, 7}) {
    m_pApp->setWorldTime(1000 + 100 * k);
    e->tick(now());
    rendertest::drawNode(e);
    worldtest::Colour c = worldtest::frameColour(k);
    EXPECT_TRUE(rendertest::near(rendertest::pixelAt(8, 8), {c.r, c.g, c.b, 255})) << k;
  }
}

TEST_F(Effects, EffectsOnACellStandOnItsPixelPoint) {
  BaseMagicEffect* e = keep(BaseMagicEffect::createWithEffect(1, frames(10), 4, 6, 1000));
  EXPECT_EQ(e->getCellX(), 4);
  EXPECT_EQ(e->getPosition(), GameMap::shareInstance()->cellToPixel(4, 6));
  EXPECT_EQ(e->getAnchorPoint(), engine::Point(0, 1));
  // Without a cell the position is the owner's to set.
  BaseMagicEffect* loose = keep(BaseMagicEffect::createWithEffect(1, frames(10), 0, 6, 1000));
  EXPECT_EQ(loose->getPosition(), engine::Point(0, 0));
  EXPECT_EQ(loose->getCellY(), 0);
  // An oriented effect stands on its cell even at x 0.
  OrienMagicEffect* o = keep(OrienMagicEffect::createOrienEffect(1, frames(15), 0, 6, 500, 0));
  EXPECT_EQ(o->getPosition(), GameMap::shareInstance()->cellToPixel(0, 6));
}

TEST_F(Effects, OrientedEffectPlaysItsDirectionOnce) {
  // 15 frames, five directions of 3; direction 2 is frames 6, 7 and 8.
  OrienMagicEffect* e = keep(OrienMagicEffect::createOrienEffect(1, frames(15), 3, 3, 1500, 2));
  EXPECT_EQ(e->getFrameStart(), 6);
  EXPECT_EQ(e->getFrameEnd(), 8);
  std::vector<int> seen{e->getFrameIndex()};
  stepWorld(1000, 100, [&](uint32_t t) {
    e->tick(t);
    if (!e->isFinished() && (seen.empty() || seen.back() != e->getFrameIndex()))
      seen.push_back(e->getFrameIndex());
  });
  EXPECT_EQ(seen, (std::vector<int>{6, 7, 8}));
  EXPECT_TRUE(e->isFinished());
}

TEST_F(Effects, FlyingEffectPicksItsSpriteAndFlies) {
  struct Case {
    int toX, toY;
    int sprite;
    bool mirrored;
  } cases[] = {{13, 10, 4, false}, {7, 10, 4, true},  {10, 13, 8, false},
               {10, 7, 0, false},  {13, 7, 2, false}, {7, 13, 6, true}};
  GameMap* map = GameMap::shareInstance();
  const float cw = map->getMapCellWidth(), ch = map->getMapCellHeight();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.toX) + "," + std::to_string(c.toY));
    FlyMagicEffect* e =
        keep(FlyMagicEffect::createMagicEffect(frames(16), 10, 10, c.toX, c.toY, 300));
    EXPECT_EQ(e->getFrameIndex(), c.sprite);
    EXPECT_EQ(e->getScaleX(), c.mirrored ? -1.0f : 1.0f);
    const engine::Point from = e->getPosition();
    EXPECT_EQ(from, map->cellToPixel(10, 10));
    // Halfway after half the time (pixel y grows upward, cell y downward).
    stepWorld(150, 25, [&](uint32_t t) { e->tick(t); });
    engine::Point to = map->cellToPixel(c.toX, c.toY);
    EXPECT_NEAR(e->getPosition().x, (from.x + to.x) / 2, 0.01 * cw);
    EXPECT_NEAR(e->getPosition().y, (from.y + to.y) / 2, 0.01 * ch);
    EXPECT_EQ(e->getFrameIndex(), c.sprite);
    // The end is seen on the first frame step at or after it.
    stepWorld(150 + BaseMagicEffect::kDefaultInterval, 25, [&](uint32_t t) { e->tick(t); });
    EXPECT_TRUE(e->isFinished());
  }
}

TEST_F(Effects, ChopEffectFollowsItsOwnersOffsets) {
  ChopMagicEffect* e = keep(ChopMagicEffect::createChopEffect(frames(8), 1, 400));
  EXPECT_EQ(e->getFrameStart(), 4);
  EXPECT_EQ(e->getFrameEnd(), 7);
  EXPECT_EQ(e->getInterval(), 100u);
  EXPECT_EQ(e->getEndTime(), now() + 399);
  for (int offset = 0; offset < 4; ++offset) {
    e->setFrameIndex(offset);
    EXPECT_EQ(e->getFrameIndex(), 4 + offset);
  }
  e->setFrameIndex(1);  // going back is ignored
  EXPECT_EQ(e->getFrameIndex(), 7);
  EXPECT_EQ(e->getLastFrameIndex(), 3);
  // Its own clock does nothing.
  stepWorld(500, 100, [&](uint32_t t) { e->tick(t); });
  EXPECT_EQ(e->getFrameIndex(), 7);
  // Frames arriving late are laid out on the first offset after them.
  ChopMagicEffect* none = keep(ChopMagicEffect::createChopEffect(nullptr, 0, 400));
  EXPECT_EQ(none->getFirstFrame(), -1);
  none->setFrameIndex(2);
  EXPECT_EQ(none->getLastFrameIndex(), 2);
  none->setFrames(frames(8)->getFrames());
  none->setFrameIndex(2);
  EXPECT_EQ(none->getFirstFrame(), 0);
  EXPECT_EQ(none->getFrameIndex(), 2);
}

TEST_F(Effects, CycleEffectWaitsForLateFrames) {
  struct Case {
    const char* what;
    uint32_t loadsAfter;
    bool finishedAtOnce;
  } cases[] = {{"during its time", 300, false}, {"after its time", 1200, true}};
  int entry = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    worldtest::writeFrames(m_Dir, "late", ++entry, 10, true);
    MDPFrameCache* cache =
        QZSingleton<QZResourceManager>::get_instance().getMDPMovie("late", entry);
    ASSERT_NE(cache, nullptr);
    ASSERT_FALSE(cache->getLoadComplete());
    const uint32_t start = now();
    CycleMagicEffect* e = keep(CycleMagicEffect::createCycleEffect(3, cache, 0, 0, 1000));
    EXPECT_EQ(e->getFrameCount(), 0);
    EXPECT_EQ(e->getEndTime(), start + 1000);
    // Nothing steps or ends while the frames are missing.
    stepWorld(c.loadsAfter, 50, [&](uint32_t t) { e->tick(t); });
    EXPECT_FALSE(e->isFinished());
    EXPECT_EQ(e->getFrameIndex(), -1);
    ASSERT_TRUE(framesUntil([&] { return e->getFrameCount() == 10 || e->isFinished(); }));
    EXPECT_EQ(e->isFinished(), c.finishedAtOnce);
    if (c.finishedAtOnce) continue;
    // The 700 ms left, at 80 ms a frame, looping over the ten frames.
    EXPECT_EQ(e->getInterval(), 80u);
    EXPECT_EQ(e->getEndTime(), start + 1000);
    e->tick(now());
    EXPECT_EQ(e->getFrameIndex(), 0);
    std::vector<int> seen = run(e, 720, 80);  // the end is seen at the step after it
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 8),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(e->isFinished());
  }
}

TEST_F(Effects, BaseEffectCatchesUpWithLateFrames) {
  worldtest::writeFrames(m_Dir, "late", 30, 10, true);
  MDPFrameCache* cache = QZSingleton<QZResourceManager>::get_instance().getMDPMovie("late", 30);
  ASSERT_TRUE(cache && !cache->getLoadComplete());
  const uint32_t start = now();
  BaseMagicEffect* e = keep(BaseMagicEffect::createWithEffect(2, cache, 0, 0, 1000));
  stepWorld(450, 50, [&](uint32_t t) { e->tick(t); });
  EXPECT_EQ(e->getFrameIndex(), -1);
  ASSERT_TRUE(framesUntil([&] { return e->getFrameCount() == 10; }));
  // 450 ms spent at 100 ms a frame: frame 4, then on with the clock.
  EXPECT_EQ(e->getInterval(), 100u);
  EXPECT_EQ(e->getFrameIndex(), 4);
  m_pApp->setWorldTime(start + 560);
  e->tick(now());
  EXPECT_EQ(e->getFrameIndex(), 5);
  m_pApp->setWorldTime(start + 1000);
  e->tick(now());
  EXPECT_TRUE(e->isFinished());
}

TEST_F(Effects, DegenerateClocksStillEnd) {
  // 5 ms over 10 frames: 1 ms a frame, never an interval of 0.
  BaseMagicEffect* fast = keep(BaseMagicEffect::createWithEffect(1, frames(10), 0, 0, 5));
  EXPECT_EQ(fast->getInterval(), 1u);
  // A range that is empty or reversed does not loop.
  BaseMagicEffect* empty = keep(BaseMagicEffect::createWithEffect(1, frames(10), 0, 0, 300));
  empty->setFrameRange(6, 0);
  BaseMagicEffect* reversed = keep(BaseMagicEffect::createWithEffect(1, frames(10), 0, 0, 300));
  reversed->setFrameRange(8, -5);
  // A cycle effect with an interval forced to 0 steps 1 ms at a time.
  CycleMagicEffect* zero = keep(CycleMagicEffect::createCycleEffect(1, frames(10), 0, 0, 300));
  zero->setInterval(0);
  int ticks = 0;
  for (; ticks < 40 && !(fast->isFinished() && empty->isFinished() && reversed->isFinished() &&
                         zero->isFinished());
       ++ticks) {
    m_pApp->advanceWorldTime(10);
    for (BaseMagicEffect* e : {fast, empty, reversed, static_cast<BaseMagicEffect*>(zero)})
      e->tick(now());
    EXPECT_LT(empty->getFrameIndex(), 10);
  }
  EXPECT_LE(ticks, 31);
  EXPECT_TRUE(fast->isFinished() && empty->isFinished() && reversed->isFinished() &&
              zero->isFinished());
  // Without frames nothing ends but a stop.
  BaseMagicEffect* bare = keep(BaseMagicEffect::createWithEffect(1, nullptr, 0, 0, 100));
  stepWorld(1000, 100, [&](uint32_t t) { bare->tick(t); });
  EXPECT_FALSE(bare->isFinished());
  bare->stopEffect();
  EXPECT_TRUE(bare->isFinished());
}

}  // namespace
