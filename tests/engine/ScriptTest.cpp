// The Lua bridge on a real LuaJIT state with tolua++: handler ids, calls
// with arguments, errors logged not raised, one script value per object and
// "invalid 'self'" after the object is gone, schedule and touch callbacks.
#include <gtest/gtest.h>
#include <link.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Layer.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/ScriptTypes.h"
#include "platform/engine/TouchDispatcher.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// A member as a generated binding writes it.
int bindingNodeGetTag(lua_State* L) {
  // The type check comes before the conversion, because tolua_tousertype itself does not check the
  // type. A failed check raises a Lua error, which leaves this function at once, so the return
  // after it is not reached.
  tolua_Error err;
  if (!tolua_isusertype(L, 1, script::kTypeNode, 0, &err) || !tolua_isnoobj(L, 2, &err)) {
    tolua_error(L, "#ferror in function 'getTag'.", &err);
    return 0;
  }
  // The cast from void* adjusts nothing, so the address kept in the script value must be the one a
  // Node* to the object would have.
  Node* self = static_cast<Node*>(tolua_tousertype(L, 1, nullptr));
  // A value whose object was destroyed still has the right type and passes the check above; only
  // its pointer is null.
  if (!self) tolua_error(L, "invalid 'self' in function 'getTag'", nullptr);
  tolua_pushnumber(L, self->getTag());
  return 1;
}

// Each test gets a Lua state of its own: TearDown purges the default engine and the next SetUp
// asks for it again. Globals and handlers of one test therefore do not reach the next.
struct ScriptTest : ::testing::Test {
  void SetUp() override {
    engine = LuaEngine::defaultEngine();
    ScriptEngineManager::setScriptEngine(engine);
    stack = engine->getLuaStack();
    L = stack->getLuaState();
    // Each beginmodule pushes a table that its endmodule pops, so the two must pair up or the
    // stack check in TearDown fails. The first opens the globals, the second the Node type, where
    // getTag is added.
    tolua_beginmodule(L, nullptr);
    tolua_beginmodule(L, script::kTypeNode);
    tolua_function(L, "getTag", bindingNodeGetTag);
    tolua_endmodule(L);
    tolua_endmodule(L);
  }
  void TearDown() override {
    // Must come before the purge, while the Lua state still exists.
    EXPECT_EQ(stack->getTop(), 0) << "calls leave the stack as they found it";
    LuaEngine::purgeDefaultEngine();
    Director::sharedDirector()->mainLoop(0);
  }
  // A handler id for a global function.
  int handlerOf(const char* global) {
    lua_getglobal(L, global);
    int id = LuaStack::refFunction(L, -1);
    // refFunction leaves the function on the stack, so it is popped here.
    lua_pop(L, 1);
    return id;
  }
  LuaEngine* engine = nullptr;
  LuaStack* stack = nullptr;
  lua_State* L = nullptr;
};

// Walks the shared objects loaded into the process and counts those whose path contains the given
// text. The callback is a plain C function pointer, so the lambda can capture nothing and gets its
// context through the data argument.
int countLoaded(const char* part) {
  struct Ctx {
    const char* part;
    int n;
  } ctx{part, 0};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        Ctx* c = static_cast<Ctx*>(data);
        if (info->dlpi_name && std::string(info->dlpi_name).find(c->part) != std::string::npos)
          ++c->n;
        // 0 continues the walk; another value would end it at the first object.
        return 0;
      },
      &ctx);
  return ctx.n;
}

}  // namespace

TEST_F(ScriptTest, OnlyLuaJITIsLinked) {
  // Both libraries export the same C API names, so with a second one loaded, calls could be bound
  // to the wrong library.
  EXPECT_EQ(countLoaded("libluajit"), 1);
  EXPECT_EQ(countLoaded("liblua5"), 0);
  ASSERT_EQ(stack->executeString("assert(jit and jit.version)"), 0);
}

