// Script handlers that take away what the native code that called them is
// still using, from real Lua: on the world tests' registry (a 40 x 30 open
// map, stand-in actors) an actor's buff removed by the handler told of its
// replacement and buffs added while their type is being removed; on the
// local player tests' fixture (a real main player, two linked maps, a
// loopback server) the main player let go of by the handler of an event it
// raised itself (a path's end, a cast's cooldown, its death or revival, a
// property record that the handler also deletes), and a skill rule that
// changes the fight skills while they are asked. Each case must end in the
// script's result, never in freed memory or an endless loop.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/combat/QZUserSkill.h"
#include "tests/bindings/LuaRun.h"
#include "tests/bindings/ScriptedWorldTest.h"
#include "tests/player/PlayerTest.h"
#include "tests/world/WorldTest.h"

namespace {

using worldtest::StandInActor;

constexpr unsigned long long kWolf = 1001;

// A buff of the type and group for the actor, as the server sends it.
qztest::ServerMsg buffMsg(unsigned long long qwActor, int nType, int nGroup, int nEnd) {
  return qztest::ServerMsg(4, 1)
      .u64(qwActor)
      .u16(12)
      .u8(uint8_t(nType))
      .u8(uint8_t(nGroup))
      .i32(nEnd)
      .text("shield")
      .u8(0)
      .i32(40)
      .u16(1)
      .u8(2)
      .u8(3)
      .u8(0);
}

// The server's map change to the player tests' field map (scene 2), the
// player on the cell.
std::vector<uint8_t> mapChange(int x, int y) {
  return qztest::ServerMsg(0, 13)
      .text("field")
      .text("field")
      .u16(2)
      .u16(uint16_t(x))
      .u16(uint16_t(y))
      .u8(0)
      .u8(0)
      .bytes();
}

class GameHandlerRemoval : public qztest::ScriptedWorldTest {
 protected:
  void SetUp() override {
    ScriptedWorldTest::SetUp();
    wolf = appear(kWolf, 1, 7, 8);
    ASSERT_NE(wolf, nullptr);
    // Buff events go to the scripts for the selected actor.
    BaseActor::setSelectedActor(wolf);
    run("a = QZGameWorld:shareInstance():findActor(1001) events = ''");
  }
  void TearDown() override {
    run("function QZDataEventDispatcher_dispatchEvent() end a = nil");
    ScriptedWorldTest::TearDown();
  }
  // The buff message carried out by the actor's tick.
  void buff(int nType, int nGroup, int nEnd = 5000) {
    route(buffMsg(kWolf, nType, nGroup, nEnd));
    wolf->tick(0);
  }
  StandInActor* wolf = nullptr;
};

// A buff of a type and group the actor has replaces the held one's times
// after telling the scripts (event 14). A handler that removes the held
// buff there (its remove message carried out by a tick of its own) leaves
// the actor without it, and the new buff's times reach nothing freed.
TEST_F(GameHandlerRemoval, ABuffReplacedAfterItsHandlerRemovedIt) {
  buff(5, 1);
  ASSERT_EQ(wolf->getAppendStatusCount(), 1u);
  run("function QZDataEventDispatcher_dispatchEvent(e, actor, b) "
      "events = events .. e .. ',' "
      "if e == 14 then a:postActorMessage(2, 5, 1, 0, nil) a:tick(0) end end");
  buff(5, 1, 9000);
  EXPECT_EQ(run("return events .. ' ' .. a:getAppendStatusCount()"), "14,15, 0");
}

// An actor's queues release each object a message carries once it is
// carried out or removed. A script posting an object hands over no
// reference of its own, so the binding takes one for the queue: a buff
// posted with message 1 is the actor's once the frame's pool has gone, and
// a message removed before it ran hands its object back.
TEST_F(GameHandlerRemoval, ObjectsAScriptPostsLiveAsLongAsTheActorUsesThem) {
  run("local b = QZDynamicBuff:create() b.btType = 9 b.btGroup = 1 b.endTime = 5000 "
      "a:postActorMessage(1, 0, 0, 0, b)");
  engine::AutoreleasePool::sharedPool()->clear();
  wolf->tick(0);
  EXPECT_EQ(run("local b = a:getBuffByType(9) return tostring(b ~= nil) .. ' ' .. b.btGroup"),
            "true 1");
  run("kept = QZDynamicBuff:create() kept:retain() a:postActionMessage(30000, 0, 0, 0, kept)");
  engine::AutoreleasePool::sharedPool()->clear();
  EXPECT_EQ(run("return a:removeMessage(30000) .. ' ' .. kept:retainCount()"), "1 1");
  run("kept:release() kept = nil");
}

// Buffs of a type leave one by one, each told to the scripts (event 15). A
// handler that gives the actor a new buff of that type each time (the
// server's buff message carried out by a tick of its own) does not keep the
// removal going: the buffs the actor had when told to remove them leave,
// the new ones stay.
TEST_F(GameHandlerRemoval, BuffsOfATypeRemovedWhileTheHandlerAddsMore) {
  buff(5, 1);
  buff(5, 2);
  buff(6, 1);
  ASSERT_EQ(wolf->getAppendStatusCount(), 3u);
  lua_newtable(L);
  for (int i = 1; i <= 30; ++i) {
    const std::vector<uint8_t> m = buffMsg(kWolf, 5, 10 + i, 5000).bytes();
    lua_pushlstring(L, reinterpret_cast<const char*>(m.data()), m.size());
    lua_rawseti(L, -2, i);
  }
  lua_setglobal(L, "adds");
  run("app = QZGameApp:new() added = 0 "
      "function QZDataEventDispatcher_dispatchEvent(e) events = events .. e .. ',' "
      "if e == 15 and added < #adds then added = added + 1 "
      "app:onServerMessage(QZStreamBuffer:attach(adds[added], #adds[added])) a:tick(0) end end");
  route(qztest::ServerMsg(4, 3).u64(kWolf).u8(5));
  wolf->tick(0);
  EXPECT_EQ(run("app:delete() return added .. ' ' .. a:getAppendStatusCount()"), "2 3");
}

// The same for the local player: the scripts let go of the main player
// (LocalPlayer:setMainPlayer(nil) also takes it off the map, which frees it)
// from the handler of an event it raised itself.
class MainPlayerRemoval : public playertest::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    if (HasFatalFailure()) return;
    L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    openScriptModules(L);
  }
  void TearDown() override {
    run("function QZDataEventDispatcher_dispatchEvent() end "
        "function onSkillCDChange() end p = nil");
    PlayerTest::TearDown();
  }
  std::string run(const std::string& code) { return qztest::runLua(L, code); }
  // Whether the scripts let go of the main player.
  bool dropped() const { return LocalPlayer::getMainPlayer() == nullptr; }
  lua_State* L = nullptr;
};

