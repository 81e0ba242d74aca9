// The application base: the host creates one, runs it (which launches it)
// and then calls Director::mainLoop once per frame; it tells it when the
// application goes to the background and comes back.
#pragma once

namespace engine {

class Application {
 public:
  // Registers this object as the one application.
  Application();
  virtual ~Application();
  static Application* sharedApplication();

  // Once, when the application loop starts and the view exists.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;

  // Sets the director's frame interval in seconds.
  virtual void setAnimationInterval(double seconds);

  // Launches; returns 0 when launching succeeded, -1 otherwise.
  int run();
};

}  // namespace engine
