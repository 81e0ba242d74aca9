// The timer bar's setProgress with 5 (and 50) wraps called every frame (a bar that
// is told a new value each frame while it animates): time and heap
// allocations of the call and the frame's action step (drawing left out),
// beside the same animation built as one action per wrap, and beside the
// bare action step.
#include <benchmark/benchmark.h>

#include "bench/support/QZAllocCounter.h"

#include <vector>

#include "platform/engine/ActionCombinations.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/ActionProgress.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLView.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/Sprite.h"
#include "qzgui/value/QZProgressTimerBar.h"

namespace {

using engine::Director;

Director* startScene(engine::Scene* scene) {
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (!view->isOpenGLReady()) view->setFrameSize(480, 320);
  Director* director = Director::sharedDirector();
  director->setOpenGLView(view);
  director->runWithScene(scene);
  director->mainLoop(0);
  return director;
}

QZGUI::QZProgressTimerBar* timerBar(engine::Scene* scene) {
  QZGUI::QZProgressTimerBar* bar = QZGUI::QZProgressTimerBar::create(nullptr, nullptr);
  bar->setBarDisplaySprite(engine::ProgressTimer::create(engine::Sprite::create()));
  bar->setIsInterval(true);
  bar->setSpeed(4);
  scene->addChild(bar);
  return bar;
}

template <typename PerFrame>
void run(benchmark::State& state, PerFrame perFrame) {
  engine::Scene* scene = engine::Scene::create();
  QZGUI::QZProgressTimerBar* bar = timerBar(scene);
  Director* director = startScene(scene);
  int i = 0;
  engine::ActionManager* actions = director->getActionManager();
  perFrame(bar, i++);
  director->mainLoop(1.0f / 60);
  uint64_t before = qzbench::allocations();
  for (auto _ : state) {
    perFrame(bar, i++);
    actions->update(1.0f / 60);
    engine::AutoreleasePool::sharedPool()->clear();  // the end of the frame
  }
  engine::AutoreleasePool::sharedPool()->clear();
  state.counters["allocs/frame"] =
      double(qzbench::allocations() - before) / double(state.iterations() ? state.iterations() : 1);
  director->end();
  director->mainLoop(0);
}

// The argument is the number of wraps.
void BM_TimerBarSetProgressWraps(benchmark::State& state) {
  const int wraps = static_cast<int>(state.range(0));
  run(state,
      [wraps](QZGUI::QZProgressTimerBar* bar, int i) { bar->setProgress(i % 100, 100, wraps); });
}
BENCHMARK(BM_TimerBarSetProgressWraps)->Arg(5)->Arg(50);

// The same animation with one progress action per full bar.
void BM_TimerBarOneActionPerWrap(benchmark::State& state) {
  const int wraps = static_cast<int>(state.range(0));
  run(state, [wraps](QZGUI::QZProgressTimerBar* bar, int i) {
    engine::ProgressTimer* timer = bar->getProgressTimer();
    timer->stopAllActions();
    float step = 1.0f / bar->getSpeed();
    std::vector<engine::FiniteTimeAction*> actions;
    actions.push_back(engine::ProgressFromTo::create(step, timer->getPercentage(), 100));
    for (int w = 1; w < wraps; ++w) actions.push_back(engine::ProgressFromTo::create(step, 0, 100));
    actions.push_back(engine::ProgressFromTo::create(step, 0, float(i % 100)));
    engine::Sequence* sequence = new engine::Sequence();
    sequence->initWithActions(actions);
    sequence->autorelease();
    timer->runAction(sequence);
  });
}
BENCHMARK(BM_TimerBarOneActionPerWrap)->Arg(5)->Arg(50);

void BM_TimerBarActionStepOnly(benchmark::State& state) {
  run(state, [](QZGUI::QZProgressTimerBar*, int) {});
}
BENCHMARK(BM_TimerBarActionStepOnly);

}  // namespace