// What the player is doing when the handler drops it.
enum class Doing {
  kNothing,
  kWalking,
  kRiding,  // on a mount that walks through anything
  kFightingOnAPath,
  kWalkingToAnotherMap,
  kChasing,
  kWaitingForACast
};

// The handler (a data event's number, or "cd" for onSkillCDChange) drops
// the main player; the trigger raises it, from the scripts or as a server
// message.
struct DropCase {
  const char* what;
  Doing doing;
  const char* dropOn;
  const char* trigger;                // Lua, or null for the message
  std::vector<uint8_t> message = {};  // routed when there is no Lua
};

TEST_F(MainPlayerRemoval, AHandlerDroppingTheMainPlayer) {
  registerSkills({{}, {{{1, 0, 0}}}});
  runScript("function QZSkillFunc_canUseSkill() return true end");
  const DropCase cases[] = {
      {"a path to another map resumed on the new map", Doing::kWalkingToAnotherMap, "2", nullptr,
       mapChange(2, 5)},
      {"path aborted by the scripts", Doing::kWalking, "2", "p:abortFindPath()"},
      {"path aborted by a map change", Doing::kWalking, "2", nullptr, mapChange(3, 5)},
      {"a chase stopped by the scripts", Doing::kChasing, "2", "p:stopAction()"},
      {"a chase given up for passive attacking by the scripts", Doing::kChasing, "2",
       "p:startPassiveAttacking()"},
      {"a chase stopped by the server's cell", Doing::kChasing, "2", nullptr,
       qztest::ServerMsg(0, 8).u16(2).u16(6).bytes()},
      {"a sprint ended by the scripts", Doing::kWalking, "2", "p:endSprint()"},
      {"automatic fighting stopped by the scripts", Doing::kFightingOnAPath, "2",
       "p:stopAutoFight()"},
      {"a ride's path ended by a refused action", Doing::kRiding, "2", "p:actionRefused()"},
      {"death", Doing::kNothing, "17", "p:die()"},
      {"revival", Doing::kNothing, "18", "p:relive()"},
      {"a cast accepted by the scripts", Doing::kWaitingForACast, "cd", "p:actionAccepted(7, 0)"},
      {"a cast refused by the scripts", Doing::kWaitingForACast, "cd", "p:actionRefused()"},
      {"a cast accepted by the server", Doing::kWaitingForACast, "cd", nullptr,
       qztest::ServerMsg(0, 24).u8(1).u8(7).u8(1).u8(0).bytes()},
      {"a cast refused by the server", Doing::kWaitingForACast, "cd", nullptr,
       qztest::ServerMsg(0, 24).u8(0).u8(7).u8(1).u8(0).bytes()},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (dropped()) {
      CharDescription desc;  // as the fixture's own
      desc.nJob = 1;
      player = dynamic_cast<LocalPlayer*>(
          world->createMainActor(7, "hero", 2, 5, desc, QZActorProperty()));
      ASSERT_NE(player, nullptr);
      player->setCurrentXY(2, 5);
      player->setMoveSpeed(400);
    }
    run("p = LocalPlayer:getMainPlayer() function QZDataEventDispatcher_dispatchEvent() end "
        "function onSkillCDChange() end");
    std::string walk;  // the path the player walks
    if (c.doing == Doing::kWalking) walk = "return tostring(p:leaveFor(14, 5, PathEndAction()))";
    if (c.doing == Doing::kFightingOnAPath)
      walk = "p:startAutoFight() return tostring(p:leaveFor(14, 5, PathEndAction()))";
    if (c.doing == Doing::kRiding)
      walk =
          "local m = QZActorProperty() m.mountType = 3 p:changePropertys(m) "
          "return tostring(p:leaveFor(5, 5, PathEndAction()))";
    if (c.doing == Doing::kWalkingToAnotherMap)
      walk = "return tostring(p:leaveFor(8, 5, PathEndAction(), 'field'))";
    if (!walk.empty()) {
      ASSERT_EQ(run(walk), "true");
    }
    if (c.doing == Doing::kChasing) {
      BaseActor* mon = appear(101, 1, 7, 5);
      ASSERT_NE(mon, nullptr);
      ASSERT_EQ(player->setAttackTarget(mon, false), mon);
      player->tryAttackActor(mon);
      ASSERT_TRUE(player->getUnderPath());
    }
    if (c.doing == Doing::kWaitingForACast) {
      QZUserSkill* s = QZUserSkill::create();
      s->initSkill(1, 1, true);
      BaseActor* mon = appear(100, 1, 3, 5);
      ASSERT_NE(mon, nullptr);
      BaseActor::setSelectedActor(mon);
      player->useSkill(s, engine::Point());
      ASSERT_TRUE(framesUntil([&] { return player->getWaitingSkill() == s; }));
    }
    engine::AutoreleasePool::sharedPool()->clear();  // the scripts' drop frees the player
    const std::string drop = " LocalPlayer:setMainPlayer(nil) p = nil ";
    if (std::string(c.dropOn) == "cd")
      run("function onSkillCDChange()" + drop + "end");
    else
      run("function QZDataEventDispatcher_dispatchEvent(e) if e == " + std::string(c.dropOn) +
          " then" + drop + "end end");
    if (c.trigger != nullptr)
      EXPECT_EQ(run(std::string(c.trigger) + " return 'ok'"), "ok");
    else
      route(c.message);
    // The game scene shows the new map and resumes the player's path.
    player = LocalPlayer::getMainPlayer();
    loadRequestedMap();
    EXPECT_TRUE(dropped());
    player = nullptr;
  }
}

