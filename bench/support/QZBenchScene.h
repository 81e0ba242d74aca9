// The running scene the widget benchmarks draw: the shared offscreen view at
// a given size, the widget library's entry, and a scene run and ended for
// one frame each.
#pragma once

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLView.h"
#include "qzgui/base/QZWidgetLibrary.h"

namespace qzbench {

inline engine::Director* startDirector(float width, float height) {
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (!view->isOpenGLReady()) view->setFrameSize(width, height);
  engine::Director* director = engine::Director::sharedDirector();
  director->setOpenGLView(view);
  QZGUI::initWidgetLibrary();
  return director;
}

inline void runScene(engine::Director* director, engine::Scene* scene) {
  director->runWithScene(scene);
  director->mainLoop(0);
}

inline void endScene(engine::Director* director) {
  director->end();
  director->mainLoop(0);
}

}  // namespace qzbench
