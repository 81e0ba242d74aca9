/*
 * Points the engine at a temporary folder and loads a generated open map from it, so a harness
 * needs no game data.
 */
#include "tests/worldsupport/FuzzFolder.h"

#include <string>

#include "platform/engine/FileUtils.h"
#include "platform/log/SystemLog.h"
#include "qzgame/map/GameMap.h"
#include "tests/support/MapWriter.h"

namespace worldtest {

void useFuzzFolder(const QZTempDir& dir) {
  SystemLog::set_echo(false);
  engine::FileUtils* files = engine::FileUtils::sharedFileUtils();
  files->setWritablePath(dir.path());
  files->setSearchPaths({dir.path() + "/"});
}

void loadOpenMap(const QZTempDir& dir, int w, int h) {
  std::string path =
      dir.write("clientdata/map/fuzz.dkm", qztest::mapFile(qztest::MapSpec::open(w, h)));
  GameMap::shareInstance()->loadFile(path.c_str());
  // Clears the loading flag by hand once loadFile has returned, so the map does not stay marked as
  // loading.
  GameMap::shareInstance()->setLoadingMap(false);
}

}  // namespace worldtest
