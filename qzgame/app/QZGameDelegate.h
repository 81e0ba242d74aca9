#pragma once
// The engine's application for this game: launching makes the game
// application (g_pCoreApp), gives the director the shared view at 40
// frames a second and starts the game; background and foreground stop and
// start the animation and pause and resume the music.
#include "platform/engine/Application.h"

class QZGameDelegate : public engine::Application {
 public:
  QZGameDelegate() = default;
  // Ends the audio engine (its players go).
  ~QZGameDelegate() override;

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
};