// The scripts choose a target for the main player, stopping what it does
// first: its path ends (event 2), and a handler that drops the player there
// leaves the choice made for a player still there until it returns.
TEST_F(MainPlayerRemoval, ATargetChosenByTheScriptsWhoseStopDropsThePlayer) {
  ASSERT_NE(appear(101, 1, 7, 5), nullptr);
  run("p = LocalPlayer:getMainPlayer() function QZDataEventDispatcher_dispatchEvent() end");
  ASSERT_EQ(run("return tostring(p:leaveFor(14, 5, PathEndAction()))"), "true");
  engine::AutoreleasePool::sharedPool()->clear();  // the scripts' drop frees the player
  run("function QZDataEventDispatcher_dispatchEvent(e) if e == 2 then "
      "LocalPlayer:setMainPlayer(nil) p = nil end end");
  EXPECT_EQ(run("local mon = QZGameWorld:shareInstance():findActor(101) "
                "return tostring(p:setAttackTarget(mon, true) == mon)"),
            "true");
  player = nullptr;
  EXPECT_TRUE(dropped());
}

// A property record the scripts apply to the main player tells them of its
// new state (event 7) or of its revival (event 18) half way through. A
// handler that deletes the record, or drops the player too, leaves the rest
// of the record applied from the record as it was, to a player that is
// still there until the application ends.
TEST_F(MainPlayerRemoval, ARecordWhoseHandlerDeletesItOrDropsThePlayer) {
  const struct {
    const char* what;
    int nEvent;
    bool bDrop;  // the handler drops the player too
    const char* record;
  } cases[] = {
      {"a state", 7, true, "QZActorProperty:new() held.state = 1"},
      {"the health reviving the player", 18, true,
       "QZActorProperty:new() held.curHp = 50 held.maxHp = 120"},
      {"the health reviving the player, only the record deleted", 18, false,
       "QZActorProperty:new() held.curHp = 50 held.maxHp = 120"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (dropped()) {
      player = dynamic_cast<LocalPlayer*>(
          world->createMainActor(7, "hero", 2, 5, CharDescription(), QZActorProperty()));
      ASSERT_NE(player, nullptr);
    }
    engine::AutoreleasePool::sharedPool()->clear();  // the scripts' drop frees the player
    run("function QZDataEventDispatcher_dispatchEvent() end p = LocalPlayer:getMainPlayer() "
        "local m = QZActorProperty() m.maxHp = 100 p:changePropertys(m) p:die()");
    run("function QZDataEventDispatcher_dispatchEvent(e) if e == " + std::to_string(c.nEvent) +
        " then if held then held:delete() held = nil end " +
        (c.bDrop ? "LocalPlayer:setMainPlayer(nil) p = nil " : "") + "end end");
    EXPECT_EQ(
        run(std::string("held = ") + c.record + " p:doActorMsg(10000, 0, 0, 0, held) return 'ok'"),
        "ok");
    EXPECT_EQ(dropped(), c.bDrop);
    if (!c.bDrop) {
      EXPECT_EQ(player->getMaxHP(), 120);  // the whole record applied
    }
    run("if held then held:delete() held = nil end");
    if (c.bDrop) player = nullptr;
  }
}

// The attack skill is the first fight skill the scripts' rule allows, asked
// skill by skill. A rule that adds fight skills (the list grows into new
// memory) or removes them (the last reference of a skill goes) changes the
// list under that walk: the walk goes on over the skills it started with
// that are still listed, and a skill removed meanwhile is never chosen.
TEST_F(MainPlayerRemoval, ASkillRuleChangingTheFightSkills) {
  registerSkills({{}, {{{1, 0, 0}}}, {{{1, 0, 0}}}, {{{1, 0, 0}}}});
  run("p = LocalPlayer:getMainPlayer()");
  const struct {
    const char* what;
    const char* rule;
    const char* asked;
    const char* chosen;
  } cases[] = {
      {"adding",
       "for i = 1, 20 do local s = QZUserSkill() s:initSkill(3, 1) "
       "p:addFightSkill(s) end return false",
       "123", "nil"},
      {"removing the one asked", "p:delFightSkill(id) return true", "123", "nil"},
      {"removing the one asked, the next one allowed",
       "if id == 1 then p:delFightSkill(id) end return id == 2", "12", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (QZUserSkill* s : std::vector<QZUserSkill*>(player->getFightSkills()))
      player->delFightSkill(s->nSkillId);
    for (int nId : {1, 2, 3}) {
      QZUserSkill* s = QZUserSkill::create();
      s->initSkill(nId, 1, true);
      player->addFightSkill(s);
    }
    engine::AutoreleasePool::sharedPool()->clear();  // the list holds the skills alone
    run(std::string("asked = '' function QZSkillFunc_canUseSkill(skill) "
                    "local id = tolua.cast(skill, 'QZUserSkill').nSkillId asked = asked .. id ") +
        c.rule + " end");
    QZUserSkill* chosen = player->getAttackSkill();
    EXPECT_EQ(chosen == nullptr ? std::string("nil") : std::to_string(chosen->nSkillId), c.chosen);
    EXPECT_EQ(run("return asked"), c.asked);
    run("function QZSkillFunc_canUseSkill() return false end collectgarbage()");
  }
}

}  // namespace
