// The fixture of the module tests that need no view: the engine's script
// state with the three modules open; every test leaves its stack empty.
#pragma once

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <string>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/bindings/ScriptModules.h"
#include "tests/bindings/LuaRun.h"

namespace qztest {

struct ScriptStateTest : ::testing::Test {
  void SetUp() override {
    script = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::setScriptEngine(script);
    L = script->getLuaStack()->getLuaState();
    openScriptModules(L);
  }
  void TearDown() override {
    EXPECT_EQ(lua_gettop(L), 0);
    engine::LuaEngine::purgeDefaultEngine();
  }
  std::string run(const std::string& code) { return runLua(L, code); }
  engine::LuaEngine* script = nullptr;
  lua_State* L = nullptr;
};

}  // namespace qztest
