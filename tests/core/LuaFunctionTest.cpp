// Calls into scripts on a real LuaJIT state: every signature letter both
// ways, errors logged, wrong result types converted anyway.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaValue.h"
#include "qzcore/core/qzLuaFunction.h"
#include "tests/support/LogCapture.h"

using engine::LuaValue;
using engine::LuaValueArray;
using engine::LuaValueDict;

namespace {

// Values as comparable text.
std::string text(const LuaValue& v) {
  switch (v.getType()) {
    case LuaValue::kTypeInt:
      return "i" + std::to_string(v.intValue());
    case LuaValue::kTypeBoolean:
      return v.booleanValue() ? "true" : "false";
    case LuaValue::kTypeString:
      return "'" + v.stringValue() + "'";
    default:
      return "?";
  }
}
std::string text(const LuaValueArray& a) {
  std::string s;
  for (const LuaValue& v : a) s += (s.empty() ? "" : " ") + text(v);
  return s;
}
std::string text(const LuaValueDict& d) {
  std::string s;
  for (const auto& e : d) s += (s.empty() ? "" : " ") + e.first + "=" + text(e.second);
  return s;
}

const char* kScript = R"(
calls = 0
function none() calls = calls + 1 end
function describe(...)
  local out = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    local t = type(v)
    if t == 'table' then
      local keys = {}
      for k, x in pairs(v) do keys[#keys + 1] = tostring(k) .. '=' .. tostring(x) end
      table.sort(keys)
      out[#out + 1] = 'table{' .. table.concat(keys, ',') .. '}'
    elseif t == 'userdata' then
      out[#out + 1] = 'userdata'
    else
      out[#out + 1] = t .. ':' .. tostring(v)
    end
  end
  last = table.concat(out, ' ')
end
function two() return 4, 5 end
function one() return 4 end
function tables() return {a = 1, b = 'x', c = true, d = {}}, {1.9, 'x', true, {}} end
function numkeys() return {10, 20, x = 1.5, [true] = 3} end
function echo(...) return ... end
function huge() return 1e300, -1e300, 0/0, -2.7 end
function fails() error('boom') end
function madeText(n) return string.rep('t', n) .. '!' end
function failsTable() error({}) end
)";

class LuaFunctionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    ASSERT_EQ(luaL_dostring(s_L, kScript), 0);
  }
  void TearDown() override {
    engine::LuaEngine::purgeDefaultEngine();
    s_L = nullptr;
  }
  lua_State* s_L = nullptr;
  std::string global(const char* name) {
    lua_getglobal(s_L, name);
    std::string s = lua_tostring(s_L, -1) ? lua_tostring(s_L, -1) : "nil";
    lua_pop(s_L, 1);
    return s;
  }
};

TEST_F(LuaFunctionTest, ArgumentLetters) {
  EXPECT_EQ(callGlobalLuaFunction("none", ">"), 1);
  EXPECT_EQ(global("calls"), "1");

  int marker = 0;
  LuaValueArray arr = {LuaValue::intValue(3), LuaValue::stringValue("s")};
  LuaValueDict dict = {{"k", LuaValue::booleanValue(true)}, {"n", LuaValue::intValue(2)}};
  EXPECT_EQ(callGlobalLuaFunction("describe", "iidbbpsat>", 7, -1, 2.5, 0, 5, &marker, "txt", &arr,
                                  &dict),
            1);
  EXPECT_EQ(global("last"),
            "number:7 number:-1 number:2.5 boolean:false boolean:true userdata string:txt "
            "table{1=3,2=s} table{k=true,n=2}");

  // onServerMessage's signature: category, sub-id, message body.
  EXPECT_EQ(callGlobalLuaFunction("describe", "iip>", 0, 12, &marker), 1);
  EXPECT_EQ(global("last"), "number:0 number:12 userdata");
}

TEST_F(LuaFunctionTest, InvalidLettersAndScriptErrorsAreLogged) {
  QZLogCapture cap;
  EXPECT_EQ(callGlobalLuaFunction("none", "ix>", 1, 2), 0);
  EXPECT_TRUE(cap.contains("ANDROID_E", " ... invalid option (x)"));
  EXPECT_EQ(global("calls"), "0");  // nothing was called

  int n = 0;
  EXPECT_EQ(callGlobalLuaFunction("two", ">iq", &n), 0);
  EXPECT_TRUE(cap.contains("ANDROID_E", " ... invalid option (q)"));

  EXPECT_EQ(callGlobalLuaFunction("fails", ">"), 0);
  EXPECT_TRUE(cap.contains("ANDROID_E", " ... error in callLuaFunction, calling 'fails' : "));
  EXPECT_TRUE(cap.contains("ANDROID_E", "boom"));
  EXPECT_EQ(callGlobalLuaFunction("failsTable", ">"), 0);
  EXPECT_TRUE(cap.contains("ANDROID_E", "calling 'failsTable' : (error object is not a string)"));
  EXPECT_EQ(callGlobalLuaFunction("noSuchFunction", "i>", 1), 0);
  EXPECT_TRUE(cap.contains("ANDROID_E", "calling 'noSuchFunction'"));
}

// Arguments that need more stack than the state can give are refused with a
// log line before anything is pushed: an unchecked push would raise a stack
// overflow outside any protected call and end the process.
TEST_F(LuaFunctionTest, ArgumentsBeyondTheStackAreRefusedNotRaised) {
  // Built from the outside in, so each level is made once.
  auto nested = [](int depth) {
    LuaValueArray outer;
    LuaValueArray* level = &outer;
    for (int i = 1; i < depth; ++i) {
      level->push_back(LuaValue::arrayValue(LuaValueArray()));
      level = const_cast<LuaValueArray*>(&level->back().arrayValue());
    }
    level->push_back(LuaValue::intValue(1));
    return outer;
  };
  const LuaValueArray fits = nested(100);
  const LuaValueArray tooDeep = nested(2700);  // about 8,100 slots, beyond the C stack limit
  LuaValueDict dictTooDeep = {{"k", LuaValue::arrayValue(tooDeep)}};

  QZLogCapture cap;
  EXPECT_EQ(callGlobalLuaFunction("describe", "a>", &fits), 1);
  EXPECT_EQ(global("last").rfind("table{1=table: ", 0), 0u) << global("last");
  EXPECT_FALSE(cap.contains("ANDROID_E", "too many arguments"));

  EXPECT_EQ(callGlobalLuaFunction("none", "ia>", 1, &tooDeep), 0);
  EXPECT_TRUE(cap.contains("ANDROID_E", " ... too many arguments."));
  EXPECT_EQ(callGlobalLuaFunction("none", "t>", &dictTooDeep), 0);
  EXPECT_EQ(global("calls"), "0");
  EXPECT_EQ(lua_gettop(s_L), 0);

  // The state stays usable.
  EXPECT_EQ(callGlobalLuaFunction("none", ">"), 1);
  EXPECT_EQ(global("calls"), "1");
}

TEST_F(LuaFunctionTest, ScalarResultsInOrderWrongTypesConverted) {
  int a = -1, b = -1;
  EXPECT_EQ(callGlobalLuaFunction("two", ">ii", &a, &b), 1);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);

  testing::internal::CaptureStdout();
  a = b = -1;
  EXPECT_EQ(callGlobalLuaFunction("one", ">ii", &a, &b), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "wrong result type.\n");
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 0);  // nil read as a number

