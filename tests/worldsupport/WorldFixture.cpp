/*
 * Gives each world test a fresh set of shared engine state, with file lookups pointed at a
 * temporary folder, and takes it down again afterwards. Maps are written into that folder and
 * loaded by their game path. Lua handlers record events and messages in global tables, which are
 * read back as joined text. stepWorld moves the world clock, while engineFrame and framesUntil run
 * the engine without touching it.
 */
#include "tests/worldsupport/WorldFixture.h"

#include <lua.hpp>

#include <chrono>
#include <thread>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzgame/map/GameMap.h"

namespace worldtest {

void WorldFixture::SetUp() {
  engine::FileUtils* files = engine::FileUtils::sharedFileUtils();
  files->setWritablePath(m_Dir.path());
  files->setSearchPaths({m_Dir.path() + "/"});
  setWriteAblePath((m_Dir.path() + "/").c_str());
  m_pApp.reset(new WorldTestApp());
  m_pApp->setWorldTime(1000);
}

// The application outlives the map, the pooled objects, the tables and the scripts, so code run by
// their destruction can still reach it.
void WorldFixture::TearDown() {
  GameMap::freeShareInstance();
  engine::AutoreleasePool::sharedPool()->clear();
  QZGameDataProvider::destroyInstance();
  if (m_bScripts) engine::LuaEngine::purgeDefaultEngine();
  m_bScripts = false;
  m_pApp.reset();
  engine::FileUtils::sharedFileUtils()->setSearchPaths({});
}

std::string WorldFixture::mapPath(const std::string& name) {
  return "clientdata/map/" + name + ".dkm";
}

std::string WorldFixture::writeMap(const std::string& name, const qztest::MapSpec& spec) {
  m_Dir.write(mapPath(name), qztest::mapFile(spec));
  return mapPath(name);
}

void WorldFixture::loadMap(const qztest::MapSpec& spec, const std::string& name) {
  GameMap::shareInstance()->loadFile(writeMap(name, spec).c_str());
}

void WorldFixture::runScript(const std::string& code) {
  // Set before executing, so that TearDown purges the script state even when the code fails.
  m_bScripts = true;
  // A failed ASSERT leaves this function only; the calling test goes on unless it checks for the
  // failure itself.
  ASSERT_EQ(engine::LuaEngine::defaultEngine()->executeString(code.c_str()), 0) << code;
}

// Each call starts with an empty table, so earlier records are forgotten. tostring is needed
// because joining a boolean or nil with ".." raises a Lua error.
void WorldFixture::recordDataEvents() {
  runScript(
      "events = {}\n"
      "function QZDataEventDispatcher_dispatchEvent(id, arg)\n"
      "  events[#events + 1] = tostring(id) .. ':' .. tostring(arg)\n"
      "end");
}

namespace {

std::string joinGlobal(const char* szName) {
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  lua_getglobal(L, szName);
  std::string out;
  // A global that is missing or not a table counts as length 0 and gives an empty text.
  int n = lua_istable(L, -1) ? int(lua_objlen(L, -1)) : 0;
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, -1, i);
    if (!out.empty()) out += ",";
    // lua_tostring gives null for anything but a string or number, so such an element shows as
    // "?".
    out += lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return out;
}

}  // namespace

std::string WorldFixture::dataEvents() {
  return joinGlobal("events");
}

void WorldFixture::recordServerMessages() {
  runScript(
      "messages = {}\n"
      "function onServerMessage(category, sub, buffer)\n"
      "  messages[#messages + 1] = tostring(category) .. '.' .. tostring(sub)\n"
      "end");
  m_pApp->routeToScripts(true);
}

std::string WorldFixture::scriptMessages() {
  return joinGlobal("messages");
}

void WorldFixture::engineFrame(uint32_t ms) {
  engine::Director::sharedDirector()->mainLoop(float(ms) / 1000.0f);
  QZSingleton<QZEventDispatcher>::get_instance().processAllEvents();
}

// done is asked before the first frame, so a condition that already holds runs none. The limit is
// real time, and the short sleep leaves the file worker time to run.
bool WorldFixture::framesUntil(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engineFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void WorldFixture::stepWorld(uint32_t total, uint32_t step,
                             const std::function<void(uint32_t)>& onStep) {
  // A step of 0 would never bring done up to total, and the loop would not end.
  if (step == 0) step = 1;
  for (uint32_t done = 0; done < total;) {
    // The last step is cut to land exactly on total: 100 by 30 runs 30, 30, 30, 10. Comparing the
    // remainder also avoids overflow in done + step.
    uint32_t d = total - done < step ? total - done : step;
    done += d;
    m_pApp->advanceWorldTime(d);
    if (onStep) onStep(m_pApp->getWorldTime());
  }
}

}  // namespace worldtest