TEST_F(ScriptTest, AHandlerCalledByIdWithArguments) {
  ASSERT_EQ(stack->executeString("function combine(i, f, b, s, n, p)\n"
                                 "  assert(type(p) == 'userdata' and n == nil)\n"
                                 "  return i * 10 + math.floor(f * 2) + (b and 100 or 0) + #s\n"
                                 "end"),
            0);
  int id = handlerOf("combine");
  EXPECT_GT(id, 0);
  int again = handlerOf("combine");
  EXPECT_GT(again, 0);
  EXPECT_NE(again, id);  // a new id on every call

  int marker = 0;
  // Arguments are pushed in the order of the parameters, and their number is passed with the call.
  // The stack holds nothing else that would mark where they begin.
  stack->pushInt(4);
  stack->pushFloat(1.5f);
  stack->pushBoolean(true);
  stack->pushString("abc");
  stack->pushNil();
  stack->pushLightUserdata(&marker);
  // 4 * 10 is 40, floor(1.5 * 2) is 3, true adds 100 and "abc" has length 3, so the result is 146.
  EXPECT_EQ(stack->executeFunctionByHandler(id, 6), 40 + 3 + 100 + 3);

  stack->removeScriptHandler(again);
  QZLogCapture log;
  // A removed id gives 0 and a log line instead of a Lua error, even though the function itself
  // still exists as a global.
  EXPECT_EQ(stack->executeFunctionByHandler(again, 0), 0);
  EXPECT_TRUE(log.contains("engine", "no function behind handler"));
  stack->removeScriptHandler(id);
}

TEST_F(ScriptTest, AnErrorInAHandlerIsLoggedNotRaised) {
  ASSERT_EQ(stack->executeString("function broken(x) error('bad value ' .. x) end\n"
                                 "function fine() return true end"),
            0);
  int broken = handlerOf("broken");
  QZLogCapture log;
  stack->pushInt(7);
  // 0 is also what a handler may return normally, so only the log tells a failure apart.
  EXPECT_EQ(stack->executeFunctionByHandler(broken, 1), 0);
  EXPECT_TRUE(log.contains("engine", "bad value 7"));
  EXPECT_TRUE(log.contains("engine", "stack traceback"));
  // Neither the argument nor the error message is left behind after the failure.
  EXPECT_EQ(stack->getTop(), 0);
  int fine = handlerOf("fine");
  // A handler that returns true gives 1.
  EXPECT_EQ(stack->executeFunctionByHandler(fine, 0), 1);  // the state still works
  stack->removeScriptHandler(broken);
  stack->removeScriptHandler(fine);
}

TEST_F(ScriptTest, OneScriptValuePerObjectAndInvalidSelfAfterDestruction) {
  ASSERT_EQ(stack->executeString("function keep(a, b) kept = a; return rawequal(a, b) end\n"
                                 "function tagOf(n) return n:getTag() end"),
            0);
  Node* node = new Node();
  node->setTag(42);
  int keep = handlerOf("keep");
  int tagOf = handlerOf("tagOf");
  stack->pushObject(node, script::kTypeNode);
  stack->pushObject(node, script::kTypeNode);
  // keep compares with rawequal, so 1 means both pushes gave the identical userdata, not two that
  // merely compare as equal. It also stores the value in the global kept, which holds on to it
  // past the release below.
  EXPECT_EQ(stack->executeFunctionByHandler(keep, 2), 1);  // the same value twice
  EXPECT_NE(node->m_nLuaID, 0);
  stack->pushObject(node, script::kTypeNode);
  EXPECT_EQ(stack->executeFunctionByHandler(tagOf, 1), 42);

  node->release();  // destroyed while the script still holds its value
  QZLogCapture log;
  lua_getglobal(L, "kept");
  // The type check in the binding passes, the null pointer is then found, and the raised error
  // ends as a log line and a result of 0.
  EXPECT_EQ(stack->executeFunctionByHandler(tagOf, 1), 0);
  EXPECT_TRUE(log.contains("engine", "invalid 'self' in function 'getTag'"));

  Node* other = new Node();  // possibly at the same address: a value of its own
  other->setTag(5);
  stack->pushObject(other, script::kTypeNode);
  lua_getglobal(L, "kept");
  // The first argument is the new object's value and the second the dead one's. They must differ,
  // even if both objects had the same address. The call also makes kept refer to the new value.
  EXPECT_EQ(stack->executeFunctionByHandler(keep, 2), 0);
  stack->pushObject(other, script::kTypeNode);
  EXPECT_EQ(stack->executeFunctionByHandler(tagOf, 1), 5);
  other->release();
  stack->removeScriptHandler(keep);
  stack->removeScriptHandler(tagOf);
}

