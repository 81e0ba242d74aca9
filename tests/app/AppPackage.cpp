/*
 * Builds the application packages on disk, makes one the engine's file source, and reads back what
 * the packaged script recorded. Writing the packages also fills the store text that tests later
 * compare against, so that text is empty until then. The script helpers and the readers share the
 * default Lua engine's state, where the recording lives in the global table seen; reading it also
 * empties it.
 */
#include "tests/app/AppPackage.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipPackageWriter.h"

namespace apptest {

namespace {

// Each run starts a fresh seen table, while startCount survives in the same Lua state, so a second
// run leaves it at 2. joined counts with select, so nil arguments still appear, as "nil".
const char kPreMain[] = R"lua(
seen = {}
local function record(text) seen[#seen + 1] = text end
local function joined(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  return table.concat(parts, ",")
end
function showUpdate(...) record("showUpdate(" .. joined(...) .. ")") end
function showCheckUpdate(...) record("showCheckUpdate" .. joined(...)) end
function onServerMessage(category, subId, body)
  record("msg " .. category .. "." .. subId .. ":" .. qztest_bodyLeft(body))
end
function QZDataEventDispatcher_dispatchEvent(...) record("data(" .. joined(...) .. ")") end
Lang = { gold = "Gold" }
startCount = (startCount or 0) + 1
)lua";

std::string s_sStore;

// qztest_bodyLeft(body): the unread bytes of a message body.
int bodyLeft(lua_State* L) {
  // Anything but userdata gives null here and is recorded as -1, distinct from 0 for a body read
  // to its end.
  const QZStreamBuffer* pBody = static_cast<const QZStreamBuffer*>(lua_touserdata(L, 1));
  lua_pushinteger(L, pBody != nullptr ? pBody->get_data_size() : -1);
  return 1;
}

lua_State* state() {
  return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

}  // namespace

bool writePackages(const std::string& sFolder) {
  s_sStore = "SQLite format 3 stand-in: the packaged store's bytes ";
  for (int i = 0; i < 2000; ++i) s_sStore += char('a' + i % 26);
  const std::string sPlatform = "assets/platform/";
  if (!qztest::writeZip(sFolder + "game.apk", {{sPlatform + "preMain.lua", kPreMain},
                                               {sPlatform + "master.spk", s_sStore}}) ||
      !qztest::writeZip(sFolder + "nostore.apk", {{sPlatform + "preMain.lua", kPreMain}}))
    return false;
  // A stored entry whose bytes are changed after writing: its CRC fails.
  const std::string sBad = sFolder + "bad.apk";
  // Stored without compression, so the search below can find the store's text literally in the
  // archive.
  if (!qztest::writeZip(sBad, {{sPlatform + "master.spk", s_sStore}}, /*stored=*/true))
    return false;
  std::string sZip = QZTempDir::read(sBad);
  const size_t nAt = sZip.find("stand-in");
  if (nAt == std::string::npos) return false;
  // One byte is replaced in place, which keeps the length and so every offset in the archive.
  sZip[nAt] = 'S';
  FILE* pFile = std::fopen(sBad.c_str(), "wb");
  if (pFile == nullptr) return false;
  const bool bOk = std::fwrite(sZip.data(), 1, sZip.size(), pFile) == sZip.size();
  // fclose comes first so that the file is closed even after a short write.
  return std::fclose(pFile) == 0 && bOk;
}

const std::string& packagedStore() {
  return s_sStore;
}

void registerScriptHelpers() {
  lua_register(state(), "qztest_bodyLeft", &bodyLeft);
}

bool usePackage(const std::string& sPath) {
  engine::PackageFileUtils* pFiles = new engine::PackageFileUtils();
  // Both settings are read from the current utilities before these are replaced; a failed open
  // leaves the current ones in use.
  const std::string sWritable = engine::FileUtils::sharedFileUtils()->getWritablePath();
  const std::vector<std::string> vSearch = engine::FileUtils::sharedFileUtils()->getSearchPaths();
  if (!pFiles->openApplicationPackage(sPath)) {
    delete pFiles;
    return false;
  }
  pFiles->setWritablePath(sWritable);
  pFiles->setSearchPaths(vSearch);
  engine::FileUtils::setSharedFileUtils(pFiles);
  return true;
}

std::vector<std::string> takeSeen() {
  lua_State* L = state();
  std::vector<std::string> vOut;
  lua_getglobal(L, "seen");
  if (lua_istable(L, -1)) {
    const int n = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L, -1, i);
      // Entries that are neither strings nor numbers give null and are skipped.
      if (const char* s = lua_tostring(L, -1)) vOut.push_back(s);
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  lua("seen = {}");
  return vOut;
}

std::vector<std::string> takeSteps() {
  std::vector<std::string> vOut;
  // The comma is part of the match: "data(6,3)" is dropped, "data(60,1)" stays.
  for (const std::string& s : takeSeen())
    if (s.compare(0, 7, "data(6,") != 0) vOut.push_back(s);
  return vOut;
}

bool lua(const std::string& sCode) {
  lua_State* L = state();
  if (luaL_dostring(L, sCode.c_str()) != 0) {
    ADD_FAILURE() << "lua: " << lua_tostring(L, -1);
    // Popping the error message leaves the shared stack as it was.
    lua_pop(L, 1);
    return false;
  }
  return true;
}

}  // namespace apptest
