// Command line of qzhost.
#pragma once

#include <string>

namespace qzhost {

struct HostOptions {
  int width = 800;
  int height = 480;
  float designWidth = 0;  // 0: the frame size
  float designHeight = 0;
  int policy = 1;  // cover without borders
  int frames = 0;  // 0: run by seconds
  float seconds = 0;
  float interval = 0.025f;
  bool realTime = true;  // sleep to the frame interval
  std::string touchScript;
  std::string capturePath;  // at the end
  int captureEvery = 0;     // also every N frames, "%d" in the pattern
  std::string capturePattern;
  std::string coreDemo;      // settings file: run the core demo instead
  std::string widgets;       // folder of the widget demo: run it instead
  std::string screenScript;  // of that folder: build the screen by this script, not the layout
  std::string game;          // application package: start the game from it instead
  std::string writable;      // the game's writable folder
  bool expectLogin = false;  // the game must get past its login
};

// Parses argv: -1 to run; otherwise the exit code, 0 after --help (the
// usage on standard output), 2 after a wrong invocation (named on stderr).
int parseOptions(int argc, char** argv, HostOptions* options);

}  // namespace qzhost
