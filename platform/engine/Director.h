// The director: window and visible sizes, the running scene, the frame
// interval, and the frame step (mainLoop) that runs the scheduler and the
// actions, draws the running scene and drains the autorelease pool.
#pragma once

#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"
#include "platform/render/RenderStatistics.h"

namespace engine {

class ActionManager;
class GLViewProtocol;
class Scene;
class Scheduler;
class TouchDispatcher;

class Director : public Object {
 public:
  static Director* sharedDirector();

  // The view is not owned.
  void setOpenGLView(GLViewProtocol* view);
  GLViewProtocol* getOpenGLView() const { return m_pView; }

  // The window size in points: the view's design size, else the size given
  // here (default 960 x 640).
  Size getWinSize() const;
  void setWinSize(const Size& size) { m_obWinSize = size; }
  Size getWinSizeInPixels() const;
  Size getVisibleSize() const;
  Point getVisibleOrigin() const;
  float getContentScaleFactor() const { return m_fContentScaleFactor; }
  void setContentScaleFactor(float scale);
  // View coordinates (y down) to scene coordinates (y up) and back.
  Point convertToGL(const Point& viewPoint) const;
  Point convertToUI(const Point& glPoint) const;

  // The scene is shown from the next frame on; the old one exits and is
  // cleaned up then.
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return m_pRunningScene; }

  void setAnimationInterval(double seconds);
  double getAnimationInterval() const { return m_dAnimationInterval; }
  // While stopped, mainLoop does nothing but drain the pool.
  void stopAnimation() { m_bAnimating = false; }
  void startAnimation() { m_bAnimating = true; }
  bool isAnimating() const { return m_bAnimating; }
  void setDisplayStats(bool display) { m_bDisplayStats = display; }
  bool isDisplayStats() const { return m_bDisplayStats; }
  // Ends at the next frame: the scene exits and is released, every
  // schedule and action stops, the view is told to end.
  void end() { m_bPurgeRequested = true; }
  bool hasEnded() const { return m_bEnded; }

  Scheduler* getScheduler() const { return m_pScheduler; }
  ActionManager* getActionManager() const { return m_pActionManager; }
  TouchDispatcher* getTouchDispatcher() const { return m_pTouchDispatcher; }

  // One frame with the given delta in seconds.
  void mainLoop(float delta);
  unsigned int getTotalFrames() const { return m_uTotalFrames; }
  // Seconds of the last frame step.
  float getDeltaTime() const { return m_fDeltaTime; }
  // What the last frame drawn asked of GL (draw calls, vertices, texture
  // binds, program switches, distinct textures).
  const RenderStatistics& getFrameStatistics() const { return m_sFrameStatistics; }

 private:
  Director();
  ~Director() override;
  void setNextScene();
  void purge();

  GLViewProtocol* m_pView = nullptr;
  Scheduler* m_pScheduler;
  ActionManager* m_pActionManager;
  TouchDispatcher* m_pTouchDispatcher;
  Scene* m_pRunningScene = nullptr;
  Scene* m_pNextScene = nullptr;
  Size m_obWinSize{960.f, 640.f};
  float m_fContentScaleFactor = 1.f;
  double m_dAnimationInterval = 1.0 / 60.0;
  float m_fDeltaTime = 0.f;
  unsigned int m_uTotalFrames = 0;
  RenderStatistics m_sFrameStatistics;
  bool m_bAnimating = true;
  bool m_bDisplayStats = false;
  bool m_bPurgeRequested = false;
  bool m_bEnded = false;
};

}  // namespace engine
