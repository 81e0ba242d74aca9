/*
 * Starts the game by pointing the engine at the package and writable folder and then announcing
 * the surface size, printing the reason when either step fails.
 */
#include "GameHost.h"

#include <cstdio>
#include <string>

#include "qzcore/core/qzCoreApp.h"
#include "qzgame/app/QZEngineEntry.h"

namespace qzhost {

bool startGame(const HostOptions& options) {
  std::string error;
  if (!qzgame::useApplicationFiles(options.game, options.writable, error)) {
    std::fprintf(stderr, "qzhost: %s\n", error.c_str());
    return false;
  }
  qzgame::surfaceReady(options.width, options.height);
  // No result is read from surfaceReady(); a core app that is still null is the sign of a failed
  // launch.
  if (g_pCoreApp == nullptr) {
    std::fprintf(stderr, "qzhost: the game did not start\n");
    return false;
  }
  std::printf("qzhost: game started from %s\n", options.game.c_str());
  return true;
}

}  // namespace qzhost
