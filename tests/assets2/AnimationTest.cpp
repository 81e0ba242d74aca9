// Frame animation timing as tables: plain catch-up, per-frame intervals,
// ranges, sums and walks, cache attachment, and movies with loop counts that
// dispose of themselves through the synchronised ticker.
#include <gtest/gtest.h>

#include "../core/TestCoreApp.h"
#include "../render/RenderTestSupport.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Node.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/mdp/MDPMovie.h"
#include "qzcore/mdp/QZSyncAnimationManager.h"

namespace {

// An array of `n` frames over one texture.
engine::Array* makeFrames(int n) {
  engine::Texture2D* tex = new engine::Texture2D();
  engine::Array* a = engine::Array::create();
  for (int i = 0; i < n; ++i)
    a->addObject(engine::SpriteFrame::createWithTexture(tex, engine::Rect(float(i), 0, 1, 1)));
  tex->release();
  return a;
}

// A native target that stops movies when their frames arrive: its own movie,
// its own and then drops the owner's last reference, or every movie.
class StopOnLoad : public engine::Object {
 public:
  enum Mode { kStopOwn, kStopAndRelease, kStopAll };
  StopOnLoad(Mode mode, std::vector<MDPMovie*>* all) : m_eMode(mode), m_pAll(all) {}
  void onLoaded(engine::Object* object) {
    MDPMovie* movie = static_cast<MDPMovie*>(object);
    ++calls;
    if (m_eMode == kStopAll) {
      for (MDPMovie* m : *m_pAll) m->stop();
      return;
    }
    movie->stop();
    if (m_eMode == kStopAndRelease) movie->release();
  }
  int calls = 0;

 private:
  Mode m_eMode;
  std::vector<MDPMovie*>* m_pAll;
};

class Animation : public ::testing::Test {
 protected:
  void SetUp() override {
    rendertest::useView(16, 16);
    QZTimeSystem::setClockForTest(qztest::steppedClock);
    m_pApp = new qztest::TestCoreApp();
  }
  void TearDown() override {
    QZSyncAnimationManager::getInstance()->clear();
    delete m_pApp;
  }
  qztest::TestCoreApp* m_pApp = nullptr;
};

}  // namespace

TEST_F(Animation, PlainRuleCatchesUpKeepingThePhase) {
  struct Case {
    int frames, start, count;  // count -1: to the last frame
    unsigned interval;
    int index;
    unsigned next, now;
    int wantIndex;
    unsigned wantNext;
  } cases[] = {
      {8, 0, -1, 240, -1, 0, 10000, 1, 10080},  // from time 0: k 41, index 41 wraps to 1
      {8, 0, -1, 240, 0, 1000, 1500, 3, 1720},  // late 500: k 2, three frames on
      {8, 0, -1, 240, 0, 1000, 1100, 1, 1240},  // on time: one frame
      {10, 2, 4, 240, 8, 1000, 1000, 5, 1240},  // 9 beyond 2..5 wraps to 2 + (7 mod 4)
      {8, 0, -1, 0, 3, 500, 900, 4, 500},       // interval 0: one frame per step
      {8, 5, 0, 240, 5, 0, 100, 5, 240},        // inverted range 5..4: stays on its start
      {8, 0, -1, 240, 2, 1000, 999, 2, 1000},   // not due yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    MDPAnimation* a = MDPAnimation::createWithMDPFrame(makeFrames(c.frames));
    a->setFrameRange(c.start, c.count);
    a->setInterval(c.interval);
    a->setFrameIndex(c.index);
    a->setNextFrameTime(c.next);
    a->tick(c.now);
    EXPECT_EQ(a->getFrameIndex(), c.wantIndex);
    EXPECT_EQ(a->getNextFrameTime(), c.wantNext);
  }
}

