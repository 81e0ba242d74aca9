// Widget costs on llvmpipe: frames of a tree of clipped widgets beside the
// same tree of plain nodes (time and heap allocations per frame), and one
// touch offered to 500 registered widgets of which one claims it, beside
// the same with bare touch nodes.
#include <benchmark/benchmark.h>

#include "bench/support/QZAllocCounter.h"
#include "bench/support/QZBenchScene.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/render/GLView.h"
#include "platform/render/LayerColor.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/base/QZWidgetLibrary.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Point;
using engine::Size;

constexpr float kW = 480, kH = 320;

Director* startDirector() {
  return qzbench::startDirector(kW, kH);
}
using qzbench::endScene;
using qzbench::runScene;

// 10 chains of 5 nested boxes (50 in all), each leaf a small colour layer.
template <typename MakeBox>
engine::Scene* nestedTree(MakeBox makeBox) {
  engine::Scene* scene = engine::Scene::create();
  for (int chain = 0; chain < 10; ++chain) {
    Node* parent = scene;
    for (int depth = 0; depth < 5; ++depth) {
      Node* box = makeBox();
      box->setPosition(Point(depth == 0 ? 40.0f * chain : 2.0f, depth == 0 ? 20.0f : 2.0f));
      box->setContentSize(Size(40, 40));
      parent->addChild(box);
      parent = box;
    }
    parent->addChild(engine::LayerColor::create(engine::Color4B(200, 50, 50, 255), 30, 30));
  }
  return scene;
}

void frames(benchmark::State& state, engine::Scene* scene) {
  Director* director = startDirector();
  runScene(director, scene);
  director->mainLoop(1.0f / 60);  // first-frame work out of the way
  uint64_t before = qzbench::allocations();
  for (auto _ : state) director->mainLoop(1.0f / 60);
  state.counters["allocs/frame"] =
      double(qzbench::allocations() - before) / double(state.iterations() ? state.iterations() : 1);
  endScene(director);
}

void BM_FrameClippedWidgets50x5(benchmark::State& state) {
  startDirector();
  frames(state, nestedTree([] {
           QZGUI::QZWidget* w = QZGUI::QZWidget::create();
           w->setClippingToBounds(true);
           return w;
         }));
}
BENCHMARK(BM_FrameClippedWidgets50x5)->Iterations(1000);

void BM_FramePlainNodes50x5(benchmark::State& state) {
  startDirector();
  frames(state, nestedTree([] { return Node::create(); }));
}
BENCHMARK(BM_FramePlainNodes50x5)->Iterations(1000);

// 500 registered touch targets in a 25 x 20 grid of 16-point cells; the
// touch lands on one of them.
template <typename MakeTarget>
void touches(benchmark::State& state, MakeTarget makeTarget) {
  Director* director = startDirector();
  engine::Scene* scene = engine::Scene::create();
  for (int i = 0; i < 500; ++i) {
    QZGUI::QZTouchNode* t = makeTarget();
    t->setPosition(Point(float(i % 25) * 16, float(i / 25) * 16));
    t->setContentSize(Size(15, 15));
    t->setTouchEnabled(true);
    scene->addChild(t);
  }
  runScene(director, scene);
  engine::TouchDispatcher* dispatcher = director->getTouchDispatcher();
  const int ids[1] = {1};
  const float xs[1] = {8 + 16 * 12}, ys[1] = {kH - (8 + 16 * 10)};
  uint64_t before = qzbench::allocations();
  for (auto _ : state) {
    dispatcher->handleTouchesBegin(1, ids, xs, ys);
    dispatcher->handleTouchesEnd(1, ids, xs, ys);
  }
  state.counters["allocs/touch"] =
      double(qzbench::allocations() - before) / double(state.iterations() ? state.iterations() : 1);
  state.counters["delegates"] = dispatcher->delegateCount();
  endScene(director);
}

void BM_TouchOffered500Widgets(benchmark::State& state) {
  touches(state, [] { return QZGUI::QZWidget::create(); });
}
BENCHMARK(BM_TouchOffered500Widgets);

void BM_TouchOffered500TouchNodes(benchmark::State& state) {
  touches(state, [] {
    QZGUI::QZTouchNode* n = new QZGUI::QZTouchNode();
    n->autorelease();
    return n;
  });
}
BENCHMARK(BM_TouchOffered500TouchNodes);

}  // namespace
