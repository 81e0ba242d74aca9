/*
 * Ties the platform's life cycle to the game: launching ends in the first script, and leaving and
 * returning switch frames and music together.
 */
#include "qzgame/app/QZGameDelegate.h"

#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/render/GLView.h"
#include "qzgame/app/QZGameApp.h"

namespace {
constexpr double kFrameInterval = 0.025;  // 40 frames a second
}

QZGameDelegate::~QZGameDelegate() {
  engine::AudioEngine::end();
}

bool QZGameDelegate::applicationDidFinishLaunching() {
  QZGameApp* pApp = new QZGameApp();
  // Set before start, because the scripts that start runs find the application through this
  // pointer.
  g_pCoreApp = pApp;
  engine::Director* pDirector = engine::Director::sharedDirector();
  // The director needs its view before start sets the design resolution on that same view.
  pDirector->setOpenGLView(engine::GLView::sharedOpenGLView());
  pDirector->setDisplayStats(false);
  pDirector->setAnimationInterval(kFrameInterval);
  pApp->start();
  return true;
}

void QZGameDelegate::applicationDidEnterBackground() {
  engine::Director::sharedDirector()->stopAnimation();
  engine::AudioEngine::sharedEngine()->pauseBackgroundMusic();
}

void QZGameDelegate::applicationWillEnterForeground() {
  engine::Director::sharedDirector()->startAnimation();
  engine::AudioEngine::sharedEngine()->resumeBackgroundMusic();
}
