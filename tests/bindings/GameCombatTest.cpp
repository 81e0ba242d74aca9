// The game module's buffs, skills and monster AI from real Lua on a real
// map with real "buff", "skill" and "ai" tables: buffs appended, counted
// and cleared, copyBuff and what it leaves, buffs read from a wire record,
// the skill geometry's two filled values, learned skills and their flags,
// the cooldown switch, the owner of a script-made skill subsystem, the AI's
// reselect rate and stop interval, nil in every class argument, wrong
// kinds and delete policies.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/bindings/CoreScriptModule.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "tests/bindings/LuaRun.h"
#include "tests/combat/BuffFixture.h"
#include "tests/combat/support/AiTable.h"
#include "tests/combat/support/CombatSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using bufftest::BuffRow;

// Runs Lua chunks in the engine's own Lua state against actors living in a BuffWorld. A test here
// usually writes its tables first, hands native objects to Lua through setGlobal, and then
// compares the single string that a chunk returns with the expected one. Globals survive from one
// run call to the next, so later chunks use names that earlier ones set. Effects that Lua can't
// show, such as retain counts and the native buff count, are read from the C++ objects between
// chunks.
class GameCombat : public bufftest::BuffWorld {
 protected:
  void SetUp() override {
    BuffWorld::SetUp();
    m_bScripts = true;
    engine::LuaEngine* script = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::setScriptEngine(script);
    // L is borrowed from the engine, so the fixture uses it but does not close it.
    L = script->getLuaStack()->getLuaState();
    openScriptModules(L);
  }
  void TearDown() override {
    // Anything a test pushes has to be popped again: the state belongs to the shared engine, and a
    // leftover value fails here, before the world is taken down.
    EXPECT_EQ(lua_gettop(L), 0);
    BuffWorld::TearDown();
  }
  std::string run(const std::string& code) { return qztest::runLua(L, code); }
  // The type string must be the name the class is registered under in Lua. The value is pushed
  // without ownership, so the script can call its methods but a delete from Lua is refused, and
  // the C++ side stays responsible for its lifetime.
  void setGlobal(const char* name, void* value, const char* type) {
    tolua_pushusertype(L, value, type);
    // Pops the value just pushed, which keeps the stack at the level TearDown checks.
    lua_setglobal(L, name);
  }
  // Two buff rows: a heal (type 1, group 0) and a hit bonus (type 29, group 1).
  void twoBuffRows() {
    // The first row gets id 1, so bs:Append(1) yields this heal and bs:Append(2) the hit bonus.
    BuffRow heal;
    heal.type = 1;
    heal.value = 50;
    heal.interval = 1;
    // Comes back in Lua as dwTwice, which is why the tests expect 5 there.
    heal.times = 5;
    heal.name = "heal";
    BuffRow hit;
    hit.type = 29;
    hit.group = 1;
    hit.value = 7;
    hit.times = 3;
    hit.interval = 10;
    bufftest::registerBuffTable(m_Dir, {heal, hit});
  }
  lua_State* L = nullptr;
};