TEST_F(Animation, PerFrameRuleWalksIntervalsAndReanchors) {
  MDPAnimation* a = MDPAnimation::createWithMDPFrame(makeFrames(6));
  a->setSpecialFrameEnable(true);
  a->setInterval(100);
  a->setFrameInterval(1, 300);
  a->setFrameInterval(2, -1);
  a->setFrameInterval(4, 0);  // zero: the default
  EXPECT_EQ(a->getFrameTime(1), 300);
  EXPECT_EQ(a->getFrameTime(4), 100);
  // On time: next frame, its own interval added.
  a->setFrameIndex(0);
  a->setNextFrameTime(1000);
  a->tick(1050);
  EXPECT_EQ(a->getFrameIndex(), 1);
  EXPECT_EQ(a->getNextFrameTime(), 1300u);
  // A negative interval holds the frame.
  a->setFrameIndex(2);
  a->setNextFrameTime(0);
  a->tick(5000);
  EXPECT_EQ(a->getFrameIndex(), 2);
  // Late: walk 100 (3) + 100 (4) + 100 (5) = 300 >= 250 lands past the end: start.
  a->setFrameIndex(3);
  a->setNextFrameTime(1000);
  a->tick(1250);
  EXPECT_EQ(a->getFrameIndex(), 0);
  EXPECT_EQ(a->getNextFrameTime(), 1250u + 100u);
  // Late onto the range end itself: it stays there.
  a->setFrameIndex(3);
  a->setNextFrameTime(1000);
  a->tick(1150);
  EXPECT_EQ(a->getFrameIndex(), 5);
  // Every interval zero or less: the walk still ends.
  MDPAnimation* z = MDPAnimation::createWithMDPFrame(makeFrames(4));
  z->setInterval(0);
  for (int i = 0; i < 4; ++i) z->setFrameInterval(i, -5);
  EXPECT_GE(z->getNextFrameByTime(0, 4, 1000), 0);
  EXPECT_LE(z->getNextFrameByTime(0, 4, 1000), 3);
  // A long walk over many turns ends where the plain walk would.
  EXPECT_EQ(a->getNextFrameByTime(0, 2, 100000), 0);
}

TEST_F(Animation, RangesSumsAndTotals) {
  MDPAnimation* a = MDPAnimation::create();
  a->setFrameRange(3, 4);
  EXPECT_EQ(a->getFrameStart(), 3);
  EXPECT_EQ(a->getFrameEnd(), 6);
  a->setFrames(makeFrames(5));
  a->setFrameRange(3, 4);
  EXPECT_EQ(a->getFrameEnd(), 4);
  a->setFrameRange(3, -1);
  EXPECT_EQ(a->getFrameEnd(), -1);

  MDPAnimation* s = MDPAnimation::createWithMDPFrame(makeFrames(6));
  s->setInterval(240);
  s->setFrameInterval(2, 50);
  s->setFrameInterval(0, 10);
  s->setFrameInterval(1, 20);
  s->setFrameInterval(5, 30);
  EXPECT_EQ(s->getFrameSumTime(2, 2), 50);
  EXPECT_EQ(s->getFrameSumTime(5, 2), 30 + 10 + 20);
  EXPECT_EQ(s->getFrameSumTime(0, 3), 10 + 20 + 50);
  EXPECT_EQ(s->getFrameSumTime(0, 6), 240);  // not below the count: the default
  MDPAnimation* t = MDPAnimation::create();
  t->setInterval(240);
  t->setFrameInterval(0, 0);
  t->setFrameInterval(4, 100);
  EXPECT_EQ(t->getTotleTime(), 340);
  t->clearIntervals();
  EXPECT_EQ(t->getTotleTime(), 0);
}

