#pragma once
// The world tests' registry (tests/world/WorldTest.h) with the script
// modules open on the engine's Lua state, for cases driven from Lua.
#include <string>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "qzgame/bindings/ScriptModules.h"
#include "tests/bindings/LuaRun.h"
#include "tests/world/WorldTest.h"

namespace qztest {

class ScriptedWorldTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    m_bScripts = true;
    openScriptModules(L);
  }
  std::string run(const std::string& code) { return runLua(L, code); }
  lua_State* L = nullptr;
};

}  // namespace qztest
