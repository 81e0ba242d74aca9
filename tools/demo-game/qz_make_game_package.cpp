// Writes the demo game's application package: a zip whose "assets/"
// entries are what the shell ships, the start script
// "platform/preMain.lua", the scripts it loads ("demo/NAME.lua", each by
// its file name) and a packaged asset store "platform/master.spk" (the
// real store format, with its schemes and version digest).
//
//   qz_make_game_package PRE_MAIN.lua OUT_DIR [SCRIPT.lua ...]
//                                                writes OUT_DIR/game.apk
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/storage/Sqlite3Storage.h"
#include "tests/support/ZipPackageWriter.h"

namespace {

bool readFile(const std::string& sPath, std::string* pOut) {
  std::ifstream in(sPath, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *pOut = text.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qz_make_game_package PRE_MAIN.lua OUT_DIR [SCRIPT.lua ...]\n");
    return 2;
  }
  const std::string sOut = std::string(argv[2]) + "/";
  std::string sScript, sStore;
  if (!readFile(argv[1], &sScript)) {
    std::fprintf(stderr, "qz_make_game_package: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<std::pair<std::string, std::string>> vEntries{
      {"assets/platform/preMain.lua", sScript}};
  for (int i = 3; i < argc; ++i) {
    const std::string sPath = argv[i];
    const size_t nSlash = sPath.find_last_of('/');
    std::string sText;
    if (!readFile(sPath, &sText)) {
      std::fprintf(stderr, "qz_make_game_package: cannot read %s\n", argv[i]);
      return 1;
    }
    vEntries.push_back({"assets/demo/" + sPath.substr(nSlash + 1), sText});
  }
  const std::string sStorePath = sOut + "master.spk";
  std::remove(sStorePath.c_str());
  Sqlite3Storage* pStore = Sqlite3Storage::shareInstance();
  if (!pStore->setDefaultStorage(sStorePath.c_str()) ||
      !pStore->saveFileSchemes(nullptr, {"ui", "anim", "map", "clientdata", "human", "monster",
                                         "otherentity", "tables"}) ||
      !pStore->setStorageVersionMD5(nullptr, "00000000000000000000000000000000")) {
    std::fprintf(stderr, "qz_make_game_package: cannot write the store %s\n", sStorePath.c_str());
    return 1;
  }
  pStore->flush();
  const bool bRead = readFile(sStorePath, &sStore);
  vEntries.push_back({"assets/platform/master.spk", sStore});
  if (!bRead || !qztest::writeZip(sOut + "game.apk", vEntries)) {
    std::fprintf(stderr, "qz_make_game_package: cannot write %sgame.apk\n", sOut.c_str());
    return 1;
  }
  std::remove(sStorePath.c_str());
  std::printf("%sgame.apk: preMain.lua (%u bytes), %d scripts, master.spk (%u bytes)\n",
              sOut.c_str(), unsigned(sScript.size()), argc - 3, unsigned(sStore.size()));
  return 0;
}
