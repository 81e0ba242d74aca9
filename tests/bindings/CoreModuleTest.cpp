// The core script module from real Lua over CBP files written by the test
// writer: the reader's generated members, the hand-written DSLData lookup
// and members, views that become invalid with their reader, and the
// module's registration counts.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <string>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/bindings/ScriptModules.h"
#include "tests/bindings/ModuleCounts.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"
#include "tests/bindings/LuaRun.h"

// Runs short Lua snippets against two files written for the test and compares the results, or the
// error texts, with expected strings. SetUp opens the script modules and puts the schema and the
// file paths into Lua globals, which the snippets hand to a reader. What one snippet leaves in a
// global is there for the next. The last test registers the module again through the counting
// function declared here and reads the shared counters.
int countedRegisterQZCore_open(lua_State* L);

using qztest::CbpItem;

namespace {

// The first test expects this text back character for character, so its spacing counts. The fields
// stand in the same order as in the box built in SetUp, and the two have to change together.
const char kSchema[] =
    "table<int id, string name, bool on, int find, table<int x> pos, "
    "array<table<int id, string name>> rows, array<string> tags, array<double> nums> t";

CbpItem row(int id, const char* name) {
  return CbpItem::box("", {CbpItem::num("id", id), CbpItem::str("name", name)});
}

struct CoreModuleTest : ::testing::Test {
  void SetUp() override {
    script = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::setScriptEngine(script);
    L = script->getLuaStack()->getLuaState();
    openScriptModules(L);
    // The third row has id 7 but index 2, so a lookup by key and one by index cannot pass for each
    // other.
    CbpItem root = CbpItem::box(
        "t", {CbpItem::num("id", 12), CbpItem::str("name", "alpha"), CbpItem::boolean("on", true),
              CbpItem::num("find", 3), CbpItem::box("pos", {CbpItem::num("x", 5)}),
              CbpItem::box("rows", {row(0, "r0"), row(1, "r1"), row(7, "r2")}),
              CbpItem::box("tags", {CbpItem::str("", "a"), CbpItem::str("", "b")}),
              CbpItem::box("nums", {CbpItem::num("", 2.5), CbpItem::num("", -1)})});
    // A failed ASSERT here ends SetUp and skips the test body, but GoogleTest still calls
    // TearDown. L must therefore be set before this line, since TearDown reads the stack through
    // it.
    ASSERT_TRUE(qztest::writeBytes(dir.file("t.cbp"), qztest::cbpFile(qztest::cbpBody(root))));
    ASSERT_TRUE(qztest::writeBytes(dir.file("bad.cbp"), "CBP"));
    set("SCHEMA", kSchema);
    set("FILE", dir.file("t.cbp"));
    set("BAD", dir.file("bad.cbp"));
    set("MISSING", dir.file("missing.cbp"));
  }
  void TearDown() override {
    // Whatever a helper or binding pushes must have been popped by now. The check comes before the
    // purge because L belongs to the engine.
    EXPECT_EQ(lua_gettop(L), 0);
    engine::LuaEngine::purgeDefaultEngine();
  }
  void set(const char* name, const std::string& value) {
    lua_pushstring(L, value.c_str());
    lua_setglobal(L, name);
  }
  std::string run(const std::string& code) { return qztest::runLua(L, code); }
  // The prelude and a space go in front of the snippet even when the prelude is empty. Lua names a
  // chunk after its source text, so positions in error messages begin with that space, as some
  // expected strings in the view tests show.
  void expectCases(const char* prelude, const std::pair<const char*, const char*>* cases,
                   size_t count) {
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(qztest::caseText(run(std::string(prelude) + " " + cases[i].first)), cases[i].second)
          << cases[i].first;
    }
  }

  QZTempDir dir;
  engine::LuaEngine* script = nullptr;
  lua_State* L = nullptr;
};

using Cases = std::pair<const char*, const char*>;

