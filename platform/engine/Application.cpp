/*
 * Keeps a global pointer to the latest application created and forwards launch and frame interval
 * calls.
 */
#include "platform/engine/Application.h"

#include "platform/engine/Director.h"
#include "platform/engine/EngineLog.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}

Application::Application() {
  if (g_application) engineLog(kLogWarn, "a second application replaces the first");
  g_application = this;
}

Application::~Application() {
  // An application that was already replaced must not clear the pointer to its successor when it
  // is destroyed.
  if (g_application == this) g_application = nullptr;
}

Application* Application::sharedApplication() {
  return g_application;
}

void Application::setAnimationInterval(double seconds) {
  Director::sharedDirector()->setAnimationInterval(seconds);
}

// Returns right after launching; there is no loop in here.
int Application::run() {
  return applicationDidFinishLaunching() ? 0 : -1;
}

}  // namespace engine
