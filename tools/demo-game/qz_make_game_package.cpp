// Writes the demo game's application package: a zip whose "assets/"
// entries are what the shell ships, the start script
// "platform/preMain.lua", the scripts it loads ("demo/NAME.lua", each by
// its file name) and a packaged asset store "platform/master.spk" (the
// real store format, with its schemes and version digest).
//
//   qz_make_game_package PRE_MAIN.lua OUT_DIR [SCRIPT.lua ...]
//                                                writes OUT_DIR/game.apk
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/storage/Sqlite3Storage.h"
#include "tests/support/ZipPackageWriter.h"
#include "tools/cli/QZCommandLine.h"

namespace {

bool readFile(const std::string& sPath, std::string* pOut) {
  std::ifstream in(sPath, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  // An empty file inserts nothing and sets the fail bit on text, not on in; the result is then an
  // empty string and still a success.
  text << in.rdbuf();
  *pOut = text.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qzcli::QZCommandLine cli(
      argv[0],
      "Writes the demo game's application package OUT_DIR/game.apk: the start\n"
      "script, the scripts it loads (\"demo/NAME.lua\") and a packaged store.");
  std::string sPreMain, sOutDir;
  std::vector<std::string> vScripts;
  cli.addPositional("PRE_MAIN.lua", "the start script, \"platform/preMain.lua\" of the package",
                    &sPreMain);
  cli.addPositional("OUT_DIR", "the folder game.apk goes to (an existing folder)", &sOutDir);
  cli.addRest("SCRIPT.lua", "a script the start script loads, as \"demo/\" and its file name",
              &vScripts);
  // Help gives 0 and a wrong invocation 2, both of which end the program; only -1 goes on.
  if (const int code = cli.parse(argc, argv); code >= 0) return code;
  struct stat st;
  // A positional has no taker to check it, so the folder is tested here. Using fail() gives the
  // same message form and exit code 2 as a wrong option.
  if (stat(sOutDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return cli.fail(sOutDir, "no such folder");
  const std::string sOut = sOutDir + "/";
  std::string sScript, sStore;
  // The scripts are read before the store is created, so an unreadable one ends the run with no
  // store file begun.
  if (!readFile(sPreMain, &sScript)) return cli.failFile(sPreMain, "cannot read the start script");
  std::vector<std::pair<std::string, std::string>> vEntries{
      {"assets/platform/preMain.lua", sScript}};
  for (const std::string& sPath : vScripts) {
    // Without a slash nSlash is npos, and npos + 1 wraps to 0, which keeps the whole name. For
    // "a/b.lua" it is 1, and substr(2) gives "b.lua".
    const size_t nSlash = sPath.find_last_of('/');
    std::string sText;
    if (!readFile(sPath, &sText)) return cli.failFile(sPath, "cannot read the script");
    vEntries.push_back({"assets/demo/" + sPath.substr(nSlash + 1), sText});
  }
  const std::string sStorePath = sOut + "master.spk";
  // The store is a working file beside the package. One left by an earlier run is removed so that
  // its contents can't carry over into this package.
  std::remove(sStorePath.c_str());
  Sqlite3Storage* pStore = Sqlite3Storage::shareInstance();
  // The storage must be set before the schemes and the digest are saved; the chain stops at the
  // first step that fails.
  if (!pStore->setDefaultStorage(sStorePath.c_str()) ||
      !pStore->saveFileSchemes(nullptr, {"ui", "anim", "map", "clientdata", "human", "monster",
                                         "otherentity", "tables"}) ||
      !pStore->setStorageVersionMD5(nullptr, "00000000000000000000000000000000")) {
    return cli.failFile(sStorePath, "cannot write the store");
  }
  // The store goes into the zip as the bytes of its file, so it is flushed before being read back.
  pStore->flush();
  const bool bRead = readFile(sStorePath, &sStore);
  vEntries.push_back({"assets/platform/master.spk", sStore});
  // bRead is tested first, so a store that could not be read back never reaches writeZip() as an
  // empty entry.
  if (!bRead || !qztest::writeZip(sOut + "game.apk", vEntries)) {
    return cli.failFile(sOut + "game.apk", "cannot write the package");
  }
  // The package now holds its own copy of the store.
  std::remove(sStorePath.c_str());
  std::printf("%sgame.apk: preMain.lua (%u bytes), %d scripts, master.spk (%u bytes)\n",
              sOut.c_str(), unsigned(sScript.size()), int(vScripts.size()),
              unsigned(sStore.size()));
  return 0;
}
