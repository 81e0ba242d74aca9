// Struct results by value from real Lua with the library's modules: map
// cells, points and rectangles are copies the script value holds itself.
// They keep their type, members, variables, type checks and equality, can
// be deleted and cast like any copy, and many of them collected leave
// nothing behind (no native copy, no entry in tolua++'s tables).
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/ScriptBinding.h"
#include "qzgame/map/BaseMap.h"
#include "tests/bindings/ScriptStateTest.h"
#include "tests/support/MapWriter.h"

namespace {

struct ValueCopyTest : qztest::ScriptStateTest {
  void SetUp() override {
    ScriptStateTest::SetUp();
    // A 64 x 64 map as `m`, cell (5, 7) blocked; a node at (2, 3) as `n`.
    qztest::MapSpec spec = qztest::MapSpec::open(64, 64);
    spec.setFlag(5, 7, kMapCellBlocked);
    const std::string bytes = qztest::mapFile(spec);
    ASSERT_EQ(run("m = BaseMap:new() n = Node:create() n:retain() n:setPosition(2, 3) "
                  "n:setContentSize(Size(10, 20)) return 'ok'"),
              "ok");
    lua_getglobal(L, "m");
    BaseMap* map = engine::script::toEngineObject(L, -1, nullptr);
    lua_pop(L, 1);
    ASSERT_TRUE(map->loadFromData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size(), "values"));
  }
  void TearDown() override {
    run("m:delete() n:release() m = nil n = nil");
    ScriptStateTest::TearDown();
    engine::AutoreleasePool::sharedPool()->clear();
  }

  // The entries of a registry table of tolua++ (tolua_gc, tolua_ubox).
  int registryEntries(const char* key) {
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    int count = 0;
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        ++count;
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
    return count;
  }
};

TEST_F(ValueCopyTest, CopiesKeepTypeMembersChecksAndEquality) {
  const struct {
    const char* code;
    const char* expected;  // the result, or a part of the error message
  } cases[] = {
      // The type, as tolua++ names it and as type checks see it.
      {"return tolua.type(m:getCell(5, 7)) .. ' ' .. tolua.type(n:getPosition()) .. ' ' .. "
       "tolua.type(n:boundingBox()) .. ' ' .. tolua.type(n:boundingBox().size)",
       "MapCell Point Rect Size"},
      {"n:setPosition(n:getPosition()) return tostring(m:isMoveable(Point(5, 7))) .. ' ' .. "
       "tostring(m:isMoveable(n:getPosition()))",
       "false true"},
      {"n:setPosition(m:getCell(1, 1))", "'const Point' expected"},
      {"return m:isMoveable(n:boundingBox())", "'const Point' expected"},
      // Variables read and written on the copy, never on the node.
      {"local p = n:getPosition() p.x = 9 return p.x .. ' ' .. p.y .. ' ' .. n:getPosition().x",
       "9 3 2"},
      {"local r = n:boundingBox() r.size.width = 1 return r.size.width .. ' ' .. r.origin.y .. "
       "' ' .. n:boundingBox().size.width",
       "1 3 10"},
      {"return tostring(m:getCell(1, 1).flags)", "nil"},
      {"return n:getPosition().z", "nil"},
      // Members scripts add to the class, and fields of the value itself.
      {"function Point:sum() return self.x + self.y end local s = n:getPosition():sum() "
       "Point.sum = nil return s .. ' ' .. tostring(n:getPosition().sum)",
       "5 nil"},
      {"local p = n:getPosition() p.note = 'mine' return p.note .. ' ' .. "
       "tostring(n:getPosition().note)",
       "mine nil"},
      // Equality and text as for every copy: a copy is itself only.
      {"local p, q = n:getPosition(), n:getPosition() return tostring(p == p) .. ' ' .. "
       "tostring(p == q) .. ' ' .. tostring(p == Point(2, 3)) .. ' ' .. "
       "tostring(m:getCell(1, 1) == m:getCell(1, 1))",
       "true false false false"},
      {"return tostring(n:getPosition()):match('^userdata: ') .. "
       "tostring(m:getCell(1, 1)):match('^userdata: ')",
       "userdata: userdata: "},
      {"local p = n:getPosition() return pcall(function() return p < Point(1, 1) end)", "false"},
      // Cast, delete and the collect hook as for any copy.
      {"local p = n:getPosition() local q = tolua.cast(p, 'Point') "
       "return tostring(rawequal(p, q)) .. ' ' .. tolua.type(q) .. ' ' .. q.y",
       "true Point 3"},
      {"local p = n:getPosition() p:delete() return p.x",
       "invalid 'self' in accessing variable 'x'"},
      {"local p = n:getPosition() p:delete() p:delete()", "invalid 'self' in function 'delete'"},
      {"local p = n:getPosition() getmetatable(p)['.collector'](p) return p.y",
       "invalid 'self' in accessing variable 'y'"},
      {"local p = n:getPosition() tolua.takeownership(p) p:delete() return p.x",
       "invalid 'self' in accessing variable 'x'"},
      {"local p = Point:new(1, 2) p:delete() return n:getPosition().y", "3"},
  };
  for (const auto& c : cases) {
    const std::string got = run(c.code);
    EXPECT_NE(got.find(c.expected), std::string::npos)
        << c.code << "\n  got: " << got << "\n  expected: " << c.expected;
  }
}

TEST_F(ValueCopyTest, ManyCopiesCollectedLeaveNothingBehind) {
  const std::string frame =
      "local blocked, x = 0, 0 "
      "for i = 1, 100000 do "
      "  local c, p, r = m:getCell(i % 64, 7), n:getPosition(), n:boundingBox() "
      "  if not m:isMoveable(i % 64, 7) then blocked = blocked + 1 end "
      "  x = x + p.x + r.size.height "
      "end "
      "return blocked .. ' ' .. x";
  // The first frame grows tolua++'s weak tables of values by pointer to
  // what a frame needs; later frames need no more.
  EXPECT_EQ(run(frame), "1563 2200000");
  lua_gc(L, LUA_GCCOLLECT, 0);
  const int gcMarks = registryEntries("tolua_gc");
  const int kbAfterOne = lua_gc(L, LUA_GCCOUNT, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(run(frame), "1563 2200000");
    EXPECT_EQ(registryEntries("tolua_gc"), gcMarks) << "no collection marks";
  }
  // 900,000 copies kept would be tens of MB; the slack is for what LuaJIT
  // compiles meanwhile.
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), kbAfterOne + 1024) << "the copies went with their values";
  EXPECT_EQ(run("return tolua.type(n:getPosition()) .. ' ' .. tolua.type(m:getCell(0, 0))"),
            "Point MapCell");
}

}  // namespace