TEST_F(ScriptTest, ADerivedObjectPassesTheCheckOfItsBase) {
  Layer* layer = new Layer();
  layer->setTag(9);
  ASSERT_EQ(stack->executeString("function tagOf(n) return n:getTag() end"), 0);
  int tagOf = handlerOf("tagOf");
  stack->pushObject(layer, script::kTypeLayer);
  // The binding asks for a Node. It accepts the value because tolua++ knows the base classes of a
  // registered type.
  EXPECT_EQ(stack->executeFunctionByHandler(tagOf, 1), 9);
  stack->removeScriptHandler(tagOf);
  layer->release();
}

// A handler given an object as a base class (a tap's sender is an
// "Object") reaches the methods of the object's own class, also after the
// script dropped the value and the collector took it.
TEST_F(ScriptTest, AnObjectKeepsItsClassWhenItsValueWasCollected) {
  ASSERT_EQ(stack->executeString("function drop(n) end\n"
                                 "function tagOf(n) return n:getTag() end"),
            0);
  Layer* layer = new Layer();
  layer->setTag(11);
  int drop = handlerOf("drop");
  int tagOf = handlerOf("tagOf");
  stack->pushObject(layer, script::kTypeLayer);
  // The function stores nothing, so after the call no script variable refers to the value.
  stack->executeFunctionByHandler(drop, 1);
  // In Lua a userdata with a finalizer is finalized in one cycle and freed in a later one, hence
  // two collections.
  ASSERT_EQ(stack->executeString("collectgarbage() collectgarbage()"), 0);
  QZLogCapture log;
  // getTag is bound to Node, not to the base type named here. A new value typed by this name alone
  // would not have the method, so the class the object was first pushed with has to be remembered.
  stack->pushObject(layer, script::kTypeObject);
  EXPECT_EQ(stack->executeFunctionByHandler(tagOf, 1), 11);
  EXPECT_FALSE(log.contains("engine", "getTag"));
  stack->removeScriptHandler(drop);
  stack->removeScriptHandler(tagOf);
  layer->release();
}

TEST_F(ScriptTest, ScheduleCallbackGetsTheDelta) {
  ASSERT_EQ(stack->executeString("deltas = {}\nfunction onTick(dt) deltas[#deltas + 1] = dt end"),
            0);
  Scheduler scheduler;
  // A script function has no target object, so the returned id is the only way to unschedule it.
  unsigned int entry = scheduler.scheduleScriptFunc(handlerOf("onTick"), 0.f, false);
  EXPECT_GT(entry, 0u);
  scheduler.update(0.25f);
  scheduler.update(0.5f);
  scheduler.unscheduleScriptEntry(entry);
  scheduler.update(0.5f);
  // The third update came after the removal and added nothing. 0.25 and 0.5 are exact in binary,
  // so comparing them with == is sound.
  ASSERT_EQ(stack->executeString("assert(#deltas == 2 and deltas[1] == 0.25 and deltas[2] == 0.5)"),
            0);
}

TEST_F(ScriptTest, LayerTouchesReachTheScriptTouchHandler) {
  ASSERT_EQ(stack->executeString("events = ''\n"
                                 "function onTouch(event, touch)\n"
                                 "  events = events .. event .. ','\n"
                                 "  return event == 1\n"
                                 "end"),
            0);
  TouchDispatcher dispatcher;
  Layer* layer = new Layer();
  // The handler returns true only for event 1, the begin. That claims the touch, and the move and
  // end then arrive as 2 and 3.
  layer->registerScriptTouchHandler(handlerOf("onTouch"));
  dispatcher.addTargetedDelegate(layer, 0, true);
  int id = 1;
  float x = 10, y = 20;
  // The calls take a count and parallel arrays; with one touch, the addresses of single variables
  // serve as arrays of length 1.
  dispatcher.handleTouchesBegin(1, &id, &x, &y);
  dispatcher.handleTouchesMove(1, &id, &x, &y);
  dispatcher.handleTouchesEnd(1, &id, &x, &y);
  // Done before the release below, so the dispatcher no longer refers to the layer when the test
  // gives it up.
  dispatcher.removeAllDelegates();
  layer->release();
  ASSERT_EQ(stack->executeString("assert(events == '1,2,3,', events)"), 0);
}