// Lookups take a type and optionally a group. With only the heal listed, BuffCount(1) and
// BuffCount(1, 0) both give 1, BuffCount(29) gives 0, and ExistsByType(1, 5) is false because the
// heal sits in group 0.
TEST_F(GameCombat, BuffsAppendedCountedAndCleared) {
  twoBuffRows();
  actortest::LiveActor* a = fighter(7);
  setGlobal("bs", a->getBuffSystem(), "CBuffSystem");
  EXPECT_EQ(run(R"(
    local b = bs:Append(1)
    local r = {tolua.type(b), bs:Count(), bs:BuffCount(1), bs:BuffCount(1, 0), bs:BuffCount(29),
               tostring(bs:ExistsByType(1)), tostring(bs:ExistsByType(1, 5)),
               tostring(bs:ExistsById(1)), tostring(bs:GetBuffById(1) == b),
               tostring(bs:GetBuff(1, 0) == b), tostring(bs:GetFirstBuff(1) == b),
               tostring(bs:GetBuff(29, 1)), b:GetId(), b.btType, b.dwTwice, b.sBuffName,
               tostring(b.pConfig ~= nil), tostring(bs:CanAppendBuff(3))}
    return table.concat(r, ' '))"),
            "QZDynamicBuff 1 1 1 0 true false true true true true nil 1 1 5 heal true true");
  // A buff the script made, filled and handed in: listed as it is.
  EXPECT_EQ(run(R"(
    own = QZDynamicBuff:new()
    own.btType = 29 own.btGroup = 1 own.dwTwice = 2 own.wActWait = 10 own.endTime = 40
    own.sBuffName = 'mine' own.wBuffId = 2
    local got = bs:Append(2, own)
    return table.concat({tostring(got == own), bs:Count(), bs:BuffCount(29, 1),
      bs:GetBuffRemainTime(29), bs:GetBuffRemainTime(29, 1), bs:GetBuffRemainTimeById(2),
      bs:GetBuffRemainTimeById(9), tostring(bs:ExistsByTypeAndId(29, 1, 2)),
      tostring(bs:ExistsByTypeAndId(29, 1, 5))}, ' '))"),
            "true 2 1 40 40 40 0 false true");
  // Append returned the very object the script handed in, so the native list now holds that buff
  // beside the heal.
  EXPECT_EQ(a->getBuffSystem()->Count(), 2);
  // Clear answers how many there were; the script's buff is still its own.
  EXPECT_EQ(run("local n = bs:Clear(true) return n .. ' ' .. bs:Count() .. ' ' .. own.sBuffName"),
            "2 0 mine");
  // Since Clear left the script's buff alive, the script has to delete it. Reading a field
  // afterwards raises an error, so pcall gives false; tostring uses only that first result and
  // drops the message.
  EXPECT_EQ(run("own:delete() return tostring(pcall(function() return own.btType end))"), "false");
  // The first RemoveById(2) finds the hit bonus and returns true, the second finds nothing and
  // returns false. Remove and RemoveGroupBuff answer with a number instead of a boolean. The
  // colour calls and OnDeadRemoveBuff add nothing to the result; they only have to run without
  // raising an error.
  EXPECT_EQ(run(R"(
    bs:Append(1) bs:Append(2)
    local r = {tostring(bs:RemoveById(2)), tostring(bs:RemoveById(2)), bs:Remove(1, -1),
               bs:RemoveGroupBuff(0, 5)}
    bs:AddBuffColor(1, 0, 5, 0xFF0000) bs:RemoveBuffColor(1, 0) bs:ClearAllColor()
    bs:OnDeadRemoveBuff()
    return table.concat(r, ' '))"),
            "true false 1 1");  // expired by Remove, still listed until the next pass
}

