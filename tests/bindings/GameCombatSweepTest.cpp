// Sweeps of the combat classes over a configured monster's own systems
// (GameCombatSweep.lua lists their members): every member listed, nil in
// each class argument on live systems, buffs and skills (ASan), and every
// member and variable of a system whose actor let go of it, or of a buff
// or skill the script deleted, raising "invalid 'self'".
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdlib>
#include <string>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/bindings/ScriptModules.h"
#include "tests/bindings/LuaRun.h"
#include "tests/combat/BuffFixture.h"
#include "tests/combat/support/AiTable.h"
#include "tests/combat/support/CombatSupport.h"
#include "tests/worldsupport/MonsterTable.h"

namespace {

class GameCombatSweep : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    loadMap(qztest::MapSpec::open(20, 20));
    worldtest::registerMonsterTable(m_Dir, {worldtest::MonsterRow()});
    combattest::registerAiTable(m_Dir, {combattest::AiRow(), combattest::AiRow()});
    bufftest::BuffRow heal;
    heal.type = 1;
    heal.value = 5;
    heal.interval = 1;
    heal.times = 3;
    bufftest::registerBuffTable(m_Dir, {heal});
    combattest::Skill skill;
    skill.levels.resize(1);
    combattest::registerSkillTable(m_Dir, {combattest::Skill(), skill});
    m_bScripts = true;
    engine::LuaEngine* script = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::setScriptEngine(script);
    L = script->getLuaStack()->getLuaState();
    openScriptModules(L);
    const char* dir = std::getenv("QZ_SOURCE_DIR");
    std::string path = std::string(dir ? dir : ".") + "/tests/bindings/GameCombatSweep.lua";
    ASSERT_EQ(luaL_dofile(L, path.c_str()), 0) << lua_tostring(L, -1);
    lua_setglobal(L, "SWEEP");
    ASSERT_EQ(run("a = BaseActor:createActor(7) a:retain() a:initConfig(nil) a:initAI(1) "
                  "buffs, skills, ai = a:getBuffSystem(), a:getSkillSystem(), a:GetAI() "
                  "buff = buffs:Append(1) skills:LearnSkill(1) skill = skills:GetSkillInfoPtr(1) "
                  "return tolua.type(buff) .. ' ' .. tolua.type(skill) .. ' ' .. tolua.type(ai)"),
              "QZDynamicBuff QZUserSkill QZAnimalAI");
  }
  void TearDown() override {
    run("if a then a:release() a = nil end");
    engineFrame();
    EXPECT_EQ(lua_gettop(L), 0);
    WorldFixture::TearDown();
  }
  std::string run(const std::string& code) { return qztest::runLua(L, code); }
  lua_State* L = nullptr;
};

TEST_F(GameCombatSweep, EveryMemberIsListed) {
  for (const char* c :
       {"CBuffSystem", "CSkillSubSystem", "QZAnimalAI", "QZDynamicBuff", "QZUserSkill"})
    EXPECT_EQ(run(std::string("return SWEEP.listed('") + c + "')"), "") << c;
}

TEST_F(GameCombatSweep, NilInEveryClassArgumentOnLiveObjects) {
  const char* cases[][2] = {
      {"QZDynamicBuff", "buff"},
      {"QZUserSkill", "skill"},
      {"CBuffSystem", "buffs"},
      {"CSkillSubSystem", "skills"},
      {"QZAnimalAI", "ai"},
      // Script-made ones, without an owner.
      {"CSkillSubSystem", "CSkillSubSystem()"},
      {"QZAnimalAI", "QZAnimalAI()"},
      {"QZUserSkill", "QZUserSkill()"},
      {"QZDynamicBuff", "QZDynamicBuff()"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(std::string("return SWEEP.nilArguments('") + c[0] + "', " + c[1] + ")"), "")
        << c[0] << " " << c[1];
    engineFrame();
  }
  EXPECT_EQ(run("collectgarbage() return tostring(rawequal(skills, a:getSkillSystem()))"), "true");
}

TEST_F(GameCombatSweep, GoneSystemsBuffsAndSkillsRaiseInvalidSelf) {
  auto sweep = [&](const char* cls, const char* value) {
    return run(std::string("return SWEEP.invalidSelf('") + cls + "', " + value + ", " + cls + ")");
  };
  // The AI's end.
  ASSERT_EQ(run("a:DestroyAi() return tostring(a:GetAI())"), "nil");
  EXPECT_EQ(sweep("QZAnimalAI", "ai"), "26");
  // A new configuration replaces the skill subsystem.
  ASSERT_EQ(run("a:initConfig(nil) return tostring(rawequal(skills, a:getSkillSystem()))"),
            "false");
  EXPECT_EQ(sweep("CSkillSubSystem", "skills"), "16");
  // Deleted by the script.
  ASSERT_EQ(run("own = QZDynamicBuff:new() own:delete() mine = QZUserSkill:new() mine:delete() "
                "sys = CSkillSubSystem:new() sys:delete() return 'ok'"),
            "ok");
  EXPECT_EQ(sweep("QZDynamicBuff", "own"), "5");
  EXPECT_EQ(sweep("QZUserSkill", "mine"), "6");
  EXPECT_EQ(sweep("CSkillSubSystem", "sys"), "16");
  // The actor's end takes its buff system and its buffs.
  ASSERT_EQ(run("skill = nil a:release() a = nil return 'ok'"), "ok");
  engineFrame();
  EXPECT_EQ(sweep("CBuffSystem", "buffs"), "23");
  EXPECT_EQ(sweep("QZDynamicBuff", "buff"), "5");
}

}  // namespace
