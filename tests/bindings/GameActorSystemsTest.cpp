// The combat systems an actor hands to the scripts: values of objects the
// actor owns, invalid once the system goes (a new configuration, the AI's
// end, the actor's destruction), never freed by the script.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <string>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/bindings/GameSystemValues.h"
#include "qzgame/bindings/ScriptModules.h"
#include "tests/bindings/LuaRun.h"
#include "tests/combat/support/AiTable.h"
#include "tests/worldsupport/MonsterTable.h"
#include "tests/worldsupport/WorldFixture.h"

namespace {

class GameActorSystems : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    loadMap(qztest::MapSpec::open(20, 20));
    worldtest::registerMonsterTable(m_Dir, {worldtest::MonsterRow()});
    combattest::registerAiTable(m_Dir, {combattest::AiRow(), combattest::AiRow()});
    m_bScripts = true;
    engine::LuaEngine* script = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::setScriptEngine(script);
    L = script->getLuaStack()->getLuaState();
    openScriptModules(L);
  }
  std::string run(const std::string& code) { return qztest::runLua(L, code); }
  // Whether the global holds a system value whose system is gone.
  bool invalid(const char* name) {
    lua_getglobal(L, name);
    void** slot = static_cast<void**>(lua_touserdata(L, -1));
    const bool gone = slot != nullptr && *slot == nullptr;
    lua_pop(L, 1);
    return gone;
  }
  lua_State* L = nullptr;
};

TEST_F(GameActorSystems, ValuesEndWithTheirSystems) {
  ASSERT_EQ(run("a = BaseActor:createActor(7) a:retain() "
                "return tostring(a:getSkillSystem()) .. ' ' .. tostring(a:GetAI())"),
            "nil nil");
  ASSERT_EQ(run("a:initConfig(nil) a:initAI(1) "
                "skills, flags, buffs, moves, ai = a:getSkillSystem(), a:getSkillFlagSystem(), "
                "a:getBuffSystem(), a:getMoveSystem(), a:GetAI() "
                "return table.concat({tolua.type(skills), tolua.type(flags), tolua.type(buffs), "
                "tolua.type(moves), tolua.type(ai), tostring(rawequal(skills, "
                "a:getSkillSystem()))}, ' ')"),
            "CSkillSubSystem CSkillFlagSystem CBuffSystem CMovementSystem QZAnimalAI true");
  // A new configuration replaces the skills only; the others are kept.
  ASSERT_EQ(run("a:initConfig(nil) return tostring(rawequal(skills, a:getSkillSystem()))"),
            "false");
  EXPECT_TRUE(invalid("skills"));
  EXPECT_FALSE(invalid("flags"));
  EXPECT_FALSE(invalid("buffs"));
  EXPECT_FALSE(invalid("moves"));
  EXPECT_FALSE(invalid("ai"));
  ASSERT_EQ(run("a:DestroyAi() return tostring(a:GetAI())"), "nil");
  EXPECT_TRUE(invalid("ai"));
  // A new AI (likely at the same address) gets a value of its own.
  ASSERT_EQ(run("a:initAI(1) ai2 = a:GetAI() return tostring(rawequal(ai, ai2))"), "false");
  EXPECT_FALSE(invalid("ai2"));
  // The actor's end takes every system with it.
  ASSERT_EQ(run("skills = a:getSkillSystem() a:release() return 'ok'"), "ok");
  engineFrame();  // the autorelease pool lets go of it
  EXPECT_EQ(run("return select(2, pcall(a.getHP, a))"), "invalid 'self' in function 'getHP'");
  for (const char* name : {"skills", "flags", "buffs", "moves", "ai2"})
    EXPECT_TRUE(invalid(name)) << name;
  // The systems cannot be deleted by the script.
  EXPECT_EQ(run("return tostring(CBuffSystem.delete) .. ' ' .. tostring(QZAnimalAI.delete)"),
            "nil nil");
}

}  // namespace