TEST_F(GameCombat, CopyBuffTakesTheMergedFieldsAndLeavesTheRest) {
  twoBuffRows();
  actortest::LiveActor* a = fighter(7);
  // A null second argument makes the system build the buff from table row 1; this heal is the
  // target of the copies below.
  a->getBuffSystem()->Append(1, nullptr);
  setGlobal("bs", a->getBuffSystem(), "CBuffSystem");
  // The source differs from the heal in each field set on it, so the result shows which ones
  // copyBuff moves. End time, buff id, interval, icon, display id and status arrive as 30 7 2 3 4
  // 5. Name, type, group, dwTwice, vest flag, wAuxParam, wActWait, creation time, configuration
  // row and the value 50 stay the target's own. Copying from nil or from itself afterwards leaves
  // wBuffId at 7.
  EXPECT_EQ(run(R"(
    local from = QZDynamicBuff:create()
    from.endTime = 30 from.wBuffId = 7 from.wInterval = 2 from.icon = 3 from.displayId = 4
    from.status = 5 from.sBuffName = 'from' from.btType = 9 from.btGroup = 8 from.dwTwice = -1
    from.bSetVest = true from.wAuxParam = 6 from.wActWait = 11 from.mCreateTime = 12
    local b = bs:GetBuff(1, 0)
    local config, vest = b.pConfig, b.bSetVest
    b:copyBuff(from)
    local r = {b.endTime, b.wBuffId, b.wInterval, b.icon, b.displayId, b.status,
               b.sBuffName, b.btType, b.btGroup, b.dwTwice, tostring(b.bSetVest == vest), b.wAuxParam,
               b.wActWait, b.mCreateTime, tostring(b.pConfig == config), b:getValueByInt(),
               from.dwTwice}
    b:copyBuff(nil) b:copyBuff(b)
    r[#r + 1] = b.wBuffId
    return table.concat(r, ' '))"),
            "30 7 2 3 4 5 heal 1 0 5 true 0 1 0 true 50 -1 7");
  // The configuration row: another buff's row, nil, or a wrong kind refused.
  EXPECT_EQ(run(R"(
    local b, c = QZDynamicBuff:create(), bs:GetBuff(1, 0)
    b.pConfig = c.pConfig
    local same = rawequal(b.pConfig, c.pConfig) or b.pConfig == c.pConfig
    local ok = pcall(function() b.pConfig = 5 end)
    b.pConfig = nil
    return tostring(same) .. ' ' .. tostring(ok) .. ' ' .. tostring(b.pConfig))"),
            "true false nil");
  // The name: text copied, nil empty; the giver retained, of its kind.
  EXPECT_EQ(run(R"(
    local b = QZDynamicBuff:create()
    b.sBuffName = 'x' b.sBuffName = nil
    local ok2, e2 = pcall(function() b.mGiver = 5 end)
    b.mGiver = nil
    return table.concat({'[' .. b.sBuffName .. ']', tostring(ok2),
      tostring(e2:find('invalid type') ~= nil), tostring(b.mGiver)}, ' '))"),
            "[] false true nil");
  setGlobal("giver", a, "BaseActor");
  // Baseline taken before a buff refers to the actor, so the checks below measure the giver's
  // reference alone.
  const unsigned before = a->retainCount();
  EXPECT_EQ(run("g = QZDynamicBuff:new() g.mGiver = giver return tostring(g.mGiver == giver)"),
            "true");
  // Storing the giver adds exactly one reference, and reading it back for the comparison adds
  // none.
  EXPECT_EQ(a->retainCount(), before + 1);
  EXPECT_EQ(run("g:delete() return 'ok'"), "ok");
  // Deleting the buff gives its reference back; otherwise the actor would outlive its last real
  // user.
  EXPECT_EQ(a->retainCount(), before);
}

TEST_F(GameCombat, BuffFromItsWireRecord) {
  // The reader expects the fields in the order written here: id 12, type 3, group 4, remaining
  // time -5, name, one byte not checked here, value -77, interval 9, icon, display id, status.
  // Negative times are kept, and 250 shows that the status is read unsigned. A record holding only
  // the id 5 gives 5/0//0, that is, no end time, an empty name and a zero value; a nil buffer
  // gives id 0.
  EXPECT_EQ(run(R"(
    local s = QZStreamBuffer:alloc_buffer()
    s:writeUnsignedShort(12) s:writeUnsignedChar(3) s:writeUnsignedChar(4) s:writeInt(-5)
    s:writeString('poison') s:writeUnsignedChar(0) s:writeInt(-77) s:writeUnsignedShort(9)
    s:writeUnsignedChar(1) s:writeUnsignedChar(2) s:writeUnsignedChar(250)
    local d = QZDynamicBuff:new(s)
    local r = {d.wBuffId, d.btType, d.btGroup, d:GetRemainTime(), d.sBuffName, d:getValueByInt(),
               d.wInterval, d.icon, d.displayId, d.status, d:GetId()}
    d:delete() s:release()
    -- A short body leaves the rest empty; the value's bits as a float.
    local t = QZStreamBuffer:alloc_buffer()
    t:writeUnsignedShort(5)
    local e = QZDynamicBuff(t)
    r[#r + 1] = e.wBuffId .. '/' .. e.endTime .. '/' .. e.sBuffName .. '/' .. e:getValueByFloat()
    t:release()
    local n = QZDynamicBuff:new(nil) r[#r + 1] = n.wBuffId n:delete()
    return table.concat(r, ' '))"),
            "12 3 4 -5 poison -77 9 1 2 250 12 5/0//0 0");
}

TEST_F(GameCombat, SkillGeometryReturnsItsTwoFilledValues) {
  struct Case {
    const char* call;
    int x, y;
  };
  // Filled by reference in the three calls below, which supply the expected values, so Lua is
  // compared with the native result and not with fixed numbers.
  int px, py, gx, gy, ax, ay;
  CSkillSubSystem::PositionRotation(5, 5, 7, 4, 3, px, py);
  // The matching Lua call passes 99, 99 in the two output positions; it must still return the
  // computed gx and gy.
  CSkillSubSystem::GetPosition(5, 5, 3, 4, gx, gy);
  CSkillSubSystem::AccurateRotation(9, 2, 3, 1, ax, ay);
  const Case cases[] = {
      {"CSkillSubSystem:PositionRotation(5, 5, 7, 4, 3, 0, 0)", px, py},
      {"CSkillSubSystem:GetPosition(5, 5, 3, 4, 99, 99)", gx, gy},
      {"CSkillSubSystem:AccurateRotation(9, 2, 3, 1, 0, 0)", ax, ay},
  };
  for (const Case& c : cases) {
    // The call text goes into the chunk twice, once inside select to count its results and once
    // inside a table to join them. A correct binding gives "2 x y".
    EXPECT_EQ(run(std::string("return select('#', ") + c.call + ") .. ' ' .. table.concat({" +
                  c.call + "}, ' ')"),
              "2 " + std::to_string(c.x) + " " + std::to_string(c.y))
        << c.call;
  }
  // GetDirection has no output arguments, so select counts one result, the closing 1.
  EXPECT_EQ(run("return CSkillSubSystem:GetDirection(5, 5, 5, 1) .. ' ' .. "
                "CSkillSubSystem:GetDirection(5, 5, 9, 5) .. ' ' .. "
                "select('#', CSkillSubSystem:GetDirection(5, 5, 6, 6))"),
            std::to_string(CSkillSubSystem::GetDirection(5, 5, 5, 1)) + " " +
                std::to_string(CSkillSubSystem::GetDirection(5, 5, 9, 5)) + " 1");
  // Called with a dot, the first 5 lands where the class itself is expected, and the call must
  // fail instead of shifting the arguments.
  EXPECT_NE(run("return CSkillSubSystem.GetDirection(5, 5, 5, 1)").find("error"),
            std::string::npos);
}

// Two skills: 1 at priority 2, 2 passive (type 1) at priority 5.
void twoSkillRows(const QZTempDir& dir) {
  combattest::Skill fire;
  fire.priority = 2;
  // Two levels are needed because the script learns this skill at level 2.
  fire.levels.resize(2);
  combattest::Skill passive;
  passive.skillType = 1;
  passive.priority = 5;
  passive.levels.resize(1);
  // Skill ids follow the row position from zero, so the default row in front makes fire id 1 and
  // passive id 2.
  combattest::registerSkillTable(dir, {combattest::Skill(), fire, passive});
}

TEST_F(GameCombat, LearnedSkillsTheirFlagsAndTheCooldownSwitch) {
  twoSkillRows(m_Dir);
  // LearnSkill without a level gives level 1, so the levels of skills 1, 2 and 3 join to 210, with
  // 0 for the unlearned one. GetSkills hands out the live list: skill 2 comes first with priority
  // 5 over 2, and the same list counts 0 after Destroy. A second ForgetSkill(2) returns false.
  EXPECT_EQ(run(R"(
    local s = CSkillSubSystem:new()
    local r = {tostring(s:GetEnableCD())}
    s:SetEnableCD(true)
    r[#r + 1] = tostring(s:GetEnableCD())
    r[#r + 1] = tostring(s:LearnSkill(1, 2)) .. tostring(s:LearnSkill(2))
    r[#r + 1] = s:GetSkillLevel(1) .. s:GetSkillLevel(2) .. s:GetSkillLevel(3)
    local k = s:GetSkillInfoPtr(1)
    r[#r + 1] = tolua.type(k) .. ' ' .. k.nSkillId .. ' ' .. k.nLevel .. ' ' .. tostring(k.canUse)
    k.canUse = false k.isClose = true k.selectedInShortcut = true
    r[#r + 1] = tostring(k.canUse) .. tostring(k.isClose) .. tostring(k.selectedInShortcut)
    r[#r + 1] = tostring(s:GetSkillInfoPtr(2):getIsPassive()) .. tostring(k:getIsPassive())
    r[#r + 1] = tostring(k.stdSkill ~= nil) .. tostring(k:getCurrLevelInfo() ~= nil)
    r[#r + 1] = k:getSpellDistance() .. ' ' .. k:getMinLearnLevel()
    -- The list itself, highest priority first; something else put into it is passed over.
    local list = s:GetSkills()
    r[#r + 1] = list:count() .. ' ' .. tostring(list:objectAtIndex(0) == s:GetSkillInfoPtr(2))
    list:addObject(QZDynamicBuff:create())
    r[#r + 1] = tostring(s:GetSkillInfoPtr(7)) .. ' ' .. s:GetSkillLevel(1)
    s:DelSkillCdTemporary(1) s:EndSingSpell()
    r[#r + 1] = tostring(s:ForgetSkill(2)) .. tostring(s:ForgetSkill(2))
    s:Destroy()
    r[#r + 1] = list:count() .. ' ' .. s:GetSkillLevel(1)
    local u = QZUserSkill:new() u:initSkill(1, 1) s:addSkill(u) s:addSkill(nil)
    r[#r + 1] = s:GetSkillLevel(1) .. tostring(u.canUse)
    u:delete() s:delete()
    return table.concat(r, ' '))"),
            "false false truetrue 210 QZUserSkill 1 2 true falsetruetrue truefalse truetrue "
            "1 1000 2 true nil 2 truefalse 0 0 1true");
}

TEST_F(GameCombat, AScriptMadeSkillSubsystemHoldsItsOwner) {
  twoSkillRows(m_Dir);
  actortest::LiveActor* a = fighter(7);
  actortest::LiveActor* b = fighter(8);
  // Created and bound in C++, in contrast to the script's own subsystem s, because the two follow
  // different rules when bound to another actor.
  CSkillSubSystem* own = new CSkillSubSystem();
  own->Initialize(a);
  setGlobal("a", a, "BaseActor");
  setGlobal("b", b, "BaseActor");
  setGlobal("owned", own, "CSkillSubSystem");
  // Taken after own is bound, so the difference below comes from the script's subsystem only.
  const unsigned before = a->retainCount();
  EXPECT_EQ(run("s = CSkillSubSystem:new() return tostring(s:Initialize(a)) .. "
                "tostring(s:Initialize(a))"),
            "truetrue");
  // Binding twice to the same actor still holds a single reference.
  EXPECT_EQ(a->retainCount(), before + 1);
  EXPECT_EQ(run("return tostring(s:Initialize(b)) .. ' ' .. s:GetAttackDistance(a, b) .. ' ' .. "
                "s:GetAttackDistance(nil, b) .. ' ' .. s:NearAttack(nil, 1, 1)"),
            "true 0 0 -1");
  // Moving to b released a. The attack queries with a nil actor returned 0 and -1 without touching
  // the count.
  EXPECT_EQ(a->retainCount(), before);
  {
    QZLogCapture log;
    // A subsystem made natively refuses a different actor with false and a log line, yet accepts
    // its present owner with true.
    EXPECT_EQ(run("return tostring(owned:Initialize(b)) .. tostring(owned:Initialize(a))"),
              "falsetrue");
    EXPECT_TRUE(log.contains("", "stays bound to its actor"));
  }
  EXPECT_EQ(own->getOwner(), a);
  EXPECT_NE(run("local ok, e = pcall(function() owned:delete() end) return e")
                .find("object not owned by the script in function 'delete'"),
            std::string::npos);
  // Read while s still holds b, so deleting s must bring the count down by one.
  const unsigned bBefore = b->retainCount();
  EXPECT_EQ(run("s:delete() return 'ok'"), "ok");
  EXPECT_EQ(b->retainCount(), bBefore - 1);
  // Collected, a bound one lets go of its actor too.
  EXPECT_EQ(run("do local c = CSkillSubSystem() c:Initialize(b) end collectgarbage() "
                "collectgarbage() return 'ok'"),
            "ok");
  // The collected subsystem took one reference and gave it back, leaving the count where the
  // previous check found it.
  EXPECT_EQ(b->retainCount(), bBefore - 1);
  // The script was refused the delete, so C++ frees it, once the last chunk that could use the
  // global is done.
  CSkillSubSystem::Destroy(own);
}

TEST_F(GameCombat, AiReselectRateStopIntervalAndNilActors) {
  combattest::AiRow row;
  // The fraction is deliberate: the interval is handed to Lua truncated, as 1500.
  row.moveStopInterval = 1500.7;
  // The default row takes index 0, which puts the row under test at index 1, where
  // getObjectByIndex(1) fetches it.
  combattest::registerAiTable(m_Dir, {combattest::AiRow(), row});
  QZCBPReader* reader = QZGameDataProvider::shareInstance()->getDataProvider("ai");
  // Stops the test here, since the reader is dereferenced on the next line.
  ASSERT_NE(reader, nullptr);
  DSLData* aiRow = reader->getDSLData()->getObjectByIndex(1);
  qzPushDSLData(L, aiRow, "DSLData");
  lua_setglobal(L, "row");
  QZAnimalAI* ai = new QZAnimalAI();
  setGlobal("ai", ai, "QZAnimalAI");
  EXPECT_EQ(run("ai:initialize(row) ai:SetReSelTargetRate(250) return ai:GetMoveStopInterval()"),
            "1500");
  // The rate is capped at 100, so 250 is stored as 100.
  EXPECT_EQ(ai->getReSelTargetRate(), 100);
  EXPECT_EQ(run("ai:SetReSelTargetRate(100) ai:SetReSelTargetRate(40) return 'ok'"), "ok");
  // Values within the cap are stored as given, and a later, lower rate replaces a higher one.
  EXPECT_EQ(ai->getReSelTargetRate(), 40);
  // Without an owner the AI does nothing, nil actors included.
  EXPECT_EQ(run(R"(
    ai:setNextThinkTick(5000) ai:UpdateAI(6000) ai:AttackStart(nil) ai:AttackStop(nil)
    ai:KillOther(nil) ai:ChangeTarget(nil) ai:AttackedBy(nil) ai:KillBy() ai:KillBy(nil)
    ai:EntityDestroy() ai:resetSkillDis() ai:EnterInitAI() ai:MoveInSight(nil)
    ai:DamageBy(nil, 5) ai:DamageTo(nil, 5) ai:initialize(nil) ai:SetFollowStatus(true)
    ai:MoveToTarget(7000, 3, 3)
    local r = {tostring(ai:IsVisible(nil)), tostring(ai:NeedOntimeCheck(1)),
               tostring(ai:CheckEnemy()), tostring(ai:NeedReSelTarget()), ai:GetMoveStopInterval(),
               ai.m_btAiType, ai.m_wID, tostring(ai.m_pSelf)}
    r[#r + 1] = tostring(QZAnimalAI.delete)
    return table.concat(r, ' '))"),
            "true true false false 0 0 0 nil nil");
  // UpdateAI(6000) ran past the think tick of 5000, but without an owner it did not schedule a new
  // one. In the same chunk initialize(nil) dropped the row, so the stop interval that read 1500
  // now reads 0.
  EXPECT_EQ(ai->getNextThinkTick(), 5000u);
  // The follow flag is plain state and is kept even without an owner.
  EXPECT_TRUE(ai->getFollowStatus());
  // A script-made AI is collected.
  EXPECT_EQ(run("do local x = QZAnimalAI() x:SetReSelTargetRate(3) end collectgarbage() "
                "return 'ok'"),
            "ok");
  // Lua sees no delete on this class, so the AI made with new above has to be destroyed here.
  QZAnimalAI::Destroy(ai);
}

TEST_F(GameCombat, NilBuffsAndSkillsAreNoObject) {
  twoBuffRows();
  twoSkillRows(m_Dir);
  actortest::LiveActor* a = fighter(7);
  setGlobal("bs", a->getBuffSystem(), "CBuffSystem");
  // A nil buff makes Append build from the table, hence the count of 1. A skill set up at level 0
  // is not usable but still has level info. Binding a subsystem to nil succeeds, and with no owner
  // UseSkill and NearAttack both answer -1.
  EXPECT_EQ(run(R"(
    local b = bs:Append(1, nil)
    bs:ReduceBuffTime(nil, 3) bs:ChangeBuffValue(nil) b:copyBuff(nil)
    local k = QZUserSkill:new() k:readAttr(nil) k:initSkill(1, 0, false)
    local r = {bs:Count(), tostring(k.canUse), k.nLevel, tostring(k:getCurrLevelInfo() ~= nil)}
    k:delete()
    local s = CSkillSubSystem:new()
    r[#r + 1] = tostring(s:Initialize(nil)) .. ' ' .. s:UseSkill(1) .. ' ' .. s:NearAttack(nil, 0, 0)
    s:addSkill(nil) s:delete()
    return table.concat(r, ' '))"),
            "1 false 0 true true -1 -1");
}

// The loop calls the functions found in each class table with a string as self, skipping names
// that start with a dot or two underscores. The error must name the function that was called;
// new_local is the exception, as it reports itself as new. Failures are gathered into one string,
// so a single run shows them all. Append is then tried with a wrong first argument and with one
// argument too many.
TEST_F(GameCombat, WrongKindsAndDeletePolicies) {
  twoBuffRows();
  actortest::LiveActor* a = fighter(7);
  setGlobal("bs", a->getBuffSystem(), "CBuffSystem");
  // Every instance member of each class called on a value of another kind
  // raises its own error; a wrong kind in a later position too.
  EXPECT_EQ(run(R"(
    local bad = {}
    for _, c in ipairs({'QZDynamicBuff', 'CBuffSystem', 'CSkillSubSystem', 'QZUserSkill',
                        'QZAnimalAI'}) do
      for name, f in pairs(_G[c]) do
        if type(f) == 'function' and name:sub(1, 1) ~= '.' and name:sub(1, 2) ~= '__' then
          local ok, e = pcall(f, 'text', {}, {})
          if ok or not tostring(e):find("function '" .. (name == 'new_local' and 'new' or name) .. "'", 1, true) then
            bad[#bad + 1] = c .. '.' .. name .. ': ' .. tostring(e)
          end
        end
      end
    end
    local ok, e = pcall(function() return bs:Append('x', {}) end)
    if ok or not e:find("'Append'") then bad[#bad + 1] = 'Append ' .. tostring(e) end
    ok, e = pcall(function() return bs:Append(1, 2, 3) end)
    if ok or not e:find("'Append'") then bad[#bad + 1] = 'Append extra ' .. tostring(e) end
    return #bad == 0 and 'ok' or table.concat(bad, '\n'))"),
            "ok");
  // The buff system is the actor's: no delete, no constructor.
  EXPECT_EQ(run("return tostring(CBuffSystem.delete) .. ' ' .. tostring(CBuffSystem.new)"),
            "nil nil");
  // A buff the system holds is not the script's to delete.
  EXPECT_NE(run("local b = bs:Append(1) local ok, e = pcall(function() b:delete() end) return e")
                .find("object not owned by the script in function 'delete'"),
            std::string::npos);
  // The refused Append calls added nothing and the refused delete removed nothing, so only the
  // buff appended in the last chunk is listed.
  EXPECT_EQ(a->getBuffSystem()->Count(), 1);
}

}  // namespace
