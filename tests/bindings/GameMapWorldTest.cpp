// The game module's map, map objects, world registry, scene queries and
// direction functions from real Lua on the world tests' registry (a 40 x 30
// open map, stand-in actors), and a sweep over their package fragment.
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <tolua++.h>

#include "platform/engine/Array.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/render/LabelTTF.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/MapDropItemPacket.h"
#include "tests/bindings/LuaRun.h"
#include "tests/bindings/ScriptedWorldTest.h"
#include "tests/support/LogCapture.h"
#include "tests/world/WorldTest.h"
#include "tests/worldsupport/SceneTables.h"

namespace {

using worldtest::StandInActor;

// The length of a native path (the caller owns it).
std::string pathLength(int tx, int ty, int fx, int fy) {
  // The count is read before the release, because the array may be gone afterwards. A null path
  // becomes "none", the same word the script side uses for nil, so native and script results can
  // be compared as plain strings.
  engine::Array* path = GameMap::shareInstance()->getPath(tx, ty, fx, fy);
  if (path == nullptr) return "none";
  const unsigned n = path->count();
  path->release();
  return std::to_string(n);
}

// Gives these tests a suite name of their own. The sweep further down derives from it and adds its
// own set-up on top.
class GameMapWorld : public qztest::ScriptedWorldTest {};

TEST_F(GameMapWorld, ActorsByIdAndByCell) {
  // The arguments used here are the id 1001, the race 1 and the cell (7, 8). The script below
  // looks the actor up by the first and by the last two.
  StandInActor* wolf = appear(1001, 1, 7, 8);
  ASSERT_NE(wolf, nullptr);
  // rawequal skips metamethods, so it shows that both lookups push the very same userdata and that
  // scripts may use actors as table keys. The id 1001.7 is cut to 1001 and still finds the actor,
  // while an unknown id or an empty cell gives nil instead of an error.
  EXPECT_EQ(run("local w = QZGameWorld:shareInstance() local a = w:findActor(1001) "
                "local b = w:findActorByXY(7, 8) "
                "return tolua.type(a) .. ' ' .. tostring(rawequal(a, b)) .. ' ' .. a:getCurrentX() "
                ".. ',' .. a:getCurrentY() .. ' ' .. tostring(w:findActor(1001.7) == a) .. ' ' "
                ".. tostring(w:findActor(1002)) .. ' ' .. tostring(w:findActorByXY(8, 8)) .. ' ' "
                ".. w:getAllActors():count() .. ' ' .. w:getActorList():count()"),
            "BaseActor true 7,8 true nil nil 1 1");
}

TEST_F(GameMapWorld, PathsWithAndWithoutTheirStartCell) {
  GameMap::shareInstance()->setCurrentPosition(2, 2);
  // The script's paths are the native ones: from the view cell without a
  // start cell or with -1, else from the start cell given.
  const std::string native =
      pathLength(6, 6, 2, 2) + " " + pathLength(6, 6, 6, 2) + " " + pathLength(6, 6, 2, 2);
  // The three script calls stand in the same order as the native lengths above, so a mismatch in
  // the joined string shows by its place which form differs.
  EXPECT_EQ(run("local m = GameMap:shareInstance() local function n(p) "
                "return p and p:count() or 'none' end "
                "return n(m:getPath(6, 6)) .. ' ' .. n(m:getPath(6, 6, 6, 2)) .. ' ' .. "
                "n(m:getPath(6, 6, -1, -1))"),
            native);
  recordDataEvents();
  // The target (6, 6) was accepted a moment ago, so the nil comes from the loading flag and not
  // from the cell. The flag sits on the shared map, which is why it is put back straight after the
  // check.
  GameMap::shareInstance()->setLoadingMap(true);
  EXPECT_EQ(run("return tostring(GameMap:shareInstance():getPath(6, 6))"), "nil");
  GameMap::shareInstance()->setLoadingMap(false);
}

TEST_F(GameMapWorld, CellsByValueAndOutsideTheGrid) {
  // The flag is set through the native cell, so the script's isHidden has to read the live grid.
  // The coordinates (10.7, 3.9) must be cut to (10, 3). Rounding would give (11, 4), which is not
  // hidden, and the neighbour (11, 3) shows that the flag stays on its one cell.
  GameMap::shareInstance()->cellAt(10, 3)->flags = kMapCellHidden;
  // The two argument forms treat a small negative differently. As plain numbers, -0.5 is cut
  // toward zero and lands in column 0, while a Point with x = -0.5 is refused. At the far edge
  // (39.9, 29.9) still belongs to cell (39, 29), and 40 is the first column outside.
  const struct {
    const char* code;
    const char* result;
  } cases[] = {
      {"return tolua.type(m:getCell(10.7, 3.9))", "MapCell"},
      {"return tostring(m:isHidden(10.7, 3.9)) .. tostring(m:isHidden(Point(10.7, 3.9))) .. "
       "tostring(m:isHidden(11, 3))",
       "truetruefalse"},
      {"return tolua.type(m:getCell(Point(39.9, 29.9))) .. ' ' .. tolua.type(m:getCell(-0.5, 0))",
       "MapCell MapCell"},
      {"return select(2, pcall(m.getCell, m, 40, 3))",
       "cell (40, 3) is outside the map (40 x 30) in function 'getCell'"},
      {"return select(2, pcall(m.getCell, m, Point(-0.5, 2)))",
       "cell (-0.5, 2) is outside the map (40 x 30) in function 'getCell'"},
      {"return select(2, pcall(m.getCell, m, 0, 1e300))",
       "is outside the map (40 x 30) in function 'getCell'"},
      // Copies the script owns: collected without a leak, and one is not the other.
      {"for i = 1, 1000 do m:getCell(i % 40, 1) end collectgarbage() "
       "return tostring(rawequal(m:getCell(1, 1), m:getCell(1, 1)))",
       "false"},
      {"return m:getHCellCount() .. ' ' .. m:getVCellCount() .. ' ' .. m:getMapWidth()",
       "40 30 40"},
      {"return select(2, pcall(m.getCell, m))", "error in function 'getCell'"},
  };
  for (const auto& c : cases) {
    // The prefix defines m, which the code in the table relies on.
    const std::string got = run(std::string("local m = GameMap:shareInstance() ") + c.code);
    // The expected text is searched for and not compared whole, since error messages can carry
    // more around it. The 1e300 row depends on this: it leaves out how the huge coordinate is
    // printed.
    EXPECT_NE(got.find(c.result), std::string::npos) << c.code << "\n" << got;
  }
  // Several rows raise errors inside the bindings. An empty stack here shows that neither those
  // nor the normal returns left a value behind.
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(GameMapWorld, LinkPositionsAndOneSceneTwice) {
  worldtest::SceneTables t;
  // The two links point at one another from different cells: (10, 12) in scene 101 leads to 102,
  // and (3, 4) in scene 102 leads to 101. A lookup in the wrong direction would therefore return
  // 3,4 instead of 10,12.
  t.scenes.push_back(worldtest::SceneRecord::make(101, "town", {{10, 12, 102, 1}}));
  t.scenes.push_back(worldtest::SceneRecord::make(102, "field", {{3, 4, 101, 1}}));
  // The records must be registered before the script runs, because it fetches both scenes by id
  // and by name.
  t.registerIn(m_Dir);
  // A nil start scene gives the position (-1, -1) without an error, but asking for a link from a
  // scene to itself raises one, so that call goes through pcall. The scene is fetched a second
  // time for it, which shows that the check also holds for a separately obtained value.
  EXPECT_EQ(
      run("local a, b = QZSceneProvider:getSceneById(101), QZSceneProvider:getSceneByName("
          "'field') local p = QZSceneProvider:findLinkPos(a, b) "
          "local q = QZSceneProvider:findLinkPos(nil, b) "
          "local ok, e = pcall(QZSceneProvider.findLinkPos, QZSceneProvider, a, "
          "QZSceneProvider:getSceneById(101)) "
          "return p.x .. ',' .. p.y .. ' ' .. q.x .. ',' .. q.y .. ' ' .. tostring(ok) .. ' ' "
          ".. e"),
      "10,12 -1,-1 false \xE5\x90\x8C\xE4\xB8\x80\xE5\x9C\xB0\xE5\x9B\xBE\xE4\xB8\xAD\xE4\xB8"
      "\x8D\xE5\xAD\x98\xE5\x9C\xA8\xE8\xBF\x9E\xE6\x8E\xA5\xE7\x9A\x84\xE6\xA6\x82\xE5\xBF"
      "\xB5\xEF\xBC\x81 in function 'findLinkPos'");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(GameMapWorld, DirectionsAndPositionsAsATable) {
  // Directions run clockwise from 0 at the top, with y growing downward: 2 is right, 4 is down and
  // 7 is up and left. Two equal cells give 4 as well, so a result of 4 doesn't prove that the
  // target lies below. NewPosition takes x, y, a direction and a step count: from (5, 5),
  // direction 7 and 2 steps give (3, 3). Fractions are cut first, so (5.8, 5) with direction 4 and
  // 1.9 steps moves one cell down from (5, 5) to (5, 6).
  const struct {
    const char* code;
    const char* result;
  } cases[] = {
      {"QZMathUtils:GetDir(5, 5, 5, 1)", "0"},
      {"QZMathUtils:GetDir(5, 5, 9, 1)", "1"},
      {"QZMathUtils:GetDir(5, 5, 9.9, 5.9)", "2"},  // cut to (9, 5)
      {"QZMathUtils:GetDir(5, 5, 5, 5)", "4"},
      {"QZMathUtils:GetDir(5, 5, 1, 9)", "5"},
      {"QZMathUtils:GetDir(5, 5, 1, 1)", "7"},
      {"select('#', QZMathUtils:NewPosition(5, 5, 2, 3))", "2"},
      {"table.concat({QZMathUtils:NewPosition(5, 5, 2, 3)}, ',')", "8,5"},
      {"table.concat({QZMathUtils:NewPosition(5, 5, 7, 2)}, ',')", "3,3"},
      {"table.concat({QZMathUtils:NewPosition(5.8, 5, 4, 1.9)}, ',')", "5,6"},
      {"table.concat({QZMathUtils:NewPosition(5, 5, 9, 1)}, ',')", "5,5"},  // no direction
      {"QZMathUtils:calcForwardDirection(Point(0, 0), Point(3, 0))", "2"},
  };
  // NewPosition returns two plain values, not a table, so the rows count them with select or
  // gather them in braces before joining. The comparison is exact because these rows yield no
  // error text.
  for (const auto& c : cases) EXPECT_EQ(run(std::string("return ") + c.code), c.result) << c.code;
}

TEST_F(GameMapWorld, NetMessagesAsBytesAndAsBuffers) {
  StandInActor* wolf = appear(1001, 1, 7, 7);
  // Sub-id 25 of actor 1001: the id's bytes hold zeros, which the string keeps.
  const std::string body("\xE9\x03\x00\x00\x00\x00\x00\x00\x05", 9);
  // The length has to be passed along with the data. A push that stops at the first zero byte
  // would keep two bytes of the nine.
  lua_pushlstring(L, body.data(), body.size());
  lua_setglobal(L, "body");
  EXPECT_EQ(run("local w = QZGameWorld:shareInstance() return tostring(w:onNetMessage(25, body)) "
                ".. ' ' .. #body"),
            "true 9");
  // The return value alone doesn't show that the message reached its actor; the queued action
  // does.
  EXPECT_EQ(wolf->getActionQueueSize(), 1u);
  // The buffer is filled with the same nine bytes' worth of data: the id as eight bytes, then one
  // byte of 5. The loop runs to a fixed 4 so that a nil result would be printed as a word instead
  // of shortening the list.
  EXPECT_EQ(run("local w = QZGameWorld:shareInstance() local b = QZStreamBuffer:alloc_buffer() "
                "b:writeUnsignedLongLong(1001) b:writeUnsignedChar(5) "
                "local r = {w:onNetMessage(25, b), w:onNetMessage(13, body), "
                "w:onNetMessage(25, nil), w:onNetMessage(25, '')} b:release() "
                "for i = 1, 4 do r[i] = tostring(r[i]) end return table.concat(r, ' ')"),
            "true false false true");
  // Of the four calls above, just the one with the filled buffer queued an action, taking the size
  // from 1 to 2. The empty string was reported as handled, yet it added nothing.
  EXPECT_EQ(wolf->getActionQueueSize(), 2u);
  // Nil is answered with false, but a table is a wrong kind of argument and raises an error naming
  // the function.
  EXPECT_NE(run("return QZGameWorld:shareInstance():onNetMessage(25, {})")
                .find("error in function 'onNetMessage'"),
            std::string::npos);
}

// A body made on the spot lives only on the member's own stack. The appear
// handler calls the scripts (which collect everything they can) before the
// member reads the buffs at the body's end: the body must still be there.
TEST_F(GameMapWorld, NetMessageBodiesOutliveTheHandlersTheyCall) {
  const std::vector<uint8_t> msg = appearMsg(1001, 1, 7, 7).u8(0).u8(0).body();
  // The explicit length keeps the zero bytes of the message, and Lua makes its own copy, so the
  // string doesn't depend on the vector.
  lua_pushlstring(L, reinterpret_cast<const char*>(msg.data()), msg.size());
  lua_setglobal(L, "head");
  // The long tail makes the joined string a large temporary that no script variable refers to. The
  // handler records its event and runs two full collections, so a string that nothing held would
  // be freed there. The result "8" shows that the handler really ran, once, during the call.
  EXPECT_EQ(run("events = {} function QZDataEventDispatcher_dispatchEvent(e) "
                "events[#events + 1] = e collectgarbage() collectgarbage() end "
                "local w = QZGameWorld:shareInstance() "
                "local r = w:onNetMessage(2, head .. string.rep('\\0', 300000)) "
                "return tostring(r) .. ' ' .. table.concat(events, ',')"),
            "true 8");
  EXPECT_NE(find(1001), nullptr);
  // A buffer the handler releases (an attached one is deleted) or points at
  // other bytes: the member reads the body it was given, then moves the
  // buffer past it when the script still has the buffer.
  EXPECT_EQ(run("local w = QZGameWorld:shareInstance() "
                "local b = QZStreamBuffer:attach(string.gsub(head, '^(.)(.)', '%1\\234'), #head) "
                "function QZDataEventDispatcher_dispatchEvent(e) "
                "if b then b:release() b = nil end collectgarbage() end "
                "return tostring(w:onNetMessage(2, b))"),
            "true");
  // The low byte of the id is the second byte of the message. In 1001 (0x3E9) it is 233, so
  // replacing it with 234 announces actor 1002. A fresh id for each variant keeps an actor from an
  // earlier step from satisfying the check.
  EXPECT_NE(find(1002), nullptr);
  // Here the byte 235 gives id 1003. The handler points the buffer at two other bytes and keeps it
  // alive, so the script can still ask for its size after the call. Zero means that nothing is
  // left to read.
  EXPECT_EQ(run("local w = QZGameWorld:shareInstance() "
                "local b = QZStreamBuffer:attach(string.gsub(head, '^(.)(.)', '%1\\235'), #head) "
                "function QZDataEventDispatcher_dispatchEvent(e) "
                "b:set_stream('\\1\\2', 2) collectgarbage() end "
                "local r = w:onNetMessage(2, b) "
                "return tostring(r) .. ' ' .. b:get_data_size()"),
            "true 0");
  // Had the member read on from the two replacement bytes, the actor could not have been built
  // from the original message.
  EXPECT_NE(find(1003), nullptr);
  // The same through the application's router.
  EXPECT_EQ(run("local a = QZGameApp:new() "
                "local b = QZStreamBuffer:attach('\\0\\2' .. "
                "string.gsub(head, '^(.)(.)', '%1\\236'), #head + 2) "
                "function QZDataEventDispatcher_dispatchEvent(e) "
                "if b then b:release() b = nil end collectgarbage() end "
                "a:onServerMessage(b) a:delete() return tostring(b)"),
            "nil");
  // The router's buffer has two more bytes in front, which is why its length is #head + 2. They
  // carry the number 2 that the direct calls passed as an argument. The nil returned above shows
  // that the handler did release the buffer during the call.
  EXPECT_NE(find(1004), nullptr);
}

// The new actor is announced to the scripts before its property record is
// applied: a handler that deletes the record the script passed changes
// nothing for the actor.
TEST_F(GameMapWorld, TheMainActorTakesItsRecordsBeforeItIsAnnounced) {
  // The handler shares d and p with the main code as upvalues, so setting them to nil there is
  // visible afterwards. The final nil proves that the handler ran, and level 12 proves that the
  // record's value got through although the record had been deleted. The name is joined at run
  // time, so it too is a temporary string that the collections could free.
  EXPECT_EQ(run("local w = QZGameWorld:shareInstance() "
                "local d, p = CharDescription:new(), QZActorProperty:new() p.level = 12 "
                "function QZDataEventDispatcher_dispatchEvent(e) "
                "if p then p:delete() p = nil d:delete() d = nil end collectgarbage() end "
                "w:createMainActor(7, 'hero' .. 1, 3, 2, d, p) "
                "local h = QZCoreWorld:getMainPlayer() return h:getLevel() .. ' ' .. tostring(p)"),
            "12 nil");
}

TEST_F(GameMapWorld, ActorsCreatedFromTheScripts) {
  // The capture has to exist before the script runs, since it must catch the message logged during
  // createMainActor.
  QZLogCapture log;
  // An id of 2^40 doesn't fit in 32 bits, so finding the actor by it shows that the full id
  // survives in both directions. The argument number in the error counts the object before the
  // colon as the first, which makes the description the fifth.
  EXPECT_EQ(
      run("local w = QZGameWorld:shareInstance() local d = CharDescription() d.nRace = 1 "
          "d.szName = 'wolf' local a = w:createActor(2^40, 4, 6, d) "
          "local r = {tolua.type(a), a:getCurrentX() .. ',' .. a:getCurrentY(), "
          "tostring(rawequal(w:findActor(2^40), a)), tostring(rawequal(w:findActorByXY(4, 6), a)), "
          "select(2, pcall(w.createActor, w, 9, 1, 1, nil))} "
          "return table.concat(r, ' ')"),
      "BaseActor 4,6 true true error in function 'createActor'.\n     argument #5 is "
      "'nil'; 'value' expected.\n");
  // Without a description createMainActor leaves the main player nil and raises no error, unlike
  // createActor above. A later doPropertyChange with nil is harmless too: the level stays at the
  // 33 set by the call before it.
  EXPECT_EQ(run("local w = QZGameWorld:shareInstance() local d, p = CharDescription(), "
                "QZActorProperty() w:createMainActor(7, 'hero', 3, 2, nil, p) "
                "local before = tostring(QZCoreWorld:getMainPlayer()) "
                "w:createMainActor(7, 'hero', 3, 2, d, p) local h = QZCoreWorld:getMainPlayer() "
                "p.level = 33 w:doPropertyChange(0, p) w:doPropertyChange(0, nil) "
                "return before .. ' ' .. tolua.type(h) .. ' ' .. h:getLevel() .. ' ' .. "
                "tostring(rawequal(w:findHumanByName('hero'), h))"),
            "nil BaseActor 33 true");
  EXPECT_TRUE(log.contains("", "createMainActor without a description or a property record"));
  // The call form is new_local: the value is collected with its map.
  EXPECT_EQ(run("local m = BaseMap() local t = tolua.type(m) m = nil collectgarbage() return t"),
            "BaseMap");
}

TEST_F(GameMapWorld, NearestTargetForms) {
  LocalPlayer* hero = makeMainPlayer(1, 5, 5);
  ASSERT_NE(hero, nullptr);
  // Direction 2 is to the right, so the hero at (5, 5) faces the target at (6, 5).
  hero->setDirection(2);
  ASSERT_NE(appear(101, 1, 6, 5), nullptr);
  // Leaving arguments out gives the same target as passing false and zero points. A race list
  // holding 1 removes the target, and adding a name list with 'wolf' brings it back. A point far
  // beyond the range of an int must lead to no target instead of a wrapped cell. The comparisons
  // happen in Lua, so the list holds booleans and no nil that would upset #r.
  EXPECT_EQ(run("local w = QZGameWorld:shareInstance() local t = w:findActor(101) "
                "local races, names, none = Array:create(), Array:create(), Point(0, 0) "
                "races:addObject(Integer:create(1)) names:addObject(String:create('wolf')) "
                "local r = {w:getNearestTarget() == t, w:getNearestTarget(false) == t, "
                "w:getNearestTarget(true) == nil, w:getNearestTarget(false, none) == t, "
                "w:getNearestTarget(false, none, none) == t, "
                "w:getNearestTarget(false, none, none, nil, races) == nil, "
                "w:getNearestTarget(false, none, none, names, races) == t, "
                "w:getNearestTarget(false, Point(1e30, -1e30)) == nil} "
                "for i = 1, #r do r[i] = tostring(r[i]) end return table.concat(r, ' ')"),
            "true true true true true true true true");
}

TEST_F(GameMapWorld, DroppedItemsAndMapItemsWithTheirDefaults) {
  // The item is also stored in the global drop, so the native checks below can reach it after the
  // script ends. Values are fitted to their fields on assignment: 4294967296 is held at the
  // largest 32-bit value, 4294967295, and 12.9 is cut to 12. A string for a boolean field is
  // refused with an error and not converted.
  EXPECT_EQ(run("local d = MapDropItemPacket:createDropItem(7, 55, 3, 4) drop = d "
                "local r = {tolua.type(d), d:getMapId(), d.m_nRecog, d.m_nPickupTime, "
                "tostring(d.isCheck), d:getCurrentX(), d:getCurrentY(), d:getItemType(), "
                "tostring(d:getOutOfDisplay())} "
                "d.m_nRecog = 4294967296 d.m_nPickupTime = 12.9 d.isCheck = true "
                "d:setOutOfDisplay(true) "
                "r[#r + 1] = d.m_nRecog .. ',' .. d.m_nPickupTime .. ',' .. tostring(d.isCheck) "
                ".. ',' .. tostring(d:getOutOfDisplay()) "
                "r[#r + 1] = select(2, pcall(function() d.isCheck = 'yes' end)) "
                "return table.concat(r, ' ')"),
            "MapDropItemPacket 7 55 0 false 3 4 0 false 4294967295,12,true,true "
            "invalid type in variable assignment.\n     value is 'string'; 'boolean' expected.\n");
  lua_getglobal(L, "drop");
  auto* drop = static_cast<MapDropItemPacket*>(tolua_tousertype(L, -1, nullptr));
  // The stack is cleared before the assertion, which would leave the test at once on failure. The
  // pointer needs no stack slot to stay valid.
  lua_pop(L, 1);
  ASSERT_NE(drop, nullptr);
  EXPECT_STREQ(drop->getNameLabel()->getString(), "");
  // The native getter sees the 12 written by the script, so the assignment reached the object
  // itself and not a copy.
  EXPECT_EQ(drop->getPickupTime(), 12u);
  // After delete the script still holds its userdata, and reading a field through it has to raise
  // an error instead of touching freed memory. The values 2 and 3 are read before that and fix the
  // order of the constructor's arguments: the second is m_nRecog and the third is x.
  EXPECT_EQ(run("local d = MapDropItemPacket:new(1, 2, 3, 4, 'axe', 0, nil) "
                "local r = d.m_nRecog .. ' ' .. d:getCurrentX() d:delete() "
                "local ok, e = pcall(function() return d.m_nRecog end) return r .. ' ' .. e"),
            "2 3 invalid 'self' in accessing variable 'm_nRecog'");
  // The tag 2^41 + 1 is 2199023255553. A 32-bit field would lose its upper part, and a float would
  // lose the final 1.
  EXPECT_EQ(run("local s = MapSpecialObject:new_local(2^40, 5, 6, 0) s.m_nTag = 2^41 + 1 "
                "return s.m_nTag .. ' ' .. s:getCurrentX() .. ',' .. s:getCurrentY()"),
            "2199023255553 5,6");
}

TEST_F(GameMapWorld, DeleteOnlyOfWhatTheScriptMade) {
  // What shareInstance and createDropItem return stays with the native side, so delete is refused.
  // Objects made with new may be deleted, and a method called on them afterwards reports an
  // invalid self.
  const struct {
    const char* code;
    const char* result;
  } cases[] = {
      {"QZGameWorld:shareInstance():delete()", "object not owned by the script"},
      {"GameMap:shareInstance():delete()", "object not owned by the script"},
      {"MapDropItemPacket:createDropItem(1, 2, 3, 4):delete()", "object not owned by the script"},
      {"local m = LiveMap:new() m:delete() m:tick(1)", "invalid 'self' in function 'tick'"},
      {"local m = BaseMap:new() m:delete() m:getCell(1, 1)",
       "invalid 'self' in function 'getCell'"},
  };
  for (const auto& c : cases) {
    // Each row runs inside a function under pcall, so its error comes back as the second value and
    // can be searched. A row that raised nothing would not contain the expected text and would
    // fail.
    const std::string got =
        run(std::string("return select(2, pcall(function() ") + c.code + " end))");
    EXPECT_NE(got.find(c.result), std::string::npos) << c.code << "\n" << got;
  }
  // The refused delete in the first row must have left the shared registry in place.
  EXPECT_EQ(QZGameWorld::shareInstance(), world);
}

// ---- the sweep over the fragment ----------------------------------------

std::string readFile(const std::string& path) {
  // A file that can't be opened gives an empty string and no error, so the caller has to check for
  // that.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class GameMapWorldSweep : public GameMapWorld {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the steps below need its Lua state and world.
    GameMapWorld::SetUp();
    const char* dir = std::getenv("QZ_SOURCE_DIR");
    // Without the environment variable the paths are taken from the working directory, so the test
    // then has to be started in the source root.
    const std::string root = dir ? dir : ".";
    const std::string text = readFile(root + "/qzgame/bindings/game/GameMapWorld.pkg");
    ASSERT_FALSE(text.empty());
    // The BaseActor entry in the table below looks up 1001, so this actor must exist before a
    // sweep asks for one.
    appear(1001, 1, 7, 7);
    recordDataEvents();
    std::string path = root + "/tests/bindings/GuiSweep.lua";
    ASSERT_EQ(luaL_loadfile(L, path.c_str()), 0) << lua_tostring(L, -1);
    // The options are loaded as a second chunk above the sweep script. The owned list names the
    // classes whose objects the script may delete, and make supplies an instance for each kind.
    // The two factories returning nil belong to classes that are used without an object.
    ASSERT_EQ(luaL_loadstring(L, R"(return {
      numbers = {uint16_t = true, uint8_t = true, short = true},
      owned = {BaseMap = true, RenderMap = true, LiveMap = true, MapDisplayObject = true,
               MapMoveObject = true, MapSpecialObject = true},
      make = {
        BaseMap = function() return BaseMap:new_local() end,
        RenderMap = function() return RenderMap:new_local() end,
        LiveMap = function() return LiveMap:new_local() end,
        GameMap = function() return GameMap:shareInstance() end,
        MapDisplayObject = function() return MapDisplayObject:new_local() end,
        MapMoveObject = function() return MapMoveObject:new_local() end,
        MapSpecialObject = function() return MapSpecialObject:new_local(9, 1, 1, 0) end,
        MapDropItemPacket = function() return MapDropItemPacket:createDropItem(1, 2, 3, 4) end,
        QZCoreWorld = function() return QZGameWorld:shareInstance() end,
        QZGameWorld = function() return QZGameWorld:shareInstance() end,
        QZMathUtils = function() return nil end,
        QZSceneProvider = function() return nil end,
        Array = function() return Array:create() end,
        QZStreamBuffer = function() return QZStreamBuffer:alloc_buffer() end,
        BaseActor = function() return QZGameWorld:shareInstance():findActor(1001) end,
      }})"),
              0);
    // This runs the options chunk on top of the stack and leaves its table there, directly above
    // the sweep function that takes it as an argument.
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
    lua_pushstring(L, text.c_str());
    // The sweep script gets two arguments, the options table and the text of the fragment, and
    // returns one value. Storing that as SWEEP below takes the last value off the stack.
    ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0) << lua_tostring(L, -1);
    lua_setglobal(L, "SWEEP");
  }
  std::string sweep(const char* name, int* count = nullptr) {
    return qztest::runSweep(L, name, count);
  }
};

