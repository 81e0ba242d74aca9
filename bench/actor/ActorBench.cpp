// Costs of actors and their overlays: 300 actors with queued walks ticked
// per frame (time and heap allocations per tick); a name change with its
// outline rendered again; a six-digit damage number laid out; and a grid of
// outlined names drawn per frame, from the texture the outline was rendered
// into once against stamping the outline every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/support/QZAllocCounter.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/GLView.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/Mat4.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/overlay/QZEffectLabel.h"
#include "tests/actor/ActorFixtures.h"
#include "tests/core/TestCoreApp.h"
#include "tests/support/MapWriter.h"
#include "tests/support/TempDir.h"

namespace {

// An actor whose actions last 400 ms (a walk: half its 500 ms move speed).
class WalkingActor : public BaseActor {
 public:
  explicit WalkingActor(uint64_t id) : BaseActor(id) {}
  // Every action but ACT_IDLE puts m_dwNextActionTime 250 ms past getTime(), which is ten of the
  // benchmark's 25 ms frames; ACT_IDLE leaves the time as it was.
  void onSetAction(int nAction, int nDirection) override {
    m_nAction = nAction;
    m_nDirection = nDirection;
    if (nAction != ACT_IDLE) m_dwNextActionTime = getTime() + 250;
  }
};

// Sets the frame size only when GL is not ready yet, so a view made by an earlier benchmark is
// kept with the size it has. The matrix stack is reset on each call, so no transform is carried
// over from the benchmark before.
void useView() {
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (!view->isOpenGLReady()) view->setFrameSize(512, 512);
  engine::MatrixStack::reset();
  engine::MatrixStack::loadProjection(engine::Mat4::ortho(0, 512, 0, 512, -1024, 1024));
}

// Game time is moved by hand in 25 ms steps, so the number of walks per frame does not depend on
// how fast the machine runs. The test clock and the map are global and are put back at the end.
void BM_TickActorsWithQueuedWalks(benchmark::State& state) {
  QZTimeSystem::setClockForTest(qztest::steppedClock);
  qztest::TestCoreApp app;
  app.worldTime = 1000;
  std::string map = qztest::mapFile(qztest::MapSpec::open(200, 200));
  GameMap::shareInstance()->loadFromData(reinterpret_cast<const unsigned char*>(map.data()),
                                         map.size(), "bench");
  const int n = 300;
  std::vector<WalkingActor*> actors;
  for (int i = 0; i < n; ++i) {
    WalkingActor* a = new WalkingActor(uint64_t(i + 1));
    a->init();
    // Twenty columns, 8 cells apart: actor 299 lands in column 19, row 14, at (162, 122), inside
    // the 200 x 200 map. The gap leaves the cell to the right of each actor free for its walk.
    a->setCurrentXY(10 + (i % 20) * 8, 10 + (i / 20) * 8);
    actors.push_back(a);
  }
  // Each actor walks back and forth between two cells, a walk always queued.
  auto feed = [&](WalkingActor* a, int i) {
    // Nothing is posted while a walk still waits, so the queue does not grow when feeding runs
    // faster than walking.
    if (a->getActionQueueSize() > 0) return;
    int x = 10 + (i % 20) * 8, y = 10 + (i / 20) * 8;
    // The choice goes by the destination, not the present cell, so it holds while a walk is under
    // way. Actor 0 with destination 10 is sent to 11 in direction 2; with destination 11 it is
    // sent back to 10 in direction 6.
    bool out = a->getDestX() == x;
    a->postActionMessage(20002, out ? x + 1 : x, y, out ? 2 : 6);
  };
  // These 100 frames cover 2.5 s of game time, so allocations made once, when the first walks are
  // queued and started, stay out of the counts below.
  for (int frame = 0; frame < 100; ++frame) {  // warm the queues up
    app.worldTime += 25;
    for (int i = 0; i < n; ++i) {
      feed(actors[i], i);
      actors[i]->tick(app.worldTime);
    }
  }
  uint64_t allocs = 0, frames = 0, posted = 0;
  for (auto _ : state) {
    app.worldTime += 25;
    uint64_t before = qzbench::allocations();
    for (int i = 0; i < n; ++i) {
      size_t q = actors[i]->getActionQueueSize();
      feed(actors[i], i);
      // Taken between feed and tick, because the tick may take the walk off the queue again and
      // the difference would then miss it.
      posted += actors[i]->getActionQueueSize() - q;
      actors[i]->tick(app.worldTime);
    }
    allocs += qzbench::allocations() - before;
    ++frames;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
  // The inverted rate is the time per actor tick in seconds: 300,000 ticks in 0.03 s give 1e-7,
  // that is 100 ns.
  state.counters["ns_per_actor_tick"] = benchmark::Counter(
      double(n) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_tick"] = double(allocs) / double(frames);
  state.counters["walks_per_tick"] = double(posted) / double(frames);
  // Actors go first, then whatever they left in the autorelease pool, and only then the map and
  // the test clock, so their destruction still finds both in place.
  for (WalkingActor* a : actors) a->release();
  engine::AutoreleasePool::sharedPool()->clear();
  GameMap::freeShareInstance();
  QZTimeSystem::setClockForTest(nullptr);
}
BENCHMARK(BM_TickActorsWithQueuedWalks)->Unit(benchmark::kMicrosecond);

void BM_NameChangeWithOutline(benchmark::State& state) {
  useView();
  CNameLabel* name = CNameLabel::create("Warrior", "SimSun", 16, 1);
  // The label comes from create, so it is held here by a reference of its own until the release
  // after the loop.
  name->retain();
  const char* names[2] = {"Warrior", "Swordsman"};
  int k = 0;
  for (auto _ : state) {
    // k flips before it is used: the first pass sets "Swordsman" over "Warrior", and each later
    // pass also brings a text that differs from the present one. Setting an equal text could
    // measure a shortcut instead of a rendering.
    name->setString(names[k ^= 1]);
    // Waits until GL has finished, so the rendering of the outline falls inside the measured time
    // and not only the issuing of its commands.
    glFinish();
  }
  name->release();
  engine::AutoreleasePool::sharedPool()->clear();
}
BENCHMARK(BM_NameChangeWithOutline)->Unit(benchmark::kMicrosecond);

void BM_EffectLabelSixDigits(benchmark::State& state) {
  useView();
  QZTempDir dir("qzbench_actor");
  actortest::loadUIAtlases(dir);
  QZEffectLabel* digits =
      QZEffectLabel::create("", actortest::kDigitGlyphs, "ui/number_x_new/battlenum1.png", 0);
  digits->retain();
  // Both texts have six characters, so each pass lays out the same number of glyphs while the text
  // still changes.
  const char* numbers[2] = {"123456", "+98765"};
  int k = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    uint64_t before = qzbench::allocations();
    digits->setString(numbers[k ^= 1]);
    allocs += qzbench::allocations() - before;
  }
  state.counters["allocs"] = double(allocs) / double(state.iterations());
  // The label and the pool are let go before the atlases its digits are drawn from are dropped.
  digits->release();
  engine::AutoreleasePool::sharedPool()->clear();
  actortest::dropUIAtlases();
}
BENCHMARK(BM_EffectLabelSixDigits);

// A 10 x 10 grid of outlined names, one frame each iteration.
void drawGrid(benchmark::State& state, bool stampEveryFrame) {
  useView();
  const int n = 100;
  std::vector<CNameLabel*> outlined;
  std::vector<engine::LabelTTF*> plain;
  for (int i = 0; i < n; ++i) {
    std::string text = "Name" + std::to_string(i);
    // The last column and row lie at 20 + 9 * 48 = 452, so the grid starts all its names inside a
    // 512 x 512 view.
    engine::Point at(float(20 + (i % 10) * 48), float(20 + (i / 10) * 48));
    if (stampEveryFrame) {
      engine::LabelTTF* l = engine::LabelTTF::create(text.c_str(), "SimSun", 16);
      l->retain();
      l->setPosition(at);
      plain.push_back(l);
    } else {
      CNameLabel* l = CNameLabel::create(text.c_str(), "SimSun", 16, 1);
      l->retain();
      l->setAnchorPoint(engine::Point(0.5f, 0.5f));
      l->setPosition(at);
      outlined.push_back(l);
    }
  }
  const float s = 1;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    // The labels have no parent, so the identity pushed here stands in for a parent's transform.
    // It must be popped once per frame or the stack would grow with each iteration.
    engine::Node::pushVisitTransform(engine::AffineTransform::identity());
    if (stampEveryFrame) {
      for (engine::LabelTTF* l : plain) {
        engine::Point at = l->getPosition();
        l->setColor(engine::Color3B(0, 0, 0));
        l->setBlendFunc(engine::BlendFunc{engine::kBlendSrcAlpha, engine::kBlendOne});
        // Twelve copies, 30 degrees apart, on a circle of radius s: k = 0 shifts by (0, 1), k = 3
        // by (1, 0). With the white text on top that is 13 visits a name, or 1,300 a frame,
        // against 100 for the other variant.
        for (int k = 0; k < 12; ++k) {
          float a = float(k) * 30.f * 3.14159265f / 180.f;
          l->setPosition(engine::Point(at.x + s * std::sin(a), at.y + s * std::cos(a)));
          l->visit();
        }
        // The true position is restored because the next frame reads it back with getPosition;
        // otherwise the names would drift by the last offset. Colour and blending are restored
        // too, for the plain text drawn last.
        l->setPosition(at);
        l->setColor(engine::Color3B(255, 255, 255));
        l->setBlendFunc(engine::kBlendFuncDefault);
        l->visit();
      }
    } else {
      for (CNameLabel* l : outlined) l->visit();
    }
    engine::Node::popVisitTransform();
    glFinish();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
  // Only one of the two lists was filled, so one of these loops does nothing.
  for (CNameLabel* l : outlined) l->release();
  for (engine::LabelTTF* l : plain) l->release();
  engine::AutoreleasePool::sharedPool()->clear();
}
void BM_NameGridOutlinedOnce(benchmark::State& state) {
  drawGrid(state, false);
}
void BM_NameGridStampedEveryFrame(benchmark::State& state) {
  drawGrid(state, true);
}
BENCHMARK(BM_NameGridOutlinedOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameGridStampedEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
