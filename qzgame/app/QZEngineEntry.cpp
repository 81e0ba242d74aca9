#include "qzgame/app/QZEngineEntry.h"

#include "common/log/QZLog.h"
#include "platform/engine/Director.h"
#include "platform/render/GLView.h"
#include "qzgame/app/QZGameDelegate.h"

namespace qzgame {

void surfaceReady(int nWidth, int nHeight) {
  engine::Director* pDirector = engine::Director::sharedDirector();
  if (pDirector->getOpenGLView() != nullptr) return;
  if (!engine::GLView::sharedOpenGLView()->setFrameSize(static_cast<float>(nWidth),
                                                        static_cast<float>(nHeight))) {
    QZSingleton<QZLog>::get_instance().error(" ... surfaceReady: no GL view of %d x %d", nWidth,
                                             nHeight);
    return;
  }
  // The delegate lives as long as the process (the engine's one application).
  QZGameDelegate* pDelegate = new QZGameDelegate();
  pDelegate->run();
}

void stepFrame() {
  engine::Director* pDirector = engine::Director::sharedDirector();
  pDirector->mainLoop(static_cast<float>(pDirector->getAnimationInterval()));
}

void enterBackground() {
  if (engine::Application* pApp = engine::Application::sharedApplication())
    pApp->applicationDidEnterBackground();
}

void enterForeground() {
  if (engine::Application* pApp = engine::Application::sharedApplication())
    pApp->applicationWillEnterForeground();
}

}  // namespace qzgame
