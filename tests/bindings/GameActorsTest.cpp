// Actors, the local player and their records from real Lua on the world
// fixture (a real registry and map, the "monster" and "ai" tables), and the
// sweeps of the actor fragment: nil object arguments, destroyed actors and
// wrong kinds; the actors' combat systems as script values.
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/player/LocalPlayer.h"
#include "tests/bindings/LuaRun.h"
#include "tests/combat/support/AiTable.h"
#include "tests/support/LogCapture.h"
#include "tests/worldsupport/MonsterTable.h"
#include "tests/worldsupport/WorldFixture.h"

namespace {

// Runs tables of Lua snippets in order against the actor bindings and compares the results as
// strings; one Lua state serves a whole test, so an actor put in a global by one case is used by
// the next. The sweeps work differently: sourceFile reads the binding description and a Lua script
// from the source tree, the script builds the SWEEP table from that text, and a sweep returns a
// call count and a list of failures. Actors may wait in the engine's autorelease pool, so some
// checks need a frame to pass first.
std::string sourceFile(const std::string& name) {
  const char* dir = std::getenv("QZ_SOURCE_DIR");
  // A file that cannot be opened gives an empty string and no error here, so a wrong source
  // directory shows up later, when the sweeps fail.
  std::ifstream in(std::string(dir ? dir : ".") + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Case {
  const char* code;
  const char* expected;
};

class GameActors : public worldtest::WorldFixture {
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
  // The main player is static and would outlast the test, so it is cleared even when a case failed
  // halfway. The frame then lets the autorelease pool release actors while the world they live in
  // still stands.
  void TearDown() override {
    LocalPlayer::setMainPlayer(nullptr);
    engineFrame();
    WorldFixture::TearDown();
  }
  std::string run(const std::string& code) { return qztest::runLua(L, code); }
  void expectCases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) EXPECT_EQ(run(c->code), c->expected) << c->code;
  }
  std::string sweep(const char* name, int* count) {
    if (!m_bSweep) {
      const std::string text = sourceFile("qzgame/bindings/game/GameActors.pkg");
      const std::string chunk = sourceFile("tests/bindings/ActorSweep.lua");
      EXPECT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "ActorSweep"), 0);
      // The text goes on the stack above the compiled chunk as its one argument. lua_pcall
      // replaces both with a single value, the table of sweeps or an error message.
      lua_pushlstring(L, text.data(), text.size());
      EXPECT_EQ(lua_pcall(L, 1, 1, 0), 0) << lua_tostring(L, -1);
      lua_setglobal(L, "SWEEP");
      m_bSweep = true;
    }
    // The sweep gives a table f and a number n, joined here as the count, a newline and the
    // failures. With n = 250 and no failures the result is 250 and a bare newline, which splits
    // into the count 250 and an empty string.
    std::string result = run(std::string("local f, n = SWEEP.") + name +
                             "() return n .. '\\n' .. table.concat(f, '\\n')");
    const size_t newline = result.find('\n');
    *count = std::atoi(result.substr(0, newline).c_str());
    // Without a newline the snippet did not deliver its two values, so the whole text is returned
    // and the test prints it. The count is then 0 for a text that does not start with a number.
    return newline == std::string::npos ? result : result.substr(newline + 1);
  }
  // Whether the global holds a system value whose system is gone.
  bool invalid(const char* name) {
    lua_getglobal(L, name);
    // A script value is a block that holds a pointer to the object, and that pointer is null once
    // the object is gone. A global that is nil gives no block and counts as not invalid, so a
    // misspelt name fails the EXPECT_TRUE checks.
    void** slot = static_cast<void**>(lua_touserdata(L, -1));
    const bool gone = slot != nullptr && *slot == nullptr;
    lua_pop(L, 1);
    return gone;
  }
  lua_State* L = nullptr;
  bool m_bSweep = false;
};

// An actor's combat systems are values of objects the actor owns, invalid
// once the system goes (a new configuration, the AI's end, the actor's
// destruction), never freed by the script.
TEST_F(GameActors, SystemValuesEndWithTheirSystems) {
  // The retain keeps the actor past the frame that made it; the release near the end gives that
  // hold back. Before initConfig and initAI the getters return nil.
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
  // skills was fetched again before the release and ai2 takes the place of ai, because the earlier
  // values were invalid already and would prove nothing.
  for (const char* name : {"skills", "flags", "buffs", "moves", "ai2"})
    EXPECT_TRUE(invalid(name)) << name;
  // The systems cannot be deleted by the script.
  EXPECT_EQ(run("return tostring(CBuffSystem.delete) .. ' ' .. tostring(QZAnimalAI.delete)"),
            "nil nil");
}

