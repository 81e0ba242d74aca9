// Costs of what combat shows: 20 actors in a running scene taking 10 hits a
// second each over 60 s of 25 ms frames (floating numbers made, their
// actions run, the scene drawn) beside the same frames without hits; the
// effect update of 300 actors with two attached effects each; and a late
// effect tick catching up over 10,000 missed frames by one division beside
// stepping frame by frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/support/QZAllocCounter.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLView.h"
#include "platform/render/Mat4.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/effect/BaseMagicEffect.h"
#include "qzgame/map/GameMap.h"
#include "tests/actor/ActorFixtures.h"
#include "tests/core/TestCoreApp.h"
#include "tests/support/MapWriter.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/FramePackages.h"

namespace {

class Fighter : public BaseActor {
 public:
  explicit Fighter(uint64_t id) : BaseActor(id) {}
  // Only records the action and direction; unlike a walking actor, it leaves the time of the next
  // action alone.
  void onSetAction(int nAction, int nDirection) override {
    m_nAction = nAction;
    m_nDirection = nDirection;
  }
  // Sets present and maximum HP together. With 1 << 30 HP, the 600 hits of 7 in one 60 s run take
  // just 4,200, so no fighter dies while being measured.
  void setLife(int n) {
    m_nHP = m_nMaxHP = n;
    m_nRace = 1;
  }
};

// Holds the global state a benchmark needs for as long as it is in scope: test clock, view, map
// and atlases. The app and the directory are members, so they exist before the constructor body
// runs and outlast the destructor body.
struct World {
  qztest::TestCoreApp app;
  QZTempDir dir{"qzbench_combat"};
  World() {
    QZTimeSystem::setClockForTest(qztest::steppedClock);
    app.worldTime = 1000;
    engine::GLView* view = engine::GLView::sharedOpenGLView();
    if (!view->isOpenGLReady()) view->setFrameSize(512, 512);
    engine::MatrixStack::reset();
    engine::MatrixStack::loadProjection(engine::Mat4::ortho(0, 512, 0, 512, -1024, 1024));
    std::string map = qztest::mapFile(qztest::MapSpec::open(100, 100));
    GameMap::shareInstance()->loadFromData(reinterpret_cast<const unsigned char*>(map.data()),
                                           map.size(), "bench");
    actortest::loadUIAtlases(dir);
  }
  // Entry 12 of "skilleffect": 12 frames.
  MDPFrameCache* effectFrames() {
    // The search paths are replaced, not added to, so the package is looked up in this directory.
    // The frames must be written before the package is registered and fetched. The destructor does
    // not unregister the package; each caller does that itself.
    engine::FileUtils::sharedFileUtils()->setSearchPaths({dir.path() + "/"});
    worldtest::writeFrames(dir, "skilleffect", 12, 12, false);
    worldtest::registerPackage("skilleffect", false);
    return QZSingleton<QZResourceManager>::get_instance().getMDPMovie("skilleffect", 12);
  }
  // Pooled objects go first, while the atlases and the map they may refer to still exist.
  ~World() {
    engine::AutoreleasePool::sharedPool()->clear();
    actortest::dropUIAtlases();
    GameMap::freeShareInstance();
    QZTimeSystem::setClockForTest(nullptr);
  }
};

// Nodes in a subtree, the root included.
int nodesIn(engine::Node* n) {
  int count = 1;
  // A node without children may have no array at all, hence the test. A node with three childless
  // children counts as 4.
  if (n->getChildren())
    for (engine::Object* o : *n->getChildren()) count += nodesIn(static_cast<engine::Node*>(o));
  return count;
}

// Runs the same frames with or without hits, so the difference between the two results is the cost
// of the hits. One iteration is 60 s of game time, run as fast as the machine can.
void fight(benchmark::State& state, bool hits) {
  World w;
  engine::Director* director = engine::Director::sharedDirector();
  engine::Scene* scene = engine::Scene::create();
  scene->retain();
  director->runWithScene(scene);
  // A loop of zero length lets the director take up the scene before actors are added and timing
  // begins.
  director->mainLoop(0);
  const int n = 20;
  std::vector<Fighter*> actors;
  for (int i = 0; i < n; ++i) {
    Fighter* a = new Fighter(uint64_t(i + 1));
    a->init();
    a->setLife(1 << 30);
    a->setAIType(true);  // client-simulated: its damage shows
    a->setCurrentXY(5 + i * 4, 20);
    scene->addChild(a);
    actors.push_back(a);
  }
  const int frames = 60 * 40;  // 60 s of 25 ms frames
  uint64_t numbers = 0, nodes = 0, allocs = 0;
  double frameSeconds = 0;
  for (auto _ : state) {
    uint64_t before = qzbench::allocations();
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
      w.app.worldTime += 25;
      for (int i = 0; i < n; ++i) {
        Fighter* a = actors[i];
        // Adding i spreads the hits: 5 of the 20 actors are hit in each frame, and none of the
        // frames carries all of them. Together that is 200 hits per second of game time.
        if (hits && (f + i) % 4 == 0) a->ChangeHP(-7, nullptr, false);  // every 100 ms
        // Read after the hit and before the tick, so a rise in the count is put down to the tick.
        // At most one number is counted per actor and frame, and the last child is taken to be the
        // new one.
        unsigned children = a->getChildrenCount();
        a->tick(w.app.worldTime);
        if (a->getChildrenCount() > children) {
          ++numbers;
          nodes += uint64_t(nodesIn(static_cast<engine::Node*>(a->getChildren()->lastObject())));
        }
      }
      // The step matches the 25 ms added to worldTime, so actions and game time advance together.
      director->mainLoop(0.025f);
    }
    // Adds this iteration's mean time per frame; the sum is divided by the iterations below. An
    // iteration of 2.4 s over 2,400 frames adds 1 ms, shown as 1,000 us.
    frameSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
    allocs += qzbench::allocations() - before;
  }
  const double iterations = double(state.iterations());
  state.counters["frame_us"] = frameSeconds / iterations * 1e6;
  // The rates are per second of game time, hence the division by 60 and not by the measured time.
  state.counters["numbers_per_s"] = double(numbers) / iterations / 60;
  state.counters["nodes_per_s"] = double(nodes) / iterations / 60;
  // Worked out, not measured: three actions and the sequence that holds them make four for each
  // number.
  state.counters["actions_per_s"] = 4 * double(numbers) / iterations / 60;  // sequence of three
  state.counters["allocs_per_s"] = double(allocs) / iterations / 60;
  for (Fighter* a : actors) {
    // The scene and this function each hold a reference to the actor, so it is taken out of the
    // scene and then released.
    a->removeFromParentAndCleanup(true);
    a->release();
  }
  // An empty scene takes the old one's place, and the loop makes the change happen, before the
  // last reference held here is given up.
  director->replaceScene(engine::Scene::create());
  director->mainLoop(0);
  scene->release();
}

