// Script handlers that take away what the native code that called them is
// still using, from real Lua on the world tests' registry (a 40 x 30 open
// map, stand-in actors): an actor's buff removed by the handler told of its
// replacement, buffs added while their type is being removed, an actor let
// go of by the handler told of its death or revival. Each case must end in
// the script's result, never in freed memory or an endless loop.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <string>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/bindings/ScriptModules.h"
#include "tests/bindings/LuaRun.h"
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

class GameHandlerRemoval : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    m_bScripts = true;
    openScriptModules(L);
    wolf = appear(kWolf, 1, 7, 8);
    ASSERT_NE(wolf, nullptr);
    // Buff events go to the scripts for the selected actor.
    BaseActor::setSelectedActor(wolf);
    run("a = QZGameWorld:shareInstance():findActor(1001) events = ''");
  }
  void TearDown() override {
    run("function QZDataEventDispatcher_dispatchEvent() end a = nil");
    WorldTest::TearDown();
  }
  std::string run(const std::string& code) { return qztest::runLua(L, code); }
  // The buff message carried out by the actor's tick.
  void buff(int nType, int nGroup, int nEnd = 5000) {
    route(buffMsg(kWolf, nType, nGroup, nEnd));
    wolf->tick(0);
  }
  lua_State* L = nullptr;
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

// The handler of the event drops the main player; the trigger raises the
// event, from the scripts or from a server message.
struct DropCase {
  const char* what;
  int nEvent;
  bool bPath;           // the player walks a path first
  const char* trigger;  // Lua, or null for the map change message
};

TEST_F(MainPlayerRemoval, AHandlerDroppingTheMainPlayer) {
  const DropCase cases[] = {
      {"path aborted by the scripts", 2, true, "p:abortFindPath()"},
      {"path aborted by a map change", 2, true, nullptr},
      {"death", 17, false, "p:die()"},
      {"revival", 18, false, "p:relive()"},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (dropped()) {
      player = dynamic_cast<LocalPlayer*>(
          world->createMainActor(7, "hero", 2, 5, CharDescription(), QZActorProperty()));
      ASSERT_NE(player, nullptr);
      player->setCurrentXY(2, 5);
    }
    engine::AutoreleasePool::sharedPool()->clear();  // the scripts' drop frees the player
    run("p = LocalPlayer:getMainPlayer() function QZDataEventDispatcher_dispatchEvent() end");
    if (c.bPath) ASSERT_EQ(run("return tostring(p:leaveFor(14, 5, PathEndAction()))"), "true");
    run("function QZDataEventDispatcher_dispatchEvent(e) if e == " + std::to_string(c.nEvent) +
        " then LocalPlayer:setMainPlayer(nil) p = nil end end");
    if (c.trigger != nullptr) {
      EXPECT_EQ(run(std::string(c.trigger) + " return 'ok'"), "ok");
    } else {
      route(
          qztest::ServerMsg(0, 13).text("field").text("field").u16(kFieldId).u16(3).u16(5).u8(0).u8(
              0));
    }
    EXPECT_TRUE(dropped());
    player = nullptr;
  }
}

}  // namespace