TEST_F(CoreModuleTest, LoadFileResultsAndTheSchemaBack) {
  EXPECT_EQ(run("local r = QZCBPReader:new_local() local n, s = r:loadFile('  ' .. SCHEMA, FILE) "
                "return n .. '|' .. s"),
            std::string("0|") + kSchema)
      << "the trimmed schema comes back";
  // A load that fails on the missing file returns the schema untouched, ' x ' with its spaces. The
  // codes differ by cause: -1 for no file, -2 for bad content, -3 for a schema without its closing
  // bracket. Self counts as argument 1 in the messages, so a path left out is argument 3.
  const Cases cases[] = {
      {"local r = QZCBPReader() local n, s = r:loadFile(' x ', MISSING) return n .. '|' .. s .. "
       "'|'",
       "-1| x |"},
      {"local r = QZCBPReader() return (r:loadFile(SCHEMA, BAD))", "-2"},
      {"local r = QZCBPReader() return (r:loadFile('table<int x', FILE))", "-3"},
      {"local r = QZCBPReader() return r:getDSLData()", "nil"},
      {"local r = QZCBPReader() r:loadFile(SCHEMA, MISSING) return r:getDSLData()", "nil"},
      {"local r = QZCBPReader() return r:loadFile(FILE)",
       "error: error in function 'loadFile'.\n     argument #3 is '[no object]'; 'string' "
       "expected.\n"},
      {"local r = QZCBPReader() return r:loadFile(SCHEMA, FILE, 1)",
       "error: error in function 'loadFile'.\n     argument #4 is 'number'; '[no object]' "
       "expected.\n"},
      {"return QZCBPReader.loadFile(nil, SCHEMA, FILE)",
       "error: invalid 'self' in function 'loadFile'"},
      {"return QZCBPReader.getDSLData(Point(1, 2))",
       "error: error in function 'getDSLData'.\n     argument #1 is 'Point'; 'QZCBPReader' "
       "expected.\n"},
      {"local r = QZCBPReader:new() r:delete() return r:getDSLData()",
       "error: invalid 'self' in function 'getDSLData'"},
  };
  expectCases("", cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(CoreModuleTest, ViewsReadFieldsElementsAndMembers) {
  // Indexes start at 0. The typed getters fall back to 0, an empty string or false for an absent
  // field, so 12 + 0 gives 12, while plain indexing gives nil. They also check the kind:
  // getTableData on the array rows gives nil. An index of 1e300 finds nothing, but a NaN index
  // reads element 0.
  const Cases cases[] = {
      {"return t.id .. ' ' .. t.name .. ' ' .. tostring(t.on)", "12 alpha true"},
      {"return t.pos.x", "5"},
      {"return t.missing", "nil"},
      {"return t[nil]", "nil"},
      {"return #t .. ' ' .. #t.rows .. ' ' .. #t.tags", "0 3 2"},
      {"return t.rows[0].name .. ' ' .. t.rows[2].id .. ' ' .. tostring(t.rows[3])", "r0 7 nil"},
      {"return tostring(t.rows[-1]) .. ' ' .. t.nums[0] .. ' ' .. t.tags[1]", "nil 2.5 b"},
      // A field named like a member yields the member; the colon form reads it.
      {"return type(t.find) .. ' ' .. t:getNumber('find')", "function 3"},
      {"return t:getNumber('id') + t:getNumber('nope')", "12"},
      {"return t:getString('name') .. '|' .. t:getString('nope') .. '|'", "alpha||"},
      {"return tostring(t:getBool('on')) .. tostring(t:getBool('nope'))", "truefalse"},
      {"return t:getTableData('pos').x .. ' ' .. tostring(t:getTableData('rows'))", "5 nil"},
      {"return t:getArrayData('rows'):getArraySize() .. ' ' .. t:getArraySize()", "3 0"},
      {"return t.tags:getStringByIndex(0) .. tostring(t.tags:getStringByIndex(5))", "anil"},
      {"return t.rows:getObjectByIndex(1).name .. t.nums:getNumberByIndex(1)", "r1-1"},
      {"return t.rows:find('id', 7).name .. ' ' .. tostring(t.rows:find('id', 8))", "r2 nil"},
      {"return t.rows:sfind('name', 'r1').id .. ' ' .. tostring(t.rows:sfind('name', nil))",
       "1 nil"},
      {"return t.rows:getObjectByIndex(1e300)", "nil"},
      {"return t.rows:getObjectByIndex(0/0).name", "r0"},
      // Wrong calls.
      {"return t:getNumber()",
       "error: error in function 'getNumber'.\n     argument #2 is '[no object]'; 'string' "
       "expected.\n"},
      {"return t:getNumber('id', 1)",
       "error: error in function 'getNumber'.\n     argument #3 is 'number'; '[no object]' "
       "expected.\n"},
      {"return t.rows:find('id', 'x')",
       "error: error in function 'find'.\n     argument #3 is 'string'; 'number' expected.\n"},
      {"return t.getArraySize(nil)", "error: invalid 'self' in function 'getArraySize'"},
      {"return t.getArraySize(QZCBPReader())",
       "error: error in function 'getArraySize'.\n     argument #1 is 'QZCBPReader'; 'DSLData' "
       "expected.\n"},
      {"return t[{}]",
       "error: error in function '__index'.\n     argument #2 is 'table'; 'string' expected.\n"},
      {"return getmetatable(t).__len(Point(1, 1))",
       "error: error in function 'DSLData __len'.\n     argument #1 is 'Point'; 'DSLData' "
       "expected.\n"},
  };
  // The cases are compiled as separate chunks and could not see locals made here, so the reader
  // and its root view are globals. The reader has to outlive the cases because the views end with
  // it.
  run("reader = QZCBPReader:new() reader:loadFile(SCHEMA, FILE) t = reader:getDSLData()");
  expectCases("", cases, sizeof(cases) / sizeof(cases[0]));
  run("reader:delete() reader = nil t = nil");
}

TEST_F(CoreModuleTest, ViewsBecomeInvalidWithTheirReader) {
  // A pcall result keeps the position Lua puts in front, with the first characters of the snippet,
  // so editing the start of such a snippet changes its expected text. The getArraySize message has
  // no position: returning a call directly is a tail call in Lua, which leaves no calling line to
  // report.
  const Cases cases[] = {
      // After delete.
      {"local r = QZCBPReader:new() r:loadFile(SCHEMA, FILE) local t, rows = r:getDSLData(), "
       "r:getDSLData().rows r:delete() return select(2, pcall(function() return t.id end)) .. "
       "' / ' .. select(2, pcall(function() return #rows end)) .. ' / ' .. "
       "select(2, pcall(function() return rows:getArraySize() end))",
       "[string \" local r = QZCBPReader:new() r:loadFile(SCHEM...\"]:1: invalid 'self' in "
       "function '__index' / [string \" local r = QZCBPReader:new() r:loadFile(SCHEM...\"]:1: "
       "invalid 'self' in function 'DSLData __len' / invalid 'self' in function 'getArraySize'"},
      {"local r = QZCBPReader:new() r:loadFile(SCHEMA, FILE) local rows = r:getDSLData().rows "
       "r:delete() return #rows",
       "error: invalid 'self' in function 'DSLData __len'"},
      {"local r = QZCBPReader:new() r:loadFile(SCHEMA, FILE) local e = "
       "r:getDSLData().rows:getObjectByIndex(0) r:delete() return e:getString('name')",
       "error: invalid 'self' in function 'getString'"},
      // After another file replaced the data; the new root is a value of its own.
      {"local r = QZCBPReader() r:loadFile(SCHEMA, FILE) local old = r:getDSLData() "
       "r:loadFile(SCHEMA, FILE) local new = r:getDSLData() "
       "return new.id .. ' ' .. tostring(rawequal(old, new)) .. ' ' .. "
       "select(2, pcall(function() return old.id end))",
       "12 false [string \" local r = QZCBPReader() r:loadFile(SCHEMA, F...\"]:1: invalid 'self' "
       "in function '__index'"},
      {"local r = QZCBPReader() r:loadFile(SCHEMA, FILE) local old = r:getDSLData().pos "
       "r:loadFile(SCHEMA, FILE) return old.x",
       "error: invalid 'self' in function '__index'"},
      // A failed load that keeps the data keeps the views.
      {"local r = QZCBPReader() r:loadFile(SCHEMA, FILE) local t = r:getDSLData() "
       "r:loadFile(SCHEMA, MISSING) return t.id",
       "12"},
  };
  expectCases("", cases, sizeof(cases) / sizeof(cases[0]));
  // After collection.
  run("local r = QZCBPReader() r:loadFile(SCHEMA, FILE) kept = r:getDSLData().rows");
  // The reader was a local of the finished snippet, so only the view in kept is left. A full
  // collection ends the reader, which shows that a view does not keep its reader alive.
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_NE(run("return kept[0]").find("invalid 'self' in function '__index'"), std::string::npos);
  run("kept = nil");
}

TEST_F(CoreModuleTest, RegistrationCountsOfTheModule) {
  // The counters are shared, so they are cleared first to leave just this registration in them.
  qztest::moduleCounts() = qztest::ModuleCounts();
  // SetUp has opened the modules on this state already, so this is a repeated registration; the
  // type check at the end shows that the classes still answer after it.
  countedRegisterQZCore_open(L);
  const qztest::ModuleCounts& c = qztest::moduleCounts();
  EXPECT_EQ(c.classes, 2);
  EXPECT_EQ(c.freeFunctions, 0);
  EXPECT_EQ(c.constants, 0);
  EXPECT_EQ(c.variables, 0);
  EXPECT_EQ(c.functionEntries, 8);
  EXPECT_EQ(run("return type(QZCBPReader.new_local) .. type(DSLData.__index)"), "functionfunction");
}

}  // namespace
