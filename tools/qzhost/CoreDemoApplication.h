// The first demo: the core runs inside qzhost against local servers. It
// connects to the game server (the state changes by name), runs the update
// into a fresh asset store, then loads the UI atlas, the map tiles and the
// animation package from the store and plays the animation on screen.
#pragma once

#include <string>

#include "platform/engine/Application.h"

namespace qzhost {

struct CoreDemoSettings {
  std::string resourceUrl;  // base URL of the assets, ends in "/"
  std::string serverHost = "127.0.0.1";
  int serverPort = 0;
  std::string storePath;     // the fresh asset store file
  std::string writablePath;  // ends in "/"
  std::string preload = "ui;anim;map";
};

// Reads "key=value" lines: url, host, port, store, writable, preload,
// captures.
bool loadCoreDemoSettings(const std::string& path, CoreDemoSettings* settings);

class CoreDemoApplication : public engine::Application {
 public:
  explicit CoreDemoApplication(const CoreDemoSettings& settings) : m_Settings(settings) {}
  ~CoreDemoApplication();
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
  // The caption on screen before each frame: what the frame shows.
  void beforeFrame();
  // Frames drawn since the animation began to play (the frames the
  // captures every N frames count); done once it played kPlayFrames.
  static constexpr int kPlayFrames = 160;
  static int playedFrames();
  static bool done();
  static std::string caption();
  // The caption of the frame drawn last.
  static const std::string& shownCaption();
  // Logs what the demo reached; 0 when the scene was shown.
  int finish();

 private:
  CoreDemoSettings m_Settings;
};

}  // namespace qzhost