// A member a script called may call a handler and clean the stack after it,
// as the widgets' handler calls do: the member's own arguments stay. At the
// outermost level clean still empties the stack.
int memberCallingAHandler(lua_State* L) {
  LuaStack* stack = LuaEngine::defaultEngine()->getLuaStack();
  stack->pushInt(7);
  // The handler's id is the second argument of the Lua call and is read from the member's own
  // stack.
  stack->executeFunctionByHandler(static_cast<int>(lua_tointeger(L, 2)), 1);
  stack->clean();
  // Read after the clean: 2 means that just the member's own two arguments are left. The first of
  // them is then returned as well, to show it is intact.
  lua_pushinteger(L, lua_gettop(L));
  lua_pushvalue(L, 1);
  return 2;
}

TEST_F(ScriptTest, CleanKeepsTheStackOfAMemberThatCalledAHandler) {
  // The collection inside the handler would take the member's string argument if nothing held it
  // any more. The script builds that string at run time, so no constant in the chunk keeps it
  // alive.
  ASSERT_EQ(stack->executeString("function seven(n) seen = n collectgarbage() end"), 0);
  lua_register(L, "memberCallingAHandler", memberCallingAHandler);
  lua_pushinteger(L, handlerOf("seven"));
  lua_setglobal(L, "handler");
  ASSERT_EQ(
      stack->executeString("local n, s = memberCallingAHandler(('x'):rep(3) .. '!', handler)\n"
                           "assert(n == 2 and s == 'xxx!' and seen == 7, tostring(n))"),
      0);
  // No member is being called here, so clean removes this value too.
  stack->pushInt(1);
  stack->clean();
  EXPECT_EQ(stack->getTop(), 0);
}

TEST_F(ScriptTest, ScriptFilesAndModulesThroughTheSearchPaths) {
  QZTempDir dir("qzscript");
  dir.write("scripts/platform/preMain.lua",
            "local m = require('game.util')\nbooted = m.twice(21)\n");
  dir.write("scripts/game/util.lua", "return { twice = function(x) return 2 * x end }\n");
  FileUtils* files = FileUtils::sharedFileUtils();
  // The shared file utilities outlive this test, so their search paths are saved here and put back
  // below.
  std::vector<std::string> saved = files->getSearchPaths();
  files->setSearchPaths({dir.path() + "/scripts"});
  // The module name 'game.util' is found as game/util.lua under the search path, so require goes
  // through the same paths as the script itself. twice(21) makes booted 42.
  EXPECT_EQ(engine->executeScriptFile("platform/preMain.lua"), 0);
  QZLogCapture log;
  // A missing file gives a nonzero result and a log line with its name, and the Lua state stays
  // usable for the check at the end.
  EXPECT_NE(engine->executeScriptFile("platform/missing.lua"), 0);
  EXPECT_TRUE(log.contains("engine", "platform/missing.lua"));
  files->setSearchPaths(saved);
  ASSERT_EQ(stack->executeString("assert(booted == 42)"), 0);
}

TEST_F(ScriptTest, TaggedValuesBecomeTables) {
  LuaValueDict dict;
  dict["name"] = LuaValue::stringValue("hero");
  dict["level"] = LuaValue::intValue(12);
  // The list is nested inside the dictionary, so the conversion has to recurse. Its elements start
  // at index 1 in Lua, which makes the boolean items[2].
  dict["items"] = LuaValue::arrayValue({LuaValue::intValue(1), LuaValue::booleanValue(true)});
  stack->pushLuaValueDict(dict);
  // Pops the table the push left behind, so the stack is balanced again.
  lua_setglobal(L, "info");
  ASSERT_EQ(stack->executeString("assert(info.name == 'hero' and info.level == 12)\n"
                                 "assert(#info.items == 2 and info.items[2] == true)"),
            0);
}
