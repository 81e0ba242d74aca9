#include "GameHost.h"

#include <cstdio>
#include <string>

#include "common/utils/file_help.h"
#include "platform/engine/FileUtils.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzgame/app/QZEngineEntry.h"

namespace qzhost {

bool startGame(const HostOptions& options) {
  engine::PackageFileUtils* files = new engine::PackageFileUtils();
  if (!files->openApplicationPackage(options.game)) {
    delete files;
    std::fprintf(stderr, "qzhost: cannot open the application package %s\n", options.game.c_str());
    return false;
  }
  std::string writable = options.writable;
  if (writable.back() != '/') writable += '/';
  if (!check_path(writable.c_str())) {
    delete files;
    std::fprintf(stderr, "qzhost: cannot make the writable folder %s\n", writable.c_str());
    return false;
  }
  files->setWritablePath(writable);
  engine::FileUtils::setSharedFileUtils(files);
  qzgame::surfaceReady(options.width, options.height);
  if (g_pCoreApp == nullptr) {
    std::fprintf(stderr, "qzhost: the game did not start\n");
    return false;
  }
  std::printf("qzhost: game started from %s\n", options.game.c_str());
  return true;
}

}  // namespace qzhost
