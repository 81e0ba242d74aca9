/*
 * Drives the game one frame per mainLoop call: scheduled callbacks run first, then actions, then a
 * pending scene change, then drawing, and last the autorelease pool is drained. Scene changes and
 * shutdown are only recorded when asked for and carried out inside mainLoop, so a callback can
 * request either while the current scene is still in use. Without a view, sizes come from the
 * stored window size and the scene is still visited.
 */
#include "platform/engine/Director.h"

#include "platform/engine/ActionManager.h"
#include "platform/engine/AffineTransform.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GLViewProtocol.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/TouchDispatcher.h"

namespace engine {

Director* Director::sharedDirector() {
  static Director* director = new Director();  // lives to the end of the process
  return director;
}

Director::Director()
    : m_pScheduler(new Scheduler()),
      m_pActionManager(new ActionManager()),
      m_pTouchDispatcher(new TouchDispatcher()) {}

Director::~Director() {
  safeRelease(m_pTouchDispatcher);
  safeRelease(m_pActionManager);
  safeRelease(m_pScheduler);
}

void Director::setOpenGLView(GLViewProtocol* view) {
  m_pView = view;
}

Size Director::getWinSize() const {
  return m_pView ? m_pView->getDesignResolutionSize() : m_obWinSize;
}

Size Director::getWinSizeInPixels() const {
  Size s = getWinSize();
  return Size(s.width * m_fContentScaleFactor, s.height * m_fContentScaleFactor);
}

Size Director::getVisibleSize() const {
  return m_pView ? m_pView->getVisibleSize() : getWinSize();
}

Point Director::getVisibleOrigin() const {
  return m_pView ? m_pView->getVisibleOrigin() : Point();
}

void Director::setContentScaleFactor(float scale) {
  if (scale > 0.f) m_fContentScaleFactor = scale;
}

Point Director::convertToGL(const Point& viewPoint) const {
  // With a window height of 640, a view y of 100 becomes 540; convertToUI applies the same flip,
  // so the two undo each other.
  return Point(viewPoint.x, getWinSize().height - viewPoint.y);
}

Point Director::convertToUI(const Point& glPoint) const {
  return Point(glPoint.x, getWinSize().height - glPoint.y);
}

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  if (m_pRunningScene) {
    engineLog(kLogWarn, "runWithScene: a scene is already running; replacing it");
  }
  replaceScene(scene);
  m_bEnded = false;
  startAnimation();
}

// Holds one pending scene with its own reference. A second request before the next frame releases
// the first scene without entering it.
void Director::replaceScene(Scene* scene) {
  if (!scene || scene == m_pNextScene) return;
  scene->retain();
  safeRelease(m_pNextScene);
  m_pNextScene = scene;
}

void Director::setAnimationInterval(double seconds) {
  if (seconds > 0.0) m_dAnimationInterval = seconds;
}

void Director::setNextScene() {
  Scene* next = m_pNextScene;
  m_pNextScene = nullptr;
  if (m_pRunningScene) {
    m_pRunningScene->exitScene();
    m_pRunningScene->cleanup();
    // If the next scene is this same object, the pending reference keeps it alive through this
    // release.
    m_pRunningScene->release();
  }
  m_pRunningScene = next;  // the reference moves over
  m_pRunningScene->enterScene();
}

void Director::mainLoop(float delta) {
  if (m_bPurgeRequested) {
    purge();
    return;
  }
  if (m_bAnimating) {
    m_fDeltaTime = delta < 0.f ? 0.f : delta;
    m_pScheduler->update(m_fDeltaTime);
    m_pActionManager->update(m_fDeltaTime);
    // Done after the updates, so a scene requested by a callback in this frame is already drawn in
    // this frame.
    if (m_pNextScene) setNextScene();
    RenderCounters::reset();
    if (m_pView) m_pView->beginFrame();
    if (m_pRunningScene) {
      Node::pushVisitTransform(AffineTransform::identity());
      m_pRunningScene->visit();
      Node::popVisitTransform();
    }
    if (m_pView) m_pView->endFrame();
    m_sFrameStatistics = RenderCounters::current();
    ++m_uTotalFrames;
  }
  AutoreleasePool::sharedPool()->clear();
}

// The scene exits while the view is still set, and the view is ended only after the pool has been
// cleared.
void Director::purge() {
  m_bPurgeRequested = false;
  if (m_pRunningScene) {
    m_pRunningScene->exitScene();
    m_pRunningScene->cleanup();
  }
  safeRelease(m_pRunningScene);
  safeRelease(m_pNextScene);
  m_pTouchDispatcher->removeAllDelegates();
  m_pScheduler->unscheduleAll();
  m_pActionManager->removeAllActions();
  AutoreleasePool::sharedPool()->clear();
  if (m_pView) m_pView->end();
  m_pView = nullptr;
  m_bAnimating = false;
  m_bEnded = true;
}

}  // namespace engine