TEST_F(GameActors, Records) {
  // Numbers are clamped to the field's range and not wrapped: -1 becomes 0 and 2^40 becomes
  // 2147483647. A name of 256 y and a z keeps 255 bytes, so its last one is y, and a zero byte
  // ends a name early. In a fresh property record the unset value reads as 4294967295 in some
  // fields, which %g prints as 4.29497e+09, and as -1 in others.
  const Case cases[] = {
      // A description starts zeroed with an empty name; names are cut at 255 bytes.
      {"local d = CharDescription:new_local() return #d.szName .. ' ' .. d.nLevel .. ' ' .. d.nDir",
       "0 0 0"},
      {"local d = CharDescription:new_local() d:setName(string.rep('x', 300)) return #d.szName",
       "255"},
      {"local d = CharDescription:new_local() d.szName = string.rep('y', 256) .. 'z' "
       "return #d.szName .. d.szName:sub(-1)",
       "255y"},
      {"local d = CharDescription:new_local() d.szName = 'a\\0b' return #d.szName", "1"},
      {"local d = CharDescription:new_local() return select(2, pcall(function() d.szName = 5 end))",
       "invalid type in variable assignment.\n     value is 'number'; 'string' expected.\n"},
      {"local d = CharDescription:new_local() d.nFuncState1 = -1 d.nLevel = 2^40 "
       "return d.nFuncState1 .. ' ' .. d.nLevel",
       "0 2147483647"},
      // Properties start unset: applying a fresh record changes nothing.
      {"local p = QZActorProperty:new_local() return string.format('%d %d %d %g', p.curHp, "
       "p.weapon, p.fHitrate, p.fCritValue)",
       "4294967295 -1 -1 4.29497e+09"},
      {"local a = PathEndAction:new_local() return a.m_szName .. '|' .. a.m_nAction .. ' ' "
       ".. tostring(a.isLinkPoint) .. ' ' .. a.m_nTargetRecog",
       "|255 false 0"},
      {"local l = PathLocation:new_local() local e = PathEndAction:new_local() e.m_nItemId = 7 "
       "l.ArrivedAction = e return l.ArrivedAction.m_nItemId .. ' ' .. l.sAcrossLocationMap .. '|'",
       "7 |"},
      {"local l = PathLocation() l.sAcrossLocationMap = 'field' l.sAcrossLocationMap = nil "
       "local ok, e = pcall(function() l.sAcrossLocationMap = {} end) "
       "return '[' .. l.sAcrossLocationMap .. '] ' .. e",
       "[] invalid type in variable assignment.\n     value is 'table'; 'string' expected.\n"},
      {"return tostring(MoveAction.new) .. ' ' .. tostring(QZActorProperty.delete ~= nil)",
       "nil true"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST_F(GameActors, ActorMessagesAndValues) {
  // Must exist before the cases run, since the refusals it is asked about at the end are logged
  // during them.
  QZLogCapture log;
  // The first case makes the actor a and the last releases it, so the order is fixed. In the mount
  // case a state of 4 sets bit 2: types 1 and 3 then ride, 2 and 4 stand. Types 3 and 4 are
  // barrier-free, type 3 even without the bit, so {3, 0} gives --B. Setters for whole numbers drop
  // the fraction and stop at 0: 5.9 reads back as 5 and -3 as 0.
  const Case cases[] = {
      {"a = Human:createHuman(77) a:retain() local d = CharDescription:new_local() "
       "d.szName = 'Ann' d.nLevel = 12 a:doActorMsg(42, 0, 0, 0, d) "
       "return a:getCharName() .. ' ' .. a:getLevel() .. ' ' .. a:getServerRecog()",
       "Ann 12 77"},
      {"local p = QZActorProperty:new_local() p.maxHp = 300 p.curHp = 120 "
       "a:doActorMsg(10000, 0, 0, 0, p) return a:getHP() .. '/' .. a:getMaxHP()",
       "120/300"},
      // Anything else is refused with a log line, the actor unchanged.
      {"a:doActorMsg(42, 0, 0, 0, PathEndAction:new_local()) a:doActorMsg(42, 0, 0, 0, {}) "
       "return a:getCharName()",
       "Ann"},
      {"local d = CharDescription:new() d:delete() a:doActorMsg(42, 0, 0, 0, d) return 'ok'", "ok"},
      // States 0 to 28 only.
      {"local r = {} for _, n in ipairs({3, 3, 29, 31, -1, 28}) do "
       "r[#r + 1] = tostring(a:AddState(n)) end "
       "r[#r + 1] = tostring(a:HasState(3)) r[#r + 1] = tostring(a:HasState(29)) "
       "r[#r + 1] = tostring(a:RemoveState(3)) r[#r + 1] = tostring(a:RemoveState(3)) "
       "r[#r + 1] = tostring(a:RemoveState(-1)) return table.concat(r, ' ')",
       "true false false false false true true false true false false"},
      // Teams: none is nobody's teammate, nil neither.
      {"local b = Human:createHuman(78) return tostring(a:isTeammate(nil)) .. ' ' .. "
       "tostring(a:isTeammate(b)) .. ' ' .. tostring(a:hasTeam())",
       "false false false"},
      {"local p = QZActorProperty:new_local() p.teamId = 5 a:changePropertys(p) "
       "local b = Human:createHuman(79) b:changePropertys(p) "
       "return tostring(a:isTeammate(b)) .. ' ' .. a:getTeamID() .. ' ' .. tostring(a:hasTeam())",
       "true 5 true"},
      {"return table.concat({tostring(a:isHorseStand()), tostring(a:isHorseRide()), "
       "tostring(a:isBarrierFreeRide()), tostring(a:isIdle()), tostring(a:isJumping()), "
       "tostring(a:isSlaveActor()), a:getWeaponShadow()}, ' ')",
       "false false false true false false 0"},
      // Riding by mount type, on the horse (state bit 2) or not; leader and stall bits.
      {"local r = {} local p = QZActorProperty:new_local() "
       "for _, c in ipairs({{1, 4}, {2, 4}, {3, 4}, {4, 4}, {3, 0}, {2, 0}}) do "
       "p.mountType, p.state = c[1], c[2] a:changePropertys(p) "
       "r[#r + 1] = (a:isHorseStand() and 'S' or '-') .. (a:isHorseRide() and 'R' or '-') "
       ".. (a:isBarrierFreeRide() and 'B' or '-') end "
       "p.state, p.socialMask = 16, 32 a:changePropertys(p) "
       "r[#r + 1] = tostring(a:isStalling()) .. tostring(a:isTeamLeader()) "
       "p.state, p.socialMask = 0, 0 a:changePropertys(p) "
       "r[#r + 1] = tostring(a:isStalling()) .. tostring(a:isTeamLeader()) "
       "return table.concat(r, ' ')",
       "-R- S-- -RB S-B --B --- truetrue falsefalse"},
      {"a:setMinPhysicalAtta(5.9) a:setMagicHitRate(0.25) a:setContinuousChop(-3) "
       "return a:getMinPhysicalAtta() .. ' ' .. a:getMagicHitRate() .. ' ' .. "
       "a:getContinuousChop()",
       "5 0.25 0"},
      {"local ok, e = pcall(a.hit, a, {}, 1) return e",
       "error in function 'hit'.\n     argument #2 is 'table'; 'const SkillActionList' "
       "expected.\n"},
      {"a:release() return 'ok'", "ok"},
  };
  expectCases(std::begin(cases), std::end(cases));
  // The name stays Ann whether a record is refused or quietly dropped, so the log lines are what
  // show the refusal and the kind of value that was passed.
  EXPECT_TRUE(log.contains("", "doActorMsg 42 refused: the record is a PathEndAction"));
  EXPECT_TRUE(log.contains("", "doActorMsg 42 refused: the record is a table"));
}

TEST_F(GameActors, LocalPlayer) {
  // The settings are fields of the class and not of one player, which is why the second case puts
  // MagicLock back to true. The player made with new belongs to the script; it stops being the
  // main player before delete, so that the static pointer is not left on a freed object. The calls
  // with nil in between must raise no error.
  const Case cases[] = {
      {"local r = {} for _, n in ipairs({'AutoPick', 'MagicLock', 'SKILL_CONFIG_ZS_BY', "
       "'SKILL_CONFIG_ZS_LH', 'SKILL_CONFIG_FS_KD', 'SKILL_CONFIG_FS_KJ', 'SKILL_CONFIG_DS_YS', "
       "'SKILL_CONFIG_DS_KD', 'SKILL_CONFIG_DS_SZ'}) do r[#r + 1] = tostring(LocalPlayer[n]) end "
       "return table.concat(r, ' ')",
       "true true false false true false false true true"},
      {"LocalPlayer.MagicLock = false local v = LocalPlayer.MagicLock LocalPlayer.MagicLock = true "
       "return tostring(v)",
       "false"},
      // Made by the script, its systems come with init.
      {"p = LocalPlayer:new(500) local before = tostring(p:getSkillSystem()) p:init() "
       "LocalPlayer:setMainPlayer(p) return before .. ' ' .. tolua.type(p:getSkillSystem()) .. ' ' "
       ".. tostring(rawequal(LocalPlayer:getMainPlayer(), p))",
       "nil CSkillSubSystem true"},
      {"return table.concat({tostring(p:getLocalLogic()), tostring(p:isAutoFighting()), "
       "tostring(p:getUnderPath()), tostring(p:isPathSuspended()), tostring(p:isNotSpellSkill()), "
       "p:getDenyAttackStateCount(), tostring(p:getDefaultSkill()), "
       "tostring(p:isAttackTarget(nil)), tostring(p:delFightSkill(3))}, ' ')",
       "false false false false false 0 nil false false"},
      {"p:actionAccepted(1, 1000) p:useSkill(nil) p:setAttackTarget(nil) return 'ok'", "ok"},
      {"LocalPlayer:setMainPlayer(nil) p:delete() return tostring(LocalPlayer:getMainPlayer())",
       "nil"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

// Script-made actors and records: deleted once, collected when local, and
// never deleted when made by a factory.
TEST_F(GameActors, DeletePolicies) {
  // new hands ownership to the script and createActor does not, so delete works once on the first
  // and is refused on the second. A deleted record gives nil for d.getHP, so pcall gets the
  // fallback function, and the error comes from reading nLevel. The loop makes fifty of each kind
  // and leaves them to the collector.
  const Case cases[] = {
      {"local a = BaseActor:new(5) a:delete() return select(2, pcall(a.delete, a))",
       "invalid 'self' in function 'delete'"},
      {"local a = BaseActor:createActor(6) return select(2, pcall(a.delete, a))",
       "object not owned by the script in function 'delete'"},
      {"local d = CharDescription:new() d:delete() return select(2, pcall(d.getHP or "
       "function() return d.nLevel end))",
       "invalid 'self' in accessing variable 'nLevel'"},
      // A location's own path end action is a reference that ends with it.
      {"local l = PathLocation() local e = l.ArrivedAction e.m_nItemId = 9 "
       "local same = l.ArrivedAction.m_nItemId l = nil collectgarbage() collectgarbage() "
       "return same .. ' ' .. select(2, pcall(function() return e.m_nItemId end))",
       "9 invalid 'self' in accessing variable 'm_nItemId'"},
      {"return tostring(PathLocation.delete) .. ' ' .. tostring(PathLocation.new_local ~= nil)",
       "nil true"},
      {"for i = 1, 50 do local a = Human:new_local(i) local d = CharDescription() "
       "local l = PathLocation() local e = PathEndAction() end collectgarbage() "
       "collectgarbage() return 'ok'",
       "ok"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

// An empty string means no failure; the lower bound on calls catches a sweep that found hardly
// anything to call and would pass for that reason.
TEST_F(GameActors, SweepNilObjectArguments) {
  int calls = 0;
  EXPECT_EQ(sweep("nilArguments", &calls), "");
  EXPECT_GT(calls, 20);
}

TEST_F(GameActors, SweepDestroyedActors) {
  int calls = 0;
  EXPECT_EQ(sweep("destroyed", &calls), "");
  EXPECT_GT(calls, 200);
}

// The bound is a minimum, so added bindings need no change here, but removing many members can
// bring the count under it.
TEST_F(GameActors, SweepWrongKinds) {
  int calls = 0;
  EXPECT_EQ(sweep("wrongKinds", &calls), "");
  EXPECT_GT(calls, 300);
}

}  // namespace
