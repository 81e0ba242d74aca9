// A local fight started from Lua in the real world registry: the script
// switches the local player to local logic, teaches it its skills, hands
// them to its fight lists, makes a wolf by its "monster" row (its "ai" row
// makes it attack), reads the wolf's AI and turns automatic fighting on;
// the world's frames run until the wolf dies, which the script then sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptBinding.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/actor/ActorMakers.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/map/GameMap.h"
#include "tests/actor/ActorFixtures.h"
#include "tests/bindings/LuaRun.h"
#include "tests/combat/support/AiTable.h"
#include "tests/combat/support/CombatSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/world/WorldTest.h"

namespace {

using combattest::Level;
using combattest::Result;
using combattest::Skill;

class GameLocalFight : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    installActorMakers();
    rendertest::useView(64, 64);
    actortest::loadUIAtlases(m_Dir);
    GameMap::shareInstance()->setLoadingMap(false);
    registerTables();
    runScript(
        "QZFloatMsg = { show = function(text) end }\n"
        "function QZSkillFunc_canUseSkill(skill, target, denied) return not denied end\n"
        "function onSkillCDChange(skill) end\n"
        "function QZDataEventDispatcher_dispatchEvent() end\n"
        "function onServerMessage() end\n");
    L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    engine::ScriptEngineManager::setScriptEngine(engine::LuaEngine::defaultEngine());
    openScriptModules(L);

    hero = makeMainPlayer(7, 14, 10);
    ASSERT_NE(hero, nullptr);
    QZActorProperty prop;
    prop.curHp = prop.maxHp = 2000;
    world->doPropertyChange(0, prop);
    // Plain numbers: the hero's attack 100, nothing absorbed.
    combattest::setPlainFighter(hero, 100, 0);
    hero->setDamagePower(0);
    hero->setDeductDamagePower(0);
    engine::script::pushEngineObject(L, static_cast<BaseActor*>(hero), "LocalPlayer");
    lua_setglobal(L, "hero");
  }
  void TearDown() override {
    if (hero != nullptr) {
      hero->stopAutoFight();
      hero->setLocalLogic(false);
    }
    actortest::dropUIAtlases();
    WorldTest::TearDown();
  }
  std::string run(const std::string& code) { return qztest::runLua(L, code); }

  // "monster" 1: the wolf (AI row 1, which watches 8 cells), 2: a wolf that
  // also casts skill 1 (AI row 2). "skill" 2:
  // the hero's fight skill (a hit at its target), 3: its normal skill (half
  // its attack), both within a cell.
  void registerTables() {
    worldtest::MonsterRow wolf;
    wolf.nMaxHp = 400;
    wolf.attack = 30;
    wolf.nHitrate = 100;
    wolf.fMagicHitRate = 1;
    wolf.attackInterval = 1000;
    wolf.aiConfigId = 1;
    worldtest::MonsterRow caster = wolf;  // AI row 2, which also knows skill 1
    caster.aiConfigId = 2;
    registerMonsters({wolf, caster});
    combattest::AiRow watcher;
    watcher.watchDistance = 8;
    combattest::AiRow casting = watcher;
    casting.skills = {{1, 1, 0, false}};
    combattest::registerAiTable(m_Dir, {combattest::AiRow(), watcher, casting});

    std::vector<Skill> skills(4);
    for (Skill& s : skills) s.levels = {Level{}};
    // 1: the wolf's, MP 5 within 3 cells: its cost reaches the scripts
    // (sub-id 6) while the think that cast it runs.
    skills[1].levels[0].spellConds = {{8, 5, 0, true}, {13, 3, 0, false}};
    Result hit;
    hit.type = 3;
    hit.rate = 10000;
    hit.ignoreTargetDis = 1;
    Result half = hit;
    half.rate = 5000;
    combattest::ActRange range;
    range.acts = {combattest::Act{}};
    range.acts[0].results = {hit};
    skills[2].commonCd = 1000;
    skills[2].levels[0].spellConds = {{13, 1, 0, false}};
    skills[2].levels[0].cooldownTime = 3000;
    skills[2].levels[0].actRange = {range};
    range.acts[0].results = {half};
    skills[3].commonCd = 1000;
    skills[3].NormalAttackSkill = true;
    skills[3].levels[0].spellConds = {{13, 1, 0, false}};
    skills[3].levels[0].actRange = {range};
    combattest::registerSkillTable(m_Dir, skills);
  }

  lua_State* L = nullptr;
  LocalPlayer* hero = nullptr;
};

TEST_F(GameLocalFight, AFightStartedFromLuaEndsInTheWolfsDeath) {
  ASSERT_EQ(run(R"(
    hero:setLocalLogic(true)
    local skills = hero:getSkillSystem()
    assert(skills:LearnSkill(2, 1, false) and skills:LearnSkill(3, 1, false))
    hero:addFightSkill(skills:GetSkillInfoPtr(2))
    hero:addNormalSkill(skills:GetSkillInfoPtr(3))
    wolf = QZGameWorld:shareInstance():createEntityByConfig(1, 16, 10)
    wolf:retain()
    local ai = wolf:GetAI()
    ai:SetReSelTargetRate(250)
    hero:startAutoFight()
    return table.concat({tolua.type(ai), ai.m_wID, tostring(ai.m_pSelf == wolf),
                         skills:GetSkillLevel(2), wolf:getHP(), tostring(hero:isAutoFighting())},
                        ' '))"),
            "QZAnimalAI 1 true 1 400 true");
  const int heroStart = hero->getHP();
  for (int i = 0; i < 1200 && run("return wolf:getHP()") != "0"; ++i) frame(25);
  ASSERT_EQ(run("return wolf:getHP()"), "0");
  EXPECT_LT(hero->getHP(), heroStart);  // the wolf fought back
  for (int i = 0; i < 80 && run("return tostring(wolf:isDied())") != "true"; ++i) frame(25);
  // Dead, its AI gone with its death or still there, the value answers or is invalid.
  EXPECT_EQ(run("local dead = tostring(wolf:isDied()) wolf:release() return dead"), "true");
}

// The script calls the AI's think itself and ends the AI from the report
// of the AI's own cast: the think runs to its end on the AI it started with,
// and the value is invalid afterwards.
TEST_F(GameLocalFight, AScriptEndsTheAiItsOwnCallIsRunning) {
  ASSERT_EQ(run("wolf = QZGameWorld:shareInstance():createEntityByConfig(2, 17, 10) "
                "wolf:retain() ai = wolf:GetAI() return tolua.type(ai)"),
            "QZAnimalAI");
  BaseActor* wolf = world->findActorByXY(17, 10);
  ASSERT_NE(wolf, nullptr);
  QZActorProperty prop;
  prop.curMp = prop.maxMp = 100;
  world->doPropertyChange(wolf->getServerRecog(), prop);
  m_pApp->routeToScripts(true);
  EXPECT_EQ(run(R"(
    calls = 0
    function onServerMessage(category, sub, buffer)
      if category == 0 and sub == 6 and calls == 0 then
        calls = 1
        wolf:DestroyAi()
      end
    end
    local t, ended = 100000, nil
    for i = 1, 200 do
      if calls > 0 then break end
      t = t + 500
      ai:UpdateAI(t)
    end
    local ok, e = pcall(function() ai:UpdateAI(t + 500) end)
    local r = table.concat({calls, tostring(wolf:GetAI()), tostring(ok),
                            tostring(e:find("invalid 'self' in function 'UpdateAI'") ~= nil)}, ' ')
    wolf:release()
    return r)"),
            "1 nil false true");
  EXPECT_EQ(wolf->getMP(), 95);
}

}  // namespace
