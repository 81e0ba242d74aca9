// qzhost: the Linux stand-in for the phone's shell. It creates the
// offscreen GL view at the given size, launches the application, runs the
// director's loop at the frame interval for a number of frames or seconds,
// injects scripted touches and writes screen captures.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CoreDemoApplication.h"
#include "DemoApplication.h"
#include "GameHost.h"
#include "HostCaptures.h"
#include "HostOptions.h"
#include "TouchScript.h"
#include "WidgetDemoApplication.h"
#include "platform/engine/Director.h"
#include "platform/engine/LuaEngine.h"
#include "platform/render/GLView.h"
#include "qzgame/player/LocalPlayer.h"

int main(int argc, char** argv) {
  // One line at a time, also into a pipe: the demo runner shows the lines
  // as they come, and the host's and the scripts' lines stay in order with
  // the system log's.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  qzhost::HostOptions options;
  if (const int code = qzhost::parseOptions(argc, argv, &options); code >= 0) return code;
  std::vector<qzhost::ScriptedTouch> touches;
  if (!options.touchScript.empty() && !qzhost::loadTouchScript(options.touchScript, &touches))
    return 1;  // a missing or broken input file (named on stderr)

  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (!view->setFrameSize(static_cast<float>(options.width), static_cast<float>(options.height))) {
    std::fprintf(stderr, "qzhost: no offscreen GL view of %d x %d\n", options.width,
                 options.height);
    return 1;
  }
  if (options.designWidth > 0)
    view->setDesignResolutionSize(options.designWidth, options.designHeight, options.policy);
  engine::Director* director = engine::Director::sharedDirector();
  const bool game = !options.game.empty();
  if (!game) {
    director->setOpenGLView(view);
    director->setAnimationInterval(options.interval);
  }

  // One application object: the engine keeps the last one made.
  const bool widgets = !options.widgets.empty();
  std::unique_ptr<qzhost::DemoApplication> touchDemo;
  std::unique_ptr<qzhost::CoreDemoApplication> coreDemo;
  std::unique_ptr<qzhost::WidgetDemoApplication> widgetDemo;
  engine::Application* application = nullptr;
  qzhost::HostCaptures captures;
  if (game) {
    // The game as the shell starts it: its package, its writable folder,
    // then the renderer's surface, which makes the delegate and launches.
    if (!qzhost::startGame(options)) return 1;
    application = engine::Application::sharedApplication();
    captures.offerToScripts(engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState());
  } else if (widgets) {
    widgetDemo.reset(new qzhost::WidgetDemoApplication(options.widgets, options.screenScript));
    application = widgetDemo.get();
  } else if (!options.coreDemo.empty()) {
    qzhost::CoreDemoSettings coreSettings;
    if (!qzhost::loadCoreDemoSettings(options.coreDemo, &coreSettings)) {
      std::fprintf(stderr, "qzhost: bad core demo settings %s\n", options.coreDemo.c_str());
      return 2;
    }
    coreDemo.reset(new qzhost::CoreDemoApplication(coreSettings));
    application = coreDemo.get();
  } else {
    touchDemo.reset(new qzhost::DemoApplication());
    application = touchDemo.get();
  }
  if (!game && application->run() != 0) {
    std::fprintf(stderr, "qzhost: the application did not launch\n");
    return 1;
  }
  double interval = director->getAnimationInterval();
  int frames =
      options.frames > 0 ? options.frames : static_cast<int>(options.seconds / interval + 0.5);
  auto next = std::chrono::steady_clock::now();
  int status = 0;
  bool loggedIn = false;
  int frame = 0;
  // The core demo's periodic captures count the frames of its animation.
  int counted = 0;
  for (; frame < frames && !director->hasEnded(); ++frame) {
    if (coreDemo && qzhost::CoreDemoApplication::done()) break;
    if (widgets) widgetDemo->beforeFrame(interval);
    if (coreDemo) coreDemo->beforeFrame();
    if (!qzhost::injectTouches(touches, frame)) status = 1;
    director->mainLoop(static_cast<float>(interval));
    // The main player is looked for while a login is expected, until seen.
    if (options.expectLogin && !loggedIn) loggedIn = LocalPlayer::getMainPlayer() != nullptr;
    if (!qzhost::writeCaptures(touches, frame, captures)) status = 1;
    if (!captures.writeAsked(frame)) status = 1;
    counted = coreDemo ? qzhost::CoreDemoApplication::playedFrames() : frame + 1;
    if (options.captureEvery > 0 && counted > 0 && counted % options.captureEvery == 0) {
      char path[1024];
      std::snprintf(path, sizeof path, options.capturePattern.c_str(), counted);
      if (!captures.write(path, "frame " + std::to_string(frame))) status = 1;
      if (coreDemo)
        std::printf("demo: %s shows %s\n", path,
                    qzhost::CoreDemoApplication::shownCaption().c_str());
    }
    if (options.realTime) {
      next += std::chrono::microseconds(static_cast<long long>(interval * 1e6));
      std::this_thread::sleep_until(next);
    }
  }
  const std::string ran = std::to_string(director->getTotalFrames()) + " frames";
  if (!options.capturePath.empty()) {
    if (!captures.write(options.capturePath, ran)) status = 1;
  } else {
    std::printf("qzhost: %s\n", ran.c_str());
  }
  if (options.expectLogin && !loggedIn) {
    std::fprintf(stderr,
                 "qzhost: the game did not get past its login: no player entered the world in %d "
                 "frames (%.1f s)%s\n",
                 frame, frame * interval, director->hasEnded() ? ", and the game ended" : "");
    status = 1;
  }
  if (coreDemo && coreDemo->finish() != 0) status = 1;
  director->end();
  director->mainLoop(0);
  if (widgets || game) engine::LuaEngine::purgeDefaultEngine();
  return status;
}
