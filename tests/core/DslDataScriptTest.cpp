// Script-side reading of decoded tables through DSLData::__index on a real
// LuaJIT state, with "DSLData" registered as a tolua++ type.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <tolua++.h>

#include "qzcore/cbp/qzCbpReader.h"
#include "tests/support/QZCbpWriter.h"

using qztest::CbpItem;

namespace {

// Runs Lua expressions against a decoded table and compares the text of each result. The fixture
// registers the type, routes its __index metamethod to dslIndex, decodes one record into the
// reader and publishes it as the global t. Each field lookup in a script then comes back to C++,
// where dslIndex takes the view and the key from the stack and hands them to the view's own
// __index. The values read belong to the reader, so it has to stay loaded while scripts run.
int dslIndex(lua_State* L) {
  DSLData* view = static_cast<DSLData*>(tolua_tousertype(L, 1, nullptr));
  const char* key = lua_tostring(L, 2);
  if (view == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  return view->__index(L, key);
}

class DslScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    tolua_open(L);
    tolua_usertype(L, DSLDATA_SCRIPT_TYPE);
    // The metatable exists only after tolua_usertype. With the function pushed above it the
    // metatable sits at index -2, which is why setfield uses that index, and the pop leaves the
    // stack empty for the tests.
    luaL_getmetatable(L, DSLDATA_SCRIPT_TYPE);
    lua_pushcfunction(L, dslIndex);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);

    // The field names here have to match those of the item tree below, since the cases look the
    // values up by these names.
    std::string schema =
        "table<int id, string name, string empty, bool on, table<int x> pos, array<table<int id, "
        "string name>> rows, array<string> tags, array<bool> flags, array<double> nums> t";
    CbpItem root = CbpItem::box(
        "t", {CbpItem::num("id", 12), CbpItem::str("name", "alpha"), CbpItem::str("empty", ""),
              CbpItem::boolean("on", true), CbpItem::box("pos", {CbpItem::num("x", 5)}),
              CbpItem::box("rows",
                           {CbpItem::box("", {CbpItem::num("id", 1), CbpItem::str("name", "r0")}),
                            CbpItem::box("", {CbpItem::num("id", 2), CbpItem::str("name", "r1")})}),
              CbpItem::box("tags", {CbpItem::str("", "a"), CbpItem::str("", "")}),
              CbpItem::box("flags", {CbpItem::boolean("", true)}),
              CbpItem::box("nums", {CbpItem::num("", 2.5), CbpItem::num("", -1)})});
    std::string file = qztest::cbpFile(qztest::cbpBody(root));
    ASSERT_EQ(reader.loadData(schema, file.data(), static_cast<uint32_t>(file.size()), "t"), 0);
    tolua_pushusertype(L, reader.getDSLData(), DSLDATA_SCRIPT_TYPE);
    lua_setglobal(L, "t");
  }
  // Runs before the fixture's members are destroyed, so the state closes while the reader behind t
  // still exists.
  void TearDown() override { lua_close(L); }

  std::string eval(const char* expr) {
    // tostring turns nil and booleans into text, so one string comparison serves every case.
    std::string code = std::string("return tostring(") + expr + ")";
    if (luaL_dostring(L, code.c_str()) != 0) return std::string("error: ") + lua_tostring(L, -1);
    // Copied before the stack is cleared, because Lua owns the characters and may collect them
    // once the value is popped.
    std::string out = lua_tostring(L, -1);
    lua_settop(L, 0);
    return out;
  }

  lua_State* L = nullptr;
  QZCBPReader reader;
};

TEST_F(DslScriptTest, FieldsAndElementsAsScriptValues) {
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"t.id", "12"},
      {"t.name", "alpha"},
      {"t.empty", ""},
      {"t.on", "true"},
      {"t.pos.x", "5"},
      {"t.missing", "nil"},
      {"t.rows['0'].name", "r0"},
      {"t.rows[1].id", "2"},
      {"t.rows[2]", "nil"},
      {"t.rows['-1']", "nil"},
      {"t.rows.nodigits.name", "r0"},  // no digits reads as index 0
      {"t.rows['1abc'].name", "r1"},   // leading digits, as atoi reads them
      {"t.tags[0]", "a"},
      {"t.tags[1]", "nil"},   // empty element text
      {"t.flags[0]", "nil"},  // bool elements give nil
      {"t.nums[0]", "2.5"},
      {"t.nums[1]", "-1"},
      {"t.nums['99999999999999999999']", "nil"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.result) << c.expr;
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
