// Scrolling and tree costs on llvmpipe: frames of a 1,000-row scroll box
// being dragged and gliding (time and heap allocations per frame), beside
// the same rows in a plain node that nothing moves; re-measuring the 1,000
// rows; tree inserts at the top level and under one parent (the whole run
// and the last insert) beside creating their labels alone; opening and
// closing a node with 500 children.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/QZAllocCounter.h"
#include "bench/support/QZBenchScene.h"

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/render/GLView.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/LayerColor.h"
#include "qzgui/base/QZWidgetLibrary.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "qzgui/scroll/QZTreeCtrl.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Point;
using engine::Size;

constexpr float kW = 480, kH = 320;
constexpr int kRows = 1000;
constexpr int kDragFrames = 60, kGlideFrames = 120;

Director* startDirector() {
  return qzbench::startDirector(kW, kH);
}
using qzbench::endScene;
using qzbench::runScene;

engine::LayerColor* row(int i) {
  return engine::LayerColor::create(engine::Color4B(uint8_t(i * 37), uint8_t(i * 91), 128, 255),
                                    300, 20);
}

QZGUI::QZScrollBox* listOfRows() {
  QZGUI::QZScrollBox* box =
      QZGUI::QZScrollBox::create(Size(300, 280), QZGUI::kQZScrollBoxDirectionVertical, 0);
  box->setPosition(Point(20, 20));
  for (int i = 0; i < kRows; ++i) box->appendNode(row(i));
  return box;
}

double perIteration(benchmark::State& state, uint64_t count) {
  return double(count) / double(state.iterations() ? state.iterations() : 1);
}

// One iteration is one frame of a repeating gesture: a finger down, 60
// frames of moving 3 points a frame (up and down in turn), the release,
// then 120 frames of inertia and spring-back.
void BM_ScrollBox1000RowsDragAndGlideFrame(benchmark::State& state) {
  Director* director = startDirector();
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(listOfRows());
  runScene(director, scene);
  engine::TouchDispatcher* touches = director->getTouchDispatcher();
  const int ids[1] = {1};
  float xs[1] = {150}, ys[1] = {160};
  int frame = 0, gesture = 0;
  director->mainLoop(1.0f / 60);
  uint64_t before = qzbench::allocations();
  for (auto _ : state) {
    int step = frame % (kDragFrames + kGlideFrames);
    if (step == 0) {
      ys[0] = 160;
      touches->handleTouchesBegin(1, ids, xs, ys);
    } else if (step < kDragFrames) {
      ys[0] += gesture % 2 == 0 ? -3.0f : 3.0f;  // view points, y down: up first
      touches->handleTouchesMove(1, ids, xs, ys);
    } else if (step == kDragFrames) {
      touches->handleTouchesEnd(1, ids, xs, ys);
      ++gesture;
    }
    director->mainLoop(1.0f / 60);
    ++frame;
  }
  state.counters["allocs/frame"] = perIteration(state, qzbench::allocations() - before);
  endScene(director);
}
BENCHMARK(BM_ScrollBox1000RowsDragAndGlideFrame)->Iterations(1800);

// The same rows stacked in a plain node: the drawing without the box.
void BM_PlainNode1000RowsFrame(benchmark::State& state) {
  Director* director = startDirector();
  engine::Scene* scene = engine::Scene::create();
  Node* rows = Node::create();
  rows->setPosition(Point(20, 300));
  for (int i = 0; i < kRows; ++i) {
    engine::LayerColor* r = row(i);
    r->setPosition(Point(0, -20.0f * float(i + 1)));
    rows->addChild(r);
  }
  scene->addChild(rows);
  runScene(director, scene);
  director->mainLoop(1.0f / 60);
  uint64_t before = qzbench::allocations();
  for (auto _ : state) director->mainLoop(1.0f / 60);
  state.counters["allocs/frame"] = perIteration(state, qzbench::allocations() - before);
  endScene(director);
}
BENCHMARK(BM_PlainNode1000RowsFrame)->Iterations(1800);

void BM_ScrollBoxUpdateInset1000Rows(benchmark::State& state) {
  startDirector();
  QZGUI::QZScrollBox* box = listOfRows();
  box->retain();
  uint64_t before = qzbench::allocations();
  for (auto _ : state) box->updateInset();
  state.counters["allocs/call"] = perIteration(state, qzbench::allocations() - before);
  box->release();
}
BENCHMARK(BM_ScrollBoxUpdateInset1000Rows);

// 1,000 inserts into a fresh tree per iteration, at the top level or under
// one parent; the last insert is timed on its own.
void treeInserts(benchmark::State& state, bool underOneParent) {
  startDirector();
  double lastSeconds = 0;
  for (auto _ : state) {
    QZGUI::QZTreeCtrl* tree = QZGUI::QZTreeCtrl::create(Size(300, 280));
    int parent = QZGUI::QZTVI_ROOT;
    if (underOneParent) parent = tree->insertItem("parent", "Arial", 14, parent, QZGUI::QZTVI_LAST);
    for (int i = 0; i < kRows; ++i) {
      auto start = std::chrono::steady_clock::now();
      tree->insertItem("item", "Arial", 14, parent, QZGUI::QZTVI_LAST);
      if (i == kRows - 1)
        lastSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(tree->getCount());
    state.PauseTiming();
    engine::AutoreleasePool::sharedPool()->clear();
    state.ResumeTiming();
  }
  state.counters["last_insert_us"] = lastSeconds * 1e6;
}

void BM_Tree1000TopLevelInserts(benchmark::State& state) {
  treeInserts(state, false);
}
BENCHMARK(BM_Tree1000TopLevelInserts)->Unit(benchmark::kMillisecond);

void BM_Tree1000InsertsUnderOneParent(benchmark::State& state) {
  treeInserts(state, true);
}
BENCHMARK(BM_Tree1000InsertsUnderOneParent)->Unit(benchmark::kMillisecond);

// The 1,000 labels of those rows alone: what the inserts cost beyond them.
void BM_1000RowLabels(benchmark::State& state) {
  startDirector();
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i)
      benchmark::DoNotOptimize(engine::LabelTTF::create("item", "Arial", 14));
    state.PauseTiming();
    engine::AutoreleasePool::sharedPool()->clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_1000RowLabels)->Unit(benchmark::kMillisecond);

// One iteration opens or closes (in turn) a node with 500 children.
void BM_TreeToggleNodeWith500Children(benchmark::State& state) {
  startDirector();
  QZGUI::QZTreeCtrl* tree = QZGUI::QZTreeCtrl::create(Size(300, 280));
  tree->retain();
  int parent = tree->insertItem("parent", "Arial", 14, QZGUI::QZTVI_ROOT, QZGUI::QZTVI_LAST);
  for (int i = 0; i < 500; ++i) tree->insertItem("item", "Arial", 14, parent, QZGUI::QZTVI_LAST);
  for (auto _ : state) tree->setItemExpandStatus(parent, QZGUI::QZTVE_TOGGLE);
  tree->release();
}
BENCHMARK(BM_TreeToggleNodeWith500Children);

}  // namespace
