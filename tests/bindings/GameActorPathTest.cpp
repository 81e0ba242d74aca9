// The local player sent along a path from Lua: leaveFor with a path end
// action made by the script walks the cells, and the loopback game server
// receives the moves, each starting where the one before ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/map/GameMap.h"
#include "tests/bindings/LuaRun.h"
#include "tests/player/PlayerTest.h"

namespace playertest {
namespace {

class GameActorPath : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    engine::LuaEngine* script = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::setScriptEngine(script);
    L = script->getLuaStack()->getLuaState();
    openScriptModules(L);
  }
  std::string run(const std::string& code) { return qztest::runLua(L, code); }
  // The cell after the move.
  static void endOf(const Sent& m, int& x, int& y) {
    x = m.u16(0);
    y = m.u16(2);
    QZMathUtils::NewPosition(x, y, m.u16(4), m.subId == 2 ? 2 : 1);
  }
  lua_State* L = nullptr;
};

TEST_F(GameActorPath, LeaveForWalksTheCellsThePeerSees) {
  const int x0 = player->getDestX(), y0 = player->getDestY();
  ASSERT_EQ(run("e = PathEndAction() e.m_szName = 'nobody' e.m_szName = nil "
                "p = LocalPlayer:getMainPlayer() "
                "return tostring(p:leaveFor(14, 5, e)) .. ' ' .. tostring(p:getUnderPath()) "
                ".. ' [' .. e.m_szName .. '] ' .. tostring(p:isAcrossPath())"),
            "true true [] false");
  ASSERT_TRUE(framesUntil([&] {
    return !player->getUnderPath() && player->getDestX() == 14 && player->getDestY() == 5 &&
           !player->moving();
  }));
  const std::vector<Sent> ms = moves(sentUntil([](const std::vector<Sent>& all) {
    for (const Sent& m : moves(all)) {
      int x, y;
      endOf(m, x, y);
      if (x == 14 && y == 5) return true;
    }
    return false;
  }));
  ASSERT_FALSE(ms.empty());
  int x = x0, y = y0;
  for (const Sent& m : ms) {
    EXPECT_EQ(m.u16(0), x);
    EXPECT_EQ(m.u16(2), y);
    endOf(m, x, y);
    EXPECT_TRUE(GameMap::shareInstance()->isMoveable(x, y)) << x << "," << y;
  }
  EXPECT_EQ(x, 14);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(run("return p:getDestX() .. ',' .. p:getDestY() .. ' ' .. tostring(p:getUnderPath())"),
            "14,5 false");
  // A cell the map does not have plans nothing.
  EXPECT_EQ(run("return tostring(p:leaveFor(-3, 99999, e)) .. ' ' .. tostring(p:getUnderPath())"),
            "false false");
}

// A second leaveFor while a path runs ends that path first, which tells the
// scripts. The end action and the map name it was given live only on its
// own stack, or in a global the handler deletes: it reads them after that
// call all the same, and a deleted end action is not written back.
TEST_F(GameActorPath, LeaveForKeepsWhatItReadsAcrossTheEventItRaises) {
  ASSERT_EQ(run("p = LocalPlayer:getMainPlayer() "
                "return tostring(p:leaveFor(14, 5, PathEndAction())) .. ' ' .. "
                "tostring(p:getUnderPath())"),
            "true true");
  EXPECT_EQ(run("events = {} function QZDataEventDispatcher_dispatchEvent(e) "
                "events[#events + 1] = e collectgarbage() collectgarbage() end "
                "local a = PathEndAction() a.m_nAction = 5 "
                "local r = p:leaveFor(12, 5, a, '' .. string.rep('x', 0)) a = nil "
                "return tostring(r) .. ' ' .. table.concat(events, ',')"),
            "true 2,1");  // the old path ends, the new one begins
  EXPECT_EQ(player->getPathEndAction().m_nAction, 5);
  EXPECT_EQ(run("held = PathEndAction:new() held.m_nAction = 7 "
                "function QZDataEventDispatcher_dispatchEvent(e) "
                "if held then held:delete() held = nil end end "
                "return tostring(p:leaveFor(13, 5, held))"),
            "true");
  EXPECT_EQ(player->getPathEndAction().m_nAction, 7);
  EXPECT_EQ(run("function QZDataEventDispatcher_dispatchEvent() end return 'ok'"), "ok");
}

}  // namespace
}  // namespace playertest