  int big = 0, small = 0, nan = 7, neg = 0;
  EXPECT_EQ(callGlobalLuaFunction("huge", ">iiii", &big, &small, &nan, &neg), 1);
  EXPECT_EQ(big, 2147483647);
  EXPECT_EQ(small, -2147483647 - 1);
  EXPECT_EQ(nan, 0);
  EXPECT_EQ(neg, -2);

  int marker = 0;
  void* p = nullptr;
  const char* s = nullptr;
  double d = 0;
  bool flag = false;
  EXPECT_EQ(callGlobalLuaFunction("echo", "psdb>psdb", &marker, "text", 1.25, 1, &p, &s, &d, &flag),
            1);
  EXPECT_EQ(p, &marker);
  EXPECT_STREQ(s, "text");  // the script's own string, valid until the next call
  EXPECT_EQ(d, 1.25);
  EXPECT_TRUE(flag);

  testing::internal::CaptureStdout();
  EXPECT_EQ(callGlobalLuaFunction("echo", "ii>bsp", 3, 4, &flag, &s, &p), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "wrong result type.\nwrong result type.\n");
  EXPECT_TRUE(flag);      // 3 is true
  EXPECT_STREQ(s, "4");   // a number reads as its text
  EXPECT_EQ(p, nullptr);  // nil
}

TEST_F(LuaFunctionTest, TableResults) {
  LuaValueDict dict;
  LuaValueArray arr;
  EXPECT_EQ(callGlobalLuaFunction("tables", ">ta", &dict, &arr), 1);
  EXPECT_EQ(text(dict), "a=i1 b='x' c=true");
  EXPECT_EQ(text(arr), "i1 'x' true");

  // Number keys are read through a copy, so the walk goes on past them.
  LuaValueDict keyed;
  EXPECT_EQ(callGlobalLuaFunction("numkeys", ">t", &keyed), 1);
  EXPECT_EQ(text(keyed), "1=i10 2=i20 x=i1");

  // A value that is not a table leaves the containers as they were.
  LuaValueArray untouched = {LuaValue::intValue(9)};
  EXPECT_EQ(callGlobalLuaFunction("one", ">a", &untouched), 1);
  EXPECT_EQ(untouched.size(), 1u);
}

// A member a script called may call the scripts and go on reading its own
// arguments: every call, whatever its outcome, leaves the stack below it as
// it was. The texts it hands out stay valid past a full collection.
TEST_F(LuaFunctionTest, CallsLeaveTheCallersStackAsTheyFoundIt) {
  lua_pushstring(s_L, "the caller's own");
  lua_pushinteger(s_L, 42);
  QZLogCapture cap;
  int n = 0;
  const char* s = nullptr;
  EXPECT_EQ(callGlobalLuaFunction("none", ">"), 1);
  EXPECT_EQ(callGlobalLuaFunction("two", ">ii", &n, &n), 1);
  EXPECT_EQ(callGlobalLuaFunction("fails", "i>", 1), 0);
  EXPECT_EQ(callGlobalLuaFunction("none", "ix>", 1, 2), 0);
  EXPECT_EQ(callGlobalLuaFunction("two", ">iq", &n), 0);
  EXPECT_EQ(callGlobalLuaFunction("madeText", "i>s", 300000, &s), 1);
  ASSERT_EQ(lua_gettop(s_L), 2);
  EXPECT_STREQ(lua_tostring(s_L, 1), "the caller's own");
  EXPECT_EQ(lua_tointeger(s_L, 2), 42);
  lua_settop(s_L, 0);

  lua_gc(s_L, LUA_GCCOLLECT, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::string(s), std::string(300000, 't') + "!");
  const char* t = nullptr;
  EXPECT_EQ(callGlobalLuaFunction("echo", "s>s", "next", &t), 1);
  EXPECT_STREQ(t, "next");
}

}  // namespace