TEST_F(GameMapWorldSweep, ClassTablesNilArgumentsDestroyedObjectsAndWrongKinds) {
  int classes = 0, destroyed = 0, wrong = 0;
  // The height is noted once and compared after the sweeps, so a binding that leaves a value
  // behind is noticed near the sweep that called it.
  const int top = lua_gettop(L);
  // ITicker is a declared type without a class table of its own.
  EXPECT_EQ(sweep("classes", &classes), "QZCoreWorld: base is not ITicker");
  // The make table has 15 entries. Array, QZStreamBuffer and BaseActor serve as arguments from
  // elsewhere, which leaves the 12 classes of this fragment.
  EXPECT_EQ(classes, 12);
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(sweep("nilArguments"), "");
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(sweep("destroyed", &destroyed), "");
  // An empty result would also come from a sweep that tried nothing, so the number of tries needs
  // a lower bound. A bound instead of an exact count lets members be added without touching the
  // test.
  EXPECT_GT(destroyed, 60);
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(sweep("wrongKinds", &wrong), "");
  EXPECT_GT(wrong, 300);
  int notOwned = 0;  // the scene map, a dropped item, the registry as both its classes
  EXPECT_EQ(sweep("notOwned", &notOwned), "");
  // Of the 12 classes, six are in the owned list and two have no instance, which leaves four.
  EXPECT_EQ(notOwned, 4);
  EXPECT_EQ(lua_gettop(L), top);
}

}  // namespace
