// The layer stack's per-frame touch re-sort with 500 widgets on the normal
// layer and 50 in dialogs, a show every frame, beside registering the same
// delegates with the touch dispatcher alone (no tree walk).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/QZBenchScene.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Layer.h"
#include "platform/engine/TouchDispatcher.h"
#include "qzgame/app/QZModalLayer.h"
#include "qzgame/app/QZUIManager.h"
#include "qzgui/panel/QZLayer.h"

namespace {

using engine::Node;
using engine::Point;
using engine::Size;

struct Screen {
  engine::Director* director;
  std::vector<QZGUI::QZLayer*> widgets;

  Screen() {
    director = qzbench::startDirector(480, 320);
    engine::Scene* scene = engine::Scene::create();
    qzbench::runScene(director, scene);
    QZUIManager::initialize(scene);
    // 50 panels of 10 widgets on the normal layer.
    for (int p = 0; p < 50; ++p) {
      QZGUI::QZLayer* panel = tappable(p * 9.f, 0, 60, 60);
      for (int k = 0; k < 9; ++k) panel->addChild(tappable(k * 6.f, 0, 6, 6));
      QZUIManager::show(panel, true);
    }
    // 5 dialogs of 10 widgets.
    for (int d = 0; d < 5; ++d) {
      Node* dialog = Node::create();
      dialog->setContentSize(Size(100, 100));
      for (int k = 0; k < 10; ++k) dialog->addChild(tappable(k * 10.f, 0, 10, 10));
      QZUIManager::showModal(dialog, true, d % 2 == 1);
    }
    QZUIManager::doHandle();
  }
  ~Screen() {
    qzbench::endScene(director);
    engine::AutoreleasePool::sharedPool()->clear();
  }
  QZGUI::QZLayer* tappable(float x, float y, float w, float h) {
    QZGUI::QZLayer* l = QZGUI::QZLayer::create(Point(x, y), Size(w, h));
    l->setTouchEnabled(true);
    widgets.push_back(l);
    return l;
  }
};

void BM_ReSortWithAShowEveryFrame(benchmark::State& state) {
  Screen screen;
  Node* moving =
      QZUIManager::getNormalLayer()->getChildren()->count() > 0
          ? static_cast<Node*>(QZUIManager::getNormalLayer()->getChildren()->objectAtIndex(0))
          : nullptr;
  for (auto _ : state) {
    QZUIManager::show(moving, true);  // asks for the re-sort
    QZUIManager::doHandle();
  }
  state.counters["delegates"] = double(screen.director->getTouchDispatcher()->delegateCount());
}
BENCHMARK(BM_ReSortWithAShowEveryFrame)->Unit(benchmark::kMicrosecond);

// The same delegates removed and registered in the same order, without the
// walk over the tree.
void BM_DispatcherAloneSameDelegates(benchmark::State& state) {
  Screen screen;
  engine::TouchDispatcher* d = screen.director->getTouchDispatcher();
  std::vector<engine::TouchDelegate*> order;
  for (QZGUI::QZLayer* w : screen.widgets) order.push_back(w);
  for (auto _ : state) {
    for (engine::TouchDelegate* t : order) {
      d->removeDelegate(t);
      d->addTargetedDelegate(t, -128, false);
    }
  }
  state.counters["delegates"] = double(d->delegateCount());
}
BENCHMARK(BM_DispatcherAloneSameDelegates)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
