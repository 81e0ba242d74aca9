#include "tests/app/GameAppEnv.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <memory>
#include <thread>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "qzgame/app/QZEngineEntry.h"
#include "qzgame/app/QZGameApp.h"
#include "qznet/QZNetParser.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipPackageWriter.h"

namespace apptest {

namespace {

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

QZTempDir* s_pFolder = nullptr;
std::string s_sStore;

// qztest_bodyLeft(body): the unread bytes of a message body.
int bodyLeft(lua_State* L) {
  const QZStreamBuffer* pBody = static_cast<const QZStreamBuffer*>(lua_touserdata(L, 1));
  lua_pushinteger(L, pBody != nullptr ? pBody->get_data_size() : -1);
  return 1;
}

lua_State* state() {
  return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

class GameAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    s_pFolder = new QZTempDir("qzapp");
    s_sStore = "SQLite format 3 stand-in: the packaged store's bytes ";
    for (int i = 0; i < 2000; ++i) s_sStore += char('a' + i % 26);
    const std::string sPlatform = "assets/platform/";
    ASSERT_TRUE(qztest::writeZip(goodPackage(), {{sPlatform + "preMain.lua", kPreMain},
                                                 {sPlatform + "master.spk", s_sStore}}));
    ASSERT_TRUE(qztest::writeZip(packageWithoutStore(), {{sPlatform + "preMain.lua", kPreMain}}));
    // A stored entry whose bytes are changed after writing: its CRC fails.
    ASSERT_TRUE(qztest::writeZip(packageWithBadStore(), {{sPlatform + "master.spk", s_sStore}},
                                 /*stored=*/true));
    std::string sZip = QZTempDir::read(packageWithBadStore());
    const size_t nAt = sZip.find("stand-in");
    ASSERT_NE(nAt, std::string::npos);
    sZip[nAt] = 'S';
    s_pFolder->write("bad.apk", sZip);

    ASSERT_TRUE(usePackage(goodPackage()));
    engine::FileUtils::sharedFileUtils()->setWritablePath(writable());
    lua_register(state(), "qztest_bodyLeft", &bodyLeft);
    qzgame::surfaceReady(800, 480);
    ASSERT_NE(app(), nullptr);
    takeSeen();
  }
};

const bool s_bRegistered = [] {
  ::testing::AddGlobalTestEnvironment(new GameAppEnvironment);
  return true;
}();

}  // namespace

QZGameApp* app() {
  return QZGameApp::sharedInstance();
}

std::string folder() {
  return s_pFolder->path() + "/";
}

std::string writable() {
  return folder() + "writable/";
}

const std::string& packagedStore() {
  return s_sStore;
}

std::string goodPackage() {
  return folder() + "game.apk";
}

std::string packageWithoutStore() {
  return folder() + "nostore.apk";
}

std::string packageWithBadStore() {
  return folder() + "bad.apk";
}

bool usePackage(const std::string& sPath) {
  engine::PackageFileUtils* pFiles = new engine::PackageFileUtils();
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
      if (const char* s = lua_tostring(L, -1)) vOut.push_back(s);
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  lua("seen = {}");
  return vOut;
}

bool connect(int nPort) {
  QZTcpClient::emitReconnect();
  QZNetParser::shareInstance()->enablePulse(false);
  if (!lua("QZGlobalData_ServerIp = '127.0.0.1'; QZGlobalData_ServerPort = " +
           std::to_string(nPort)) ||
      !app()->initial(nullptr, 0))
    return false;
  const bool bUp = framesUntil(
      [] { return QZNetParser::shareInstance()->getCurNetworkState() == NET_STATE_VERIFIED; });
  takeSeen();
  return bUp;
}

void disconnect() {
  QZNetParser::shareInstance()->enablePulse(true);
  QZNetParser::shareInstance()->cleanup();
  for (int i = 0; i < 3; ++i) frame();
  takeSeen();
}

std::vector<std::string> takeSteps() {
  std::vector<std::string> vOut;
  for (const std::string& s : takeSeen())
    if (s.compare(0, 7, "data(6,") != 0) vOut.push_back(s);
  return vOut;
}

bool lua(const std::string& sCode) {
  lua_State* L = state();
  if (luaL_dostring(L, sCode.c_str()) != 0) {
    ADD_FAILURE() << "lua: " << lua_tostring(L, -1);
    lua_pop(L, 1);
    return false;
  }
  return true;
}

void frame() {
  qzgame::stepFrame();
}

bool framesUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace apptest
