// The director's frame step with a view, the application launch and end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLViewProtocol.h"
#include "platform/engine/Scene.h"

using namespace engine;

namespace {

// Drives the shared Director through frames, a stop and its end, then launches an application
// through run(). The fake view and the scene append to one log, so the order of begin, draw and
// end within a frame can be compared as a list. The Director outlives both tests, so what one test
// sets in it is still there for the next.
struct FakeView : GLViewProtocol {
  Size getDesignResolutionSize() const override { return Size(480, 320); }
  Size getVisibleSize() const override { return Size(460, 320); }
  Point getVisibleOrigin() const override { return Point(10, 0); }
  void beginFrame() override { log.push_back("begin"); }
  void endFrame() override { log.push_back("end"); }
  void end() override { log.push_back("view ended"); }
  std::vector<std::string> log;
};

struct DrawnScene : Scene {
  static DrawnScene* make(std::vector<std::string>* log) {
    DrawnScene* s = new DrawnScene();
    s->init();
    // Must be set before the scene runs, as draw() and exitScene() use the pointer unchecked.
    s->m_log = log;
    s->autorelease();
    return s;
  }
  void draw() override { m_log->push_back("draw"); }
  void exitScene() override {
    m_log->push_back("exit");
    Scene::exitScene();
  }
  std::vector<std::string>* m_log = nullptr;
};

struct Game : Application {
  bool applicationDidFinishLaunching() override {
    ++launches;
    // The last test reads this 0.025 back from the Director, which shows that the application's
    // setting reaches it.
    setAnimationInterval(0.025);
    return true;
  }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
  int launches = 0;
};

}  // namespace

TEST(DirectorTest, FramesDrawThroughTheViewAndEndCleansUp) {
  Director* director = Director::sharedDirector();
  FakeView view;
  director->setOpenGLView(&view);
  // The window takes the design size; the visible part leaves 10 units on either side (10 + 460 +
  // 10 = 480).
  EXPECT_EQ(director->getWinSize(), Size(480, 320));
  EXPECT_EQ(director->getVisibleSize(), Size(460, 320));
  EXPECT_EQ(director->getVisibleOrigin(), Point(10, 0));

  director->runWithScene(DrawnScene::make(&view.log));
  director->mainLoop(0.025f);
  EXPECT_EQ(view.log, (std::vector<std::string>{"begin", "draw", "end"}));
  EXPECT_EQ(AutoreleasePool::sharedPool()->count(), 0u);  // drained at the end of the frame

  view.log.clear();
  director->stopAnimation();
  director->mainLoop(0.025f);
  EXPECT_TRUE(view.log.empty());  // stopped: nothing drawn
  director->startAnimation();

  // The log was cleared above and the stopped frame added nothing, so the two entries expected
  // below come from ending alone: the scene leaves before the view is ended, and no frame is
  // begun.
  director->end();
  director->mainLoop(0.025f);
  EXPECT_EQ(view.log, (std::vector<std::string>{"exit", "view ended"}));
  EXPECT_TRUE(director->hasEnded());
  EXPECT_EQ(director->getRunningScene(), nullptr);
  EXPECT_EQ(director->getOpenGLView(), nullptr);
  director->startAnimation();
}

TEST(DirectorTest, RunLaunchesTheApplication) {
  Game game;
  EXPECT_EQ(Application::sharedApplication(), &game);
  EXPECT_EQ(game.run(), 0);
  EXPECT_EQ(game.launches, 1);
  EXPECT_DOUBLE_EQ(Director::sharedDirector()->getAnimationInterval(), 0.025);
}