void BM_TwentyActorsTenHitsASecond(benchmark::State& state) {
  fight(state, true);
}
void BM_TwentyActorsNoHits(benchmark::State& state) {
  fight(state, false);
}
BENCHMARK(BM_TwentyActorsTenHitsASecond)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TwentyActorsNoHits)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EffectUpdate300Actors(benchmark::State& state) {
  World w;
  // Called to write and register the package that effect 12 comes from; the returned cache is not
  // needed here.
  w.effectFrames();
  const int n = 300;
  std::vector<Fighter*> actors;
  for (int i = 0; i < n; ++i) {
    Fighter* a = new Fighter(uint64_t(i + 1));
    a->init();
    // Rows of 90 keep all 300 actors on the 100 x 100 map: actor 299 stands at (30, 4).
    a->setCurrentXY(1 + i % 90, 1 + i / 90);
    a->addSkillEffectByID(12, 2, 1u << 30);  // a timed effect and a cycle effect
    a->addSkillEffectByID(12, 6, 1u << 30);
    actors.push_back(a);
  }
  for (auto _ : state) {
    w.app.worldTime += 16;
    // Only the effect update is called, not the whole tick, so actions and queues stay out of the
    // time.
    for (Fighter* a : actors) a->updateEffects(w.app.worldTime);
  }
  state.counters["ns_per_actor"] = benchmark::Counter(
      double(n) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Read from the first actor only, as all of them were given the same two effects.
  state.counters["effects"] = double(actors[0]->getAttachedEffects()->count());
  for (Fighter* a : actors) a->release();
  worldtest::unregisterPackage("skilleffect");
}
BENCHMARK(BM_EffectUpdate300Actors)->Unit(benchmark::kMicrosecond);

// The catch-up stepped one frame at a time, as a plain frame loop does.
int stepwise(int index, uint32_t& next, uint32_t now, uint32_t interval, int start, int last) {
  // The bound is inclusive: from next = 1000 to now = 11000 at interval 1 there are 10,001 steps,
  // and next ends at 11001. An interval of 0 would never end.
  while (next <= now) {
    ++index;
    next += interval;
    benchmark::ClobberMemory();  // one step per frame, as a frame loop does
  }
  // Wraps once after the loop. With frames 0 to 11, index 3 becomes 10004 after 10,001 steps, and
  // 10004 % 12 gives 8.
  if (index > last) index = start + (index - start) % (last - start + 1);
  return index;
}

void BM_LateTickByDivision(benchmark::State& state) {
  World w;
  MDPFrameCache* cache = w.effectFrames();
  BaseMagicEffect* e = BaseMagicEffect::createWithEffect(1, cache, 0, 0, 1u << 30);
  e->retain();
  e->setInterval(1);
  const uint32_t start = w.app.worldTime;
  int64_t sum = 0;
  for (auto _ : state) {
    // Only the time is set back; the frame index carries on from the last pass. Without this the
    // second tick would have nothing to catch up.
    e->setNextFrameTime(start);  // 10,000 frames late again
    e->tick(start + 10000);
    sum += e->getFrameIndex();
  }
  benchmark::DoNotOptimize(sum);
  e->release();
  worldtest::unregisterPackage("skilleffect");
}

// Uses the same lateness, interval and 12 frames as the division case, but on plain numbers
// without an effect object. Passing the inputs through DoNotOptimize keeps the compiler from
// working out the result beforehand.
void BM_LateTickStepwise(benchmark::State& state) {
  int64_t sum = 0;
  uint32_t interval = 1, now = 1000 + 10000;
  int index = 3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(interval);
    benchmark::DoNotOptimize(now);
    uint32_t next = 1000;
    benchmark::DoNotOptimize(next);
    index = stepwise(index, next, now, interval, 0, 11);
    sum += index;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_LateTickByDivision);
BENCHMARK(BM_LateTickStepwise);

}  // namespace
