// The member lookup of class tables from real Lua on the probe module, in
// loops long enough for LuaJIT to compile them (the lookup of members the
// cache knows runs inside the compiled script): what a script changes in
// the middle of such a loop is seen at once. Base class members replaced,
// removed and given to a class between; peer tables given by assignment and
// by tolua.setpeer, and taken away; variables and value copies.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <string>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptBinding.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "tests/bindings/LuaRun.h"

int tolua_probe_open(lua_State* L);

namespace {

struct MemberLookupTest : ::testing::Test {
  void SetUp() override {
    engine::LuaEngine* e = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::setScriptEngine(e);
    L = e->getLuaStack()->getLuaState();
    tolua_probe_open(L);
    engine::script::guardClassEvents(L);  // as openScriptModules does
    // see(v) notes what a loop saw when it changes; seen() the notes.
    run(R"(
      local notes, last = {}, {}
      function see(v) v = tostring(v) if v ~= notes[#notes] then notes[#notes + 1] = v end end
      function seen() local text = table.concat(notes, ' ') notes = {} return text end
      return true)");
  }
  void TearDown() override {
    EXPECT_EQ(lua_gettop(L), 0);
    engine::LuaEngine::purgeDefaultEngine();
    engine::AutoreleasePool::sharedPool()->clear();
  }

  std::string run(const std::string& code) { return qztest::runLua(L, code); }

  // Each case runs `body` 300 rounds and `change` once, at round 150; what
  // the rounds saw, in turn, is `expected`.
  struct Case {
    const char* body;
    const char* change;
    const char* expected;
  };
  template <size_t N>
  void expectCases(const Case (&cases)[N]) {
    for (const Case& c : cases) {
      EXPECT_EQ(run(std::string("for i = 1, 300 do if i == 150 then ") + c.change + " end " +
                    c.body + " end return seen()"),
                c.expected)
          << c.body << " / " << c.change;
    }
  }

  lua_State* L = nullptr;
};

TEST_F(MemberLookupTest, BaseClassMembersChangedMidLoop) {
  run("n = ProbeNode:create() n:retain() n:setTag(3) second = ProbeSecond:create() "
      "second:retain() second:setTag(4) getTag = Node.getTag retainCount = Object.retainCount");
  const Case cases[] = {
      // A base class's member replaced: the derived object calls the new one.
      {"see(n:getTag())", "Node.getTag = function(self) return 'replaced' end", "3 replaced"},
      {"see(n:getTag())", "function Node:getTag() return 'method' end", "replaced method"},
      // Put back raw, removed, and put back again.
      {"see(n:getTag())", "rawset(Node, 'getTag', getTag)", "method 3"},
      {"see(type(n.getTag))", "Node.getTag = nil", "function nil"},
      {"see(type(n.getTag))", "rawset(Node, 'getTag', getTag)", "nil function"},
      // A member two classes up removed and given back.
      {"see(n.retainCount and n:retainCount())", "Object.retainCount = nil", "2 nil"},
      {"see(n.retainCount and n:retainCount())", "Object.retainCount = retainCount", "nil 2"},
      // A class between gets its own, and lets go of it.
      {"see(second:retainCount())", "function Node:retainCount() return 'node' end", "2 node"},
      {"see(n:retainCount())", "Node.retainCount = nil", "node 2"},
      // The object's own class overrides, then lets go.
      {"see(n:getTag())", "function ProbeNode:getTag() return 'own' end", "3 own"},
      {"see(n:getTag() .. second:getTag())", "ProbeNode.getTag = nil", "own4 34"},
  };
  expectCases(cases);
  run("n:release() second:release()");
}

TEST_F(MemberLookupTest, PeerTablesGivenAndTakenMidLoop) {
  run("n = ProbeNode:create() n:retain() n:setTag(3) other = ProbeNode:create() other:retain() "
      "retainCount = Object.retainCount");
  const Case cases[] = {
      // A new field of the object: its peer table, found before the class.
      {"see(n:getTag())", "n.getTag = function() return 'peer' end", "3 peer"},
      {"see(other:getTag())", "other.note = 1", "-1"},
      // An object with a peer table finds inherited members as they are now.
      {"see(n:retainCount())", "Object.retainCount = function() return 'swapped' end", "2 swapped"},
      {"see(n:retainCount())", "Object.retainCount = retainCount", "swapped 2"},
      {"see(other.note)", "other.note = 2", "1 2"},
      // tolua.setpeer gives one and takes it away.
      {"see(other:getTag())", "tolua.setpeer(other, { getTag = function() return 'set' end })",
       "-1 set"},
      {"see(other:getTag())", "tolua.setpeer(other, nil)", "set -1"},
      {"see(tostring(other.note))", "tolua.setpeer(other, { note = 'back' })", "nil back"},
      {"see(type(other.getTag))", "tolua.setpeer(other, { getTag = false })", "function boolean"},
      {"see(type(other.getTag))", "tolua.setpeer(other, nil)", "boolean function"},
      // Variables are read through their getters every time.
      {"see(n.m_nCount)", "n.m_nCount = 7", "0 7"},
  };
  expectCases(cases);
  EXPECT_EQ(run("return tostring(tolua.getpeer(n).getTag ~= nil) .. ' ' .. "
                "tostring(tolua.getpeer(other))"),
            "true nil");
  // A peer table with a metatable of its own is read once a lookup.
  EXPECT_EQ(run("count = 0 for i = 1, 300 do if i == 150 then tolua.setpeer(other, "
                "setmetatable({}, { __index = function() count = count + 1 end })) end "
                "local f = other.getTag end return count"),
            "151");
  run("n:release() other:release()");
}

TEST_F(MemberLookupTest, ValueCopiesAndDirectCalls) {
  run("n = ProbeNode:create() n:retain() n:setSpot(Point(3, 4))");
  const Case cases[] = {
      {"see(n:getSpot().x)", "n:setSpot(Point(5, 6))", "3 5"},
      {"see(type(n:getSpot().sum))", "function Point:sum() return self.x + self.y end",
       "nil function"},
      {"see(n:getSpot():sum())", "Point.sum = function() return 'new' end", "11 new"},
      // Keys that read as numbers are an index, as in tolua++; names are not.
      {"see(tostring(n['5']) .. ' ' .. n.info .. ' ' .. n.nano .. ' ' .. tostring(n[' x']))", "",
       "nil i n nil"},
      // __index called as a function with other arguments than Lua passes.
      {"see(select('#', pcall(Node.__index, n, 'getTag', 1)))", "", "2"},
      {"see(select(2, pcall(Node.__index, n)))", "", "wrong call of the class event __index"},
      {"see(Node.__index(n, 'getTag') == getTag)", "", "true"},
  };
  run("getTag = Node.getTag rawset(ProbeNode, '5', 'five') rawset(ProbeNode, 'info', 'i') "
      "rawset(ProbeNode, 'nano', 'n')");
  expectCases(cases);
  EXPECT_EQ(run("return select(2, pcall(Node.__index, n, 'getTag', 1))"),
            "wrong call of the class event __index");
  run("Point.sum = nil n:release()");
}

}  // namespace