TEST_F(Animation, AttachingACacheAndItsLoadEvent) {
  MDPFrameCache* cache = MDPFrameCache::create();
  cache->setScaleValue(2.0f);
  MDPAnimation* a = MDPAnimation::create();
  a->setInterval(500);
  a->setFrameRange(1, 2);
  a->setMovie(cache);  // not loaded yet: waits for the event
  EXPECT_EQ(a->getInterval(), 160u);
  a->setInterval(90);
  a->setMovie(cache);  // the same cache still resets the interval
  EXPECT_EQ(a->getInterval(), 160u);
  EXPECT_EQ(a->getFrames(), nullptr);
  MDPAnimation* scaled = MDPAnimation::createWithMDPPacket(cache, true);
  scaled->setScale(3.0f);

  QZEventDispatcher& bus = QZSingleton<QZEventDispatcher>::get_instance();
  bus.pushEvent(uint32_t(QZ_MDP_LOAD_COMPLETE), 0);
  bus.processAllEvents();  // not loaded: still waiting
  EXPECT_EQ(a->getFrames(), nullptr);
  cache->setFrames(makeFrames(2));
  cache->setLoadComplete(true);
  bus.pushEvent(uint32_t(QZ_MDP_LOAD_COMPLETE), 0);
  bus.processAllEvents();
  EXPECT_EQ(a->getFrames(), cache->getFrames());
  EXPECT_EQ(a->getFrameEnd(), 1);  // the range limited to the frames now known
  EXPECT_FLOAT_EQ(a->getScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(scaled->getScaleX(), 3.0f);
  EXPECT_EQ(a->getMovie(), cache);
  // Loaded caches attach at once.
  MDPAnimation* b = MDPAnimation::createWithMDPPacket(cache);
  EXPECT_EQ(b->getFrameCount(), 2);
}

TEST_F(Animation, MoviesPlayTheirLoopsAndDisposeOfThemselves) {
  QZSyncAnimationManager* mgr = QZSyncAnimationManager::getInstance();
  engine::Node* parent = engine::Node::create();
  parent->retain();
  MDPMovie* m = MDPMovie::create();
  m->setFrames(makeFrames(4));
  m->setInterval(160);
  parent->addChild(m);
  m->play(1, true);
  EXPECT_TRUE(mgr->contains(m));
  std::vector<int> shown;
  uint32_t t = 1000;
  for (int step = 0; step < 6 && m->getParent(); ++step) {
    m_pApp->worldTime = t;
    mgr->onTick(t);
    shown.push_back(m->getFrameIndex());
    t += 160;
  }
  // Frames 0..3 (the loop counts at 3), the disposal request, then it leaves.
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 3, 3}));
  EXPECT_EQ(m->getParent(), nullptr);
  EXPECT_FALSE(mgr->contains(m));

  // Loops 2 without frames: the third step asks for disposal.
  MDPMovie* empty = MDPMovie::create();
  empty->retain();
  empty->play(2, false);
  for (int step = 1; step <= 3; ++step) {
    m_pApp->worldTime = t;
    empty->tick(t);
    EXPECT_EQ(empty->getNeedDispose(), step == 3) << step;
    t += 240;  // each step re-anchors one default interval on
  }
  mgr->onTick(t);
  EXPECT_FALSE(mgr->contains(empty));
  EXPECT_FALSE(empty->getPlaying());
  empty->release();

  // Loop count 0 plays forever under the animation's rules, with catch-up.
  MDPMovie* loop = MDPMovie::create();
  loop->setFrames(makeFrames(3));
  loop->setInterval(100);
  loop->play(0);
  loop->setNextFrameTime(10000);
  loop->tick(10250);  // late 250: index -1 + 1 + 2 = 2
  EXPECT_EQ(loop->getFrameIndex(), 2);
  loop->stop();
  EXPECT_EQ(loop->getFrameIndex(), 0);
  EXPECT_FALSE(mgr->contains(loop));
  parent->release();
}

// A movie's step may reach its target (frames arriving late), and the target
// may stop or let go of any movie while the ticker walks them.
TEST_F(Animation, TargetsMayStopOrReleaseMoviesDuringTheTick) {
  QZSyncAnimationManager* mgr = QZSyncAnimationManager::getInstance();
  for (StopOnLoad::Mode mode :
       {StopOnLoad::kStopOwn, StopOnLoad::kStopAndRelease, StopOnLoad::kStopAll}) {
    SCOPED_TRACE(int(mode));
    std::vector<MDPMovie*> movies;
    std::vector<MDPFrameCache*> caches;
    StopOnLoad* target = new StopOnLoad(mode, &movies);
    for (int i = 0; i < 3; ++i) {
      MDPFrameCache* cache = MDPFrameCache::create();  // not loaded yet
      cache->retain();
      caches.push_back(cache);
      MDPMovie* m = MDPMovie::create();
      m->retain();  // the owner's reference
      m->setAsyncMovie(cache);
      m->setTarget(target, callfuncO_selector(StopOnLoad::onLoaded));
      m->play(2);
      movies.push_back(m);
    }
    engine::AutoreleasePool::sharedPool()->clear();  // only the owner's references are left
    ASSERT_EQ(mgr->size(), 3u);
    for (MDPFrameCache* cache : caches) cache->setFrames(makeFrames(4));  // the frames arrive
    m_pApp->worldTime = 5000;
    mgr->onTick(5000);
    EXPECT_EQ(mgr->size(), 0u);
    EXPECT_EQ(target->calls, mode == StopOnLoad::kStopAll ? 1 : 3);
    if (mode != StopOnLoad::kStopAndRelease) {
      for (MDPMovie* m : movies) {
        EXPECT_FALSE(m->getPlaying());
        m->release();
      }
    }
    for (MDPFrameCache* cache : caches) cache->release();
    target->release();
  }
}
