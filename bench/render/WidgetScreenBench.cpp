// A frame of the widget demo's screen (its layout of buttons, boxes, bars,
// text fields, rich text and a joystick over a colour layer) through the
// director's frame loop, with quad batching and the GL state cache on and
// off: frame time, and the frame's draw calls, texture binds and program
// switches.
#include <benchmark/benchmark.h>

#include "bench/support/QZRenderCounters.h"
#include "platform/engine/Director.h"
#include "platform/render/GLState.h"
#include "platform/render/GLView.h"
#include "platform/render/QuadBatch.h"
#include "tools/qzhost/WidgetDemoApplication.h"

namespace {

engine::Director* startScreen() {
  static qzhost::WidgetDemoApplication* demo = nullptr;
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (!view->isOpenGLReady()) view->setFrameSize(800, 480);
  engine::Director* director = engine::Director::sharedDirector();
  director->setOpenGLView(view);
  if (!demo) {
    demo = new qzhost::WidgetDemoApplication(QZ_DEMO_WIDGETS);  // lives to the end
    if (demo->run() != 0) return nullptr;
  }
  return director;
}

void BM_WidgetScreenFrame(benchmark::State& state) {
  engine::Director* director = startScreen();
  if (!director) {
    state.SkipWithError("the widget demo did not start");
    return;
  }
  engine::QuadBatch::setEnabled(state.range(0) != 0);
  engine::GLState::setCacheEnabled(state.range(1) != 0);
  director->mainLoop(0);
  for (auto _ : state) {
    director->mainLoop(0);
    glFinish();
  }
  qzbench::reportRenderStatistics(state, director->getFrameStatistics());
  engine::QuadBatch::setEnabled(true);
  engine::GLState::setCacheEnabled(true);
}
BENCHMARK(BM_WidgetScreenFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"batch", "cache"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
