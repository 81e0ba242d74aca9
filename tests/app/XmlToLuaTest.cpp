// XML documents turned into script tables in a real Lua state, read back
// by a script.
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "platform/engine/LuaStack.h"
#include "qzgame/app/QZXmlToLua.h"
#include "tests/support/LogCapture.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// xmlToLua as a script function: its error is a Lua error, as in the game module.
int luaXmlToLua(lua_State* L) {
  const std::string text = luaL_checkstring(L, 1);
  xmlToLua(L, text.c_str());
  // The array that xmlToLua left on top of the stack is the one result.
  return 1;
}

// Writes a node table as name[value]{atts}(children), attributes sorted.
const char* kDump = R"lua(
function dumpNode(t)
  local keys = {}
  for k in pairs(t.atts) do keys[#keys + 1] = k end
  table.sort(keys)
  local atts = {}
  for _, k in ipairs(keys) do atts[#atts + 1] = k .. "=" .. t.atts[k] end
  local kids = {}
  for i, c in ipairs(t.child) do kids[i] = dumpNode(c) end
  return t.name .. "[" .. t.value .. "]{" .. table.concat(atts, ",") .. "}(" ..
         table.concat(kids, ",") .. ")"
end
function dumpDoc(text)
  local ok, doc = pcall(xmlToLua, text)
  if not ok then return "error: " .. doc end
  local parts = {}
  for i, n in ipairs(doc) do parts[i] = dumpNode(n) end
  return #doc .. ":" .. table.concat(parts, ";")
end
)lua";

// Every test gets a fresh Lua state with xmlToLua and the dump functions as globals, so nothing
// set by one script reaches another test. The fixture owns the stack object, while L is borrowed
// from it and must not be used after TearDown.
class XmlToLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pStack = engine::LuaStack::create();
    ASSERT_NE(m_pStack, nullptr);
    L = m_pStack->getLuaState();
    lua_register(L, "xmlToLua", luaXmlToLua);
    ASSERT_EQ(m_pStack->executeString(kDump), 0);
  }
  // Also runs when SetUp stopped at a failed assertion; deleting a null pointer does nothing.
  void TearDown() override { delete m_pStack; }

  std::string dump(const std::string& xml) {
    lua_settop(L, 0);
    lua_getglobal(L, "dumpDoc");
    lua_pushlstring(L, xml.data(), xml.size());
    // dumpDoc catches an error of xmlToLua itself and returns it as text starting with "error: ",
    // so this outer call is expected to succeed even for refused documents.
    EXPECT_EQ(lua_pcall(L, 1, 1, 0), 0);
    // Copied before the stack is cleared, since Lua may free the string once nothing refers to it.
    std::string out = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_settop(L, 0);
    return out;
  }

  engine::LuaStack* m_pStack = nullptr;
  lua_State* L = nullptr;
};

TEST_F(XmlToLuaTest, DocumentsBecomeNodeTables) {
  struct Case {
    const char* xml;
    const char* tables;
  };
  // The number in front counts the top-level nodes. Text is a child of its own with an empty name:
  // in the first case `a` has an empty value and "hi" appears as `[hi]{}()` beside `b`. The XML
  // declaration and the comment give no node, and entities arrive decoded.
  const Case cases[] = {
      {"<a x=\"1\">hi<b/></a>", "1:a[]{x=1}([hi]{}(),b[]{}())"},
      {"<a x=\"1\" x=\"2\"/>", "1:a[]{x=2}()"},  // the later attribute wins
      {"<a><![CDATA[<raw> & text]]></a>", "1:a[]{}([<raw> & text]{}())"},
      {"<a/><b k=\"v\" j=\"w\"/>", "2:a[]{}();b[]{j=w,k=v}()"},
      {"<?xml version=\"1.0\"?><!-- note --><r>&lt;&amp;</r>", "1:r[]{}([<&]{}())"},
      {"", "0:"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(c.xml), c.tables) << c.xml;
}

// Every key and value of the tables a document gives, with its type: the
// shape the scripts read, and nothing else beside it.
TEST_F(XmlToLuaTest, ADocumentsWholeTables) {
  // Walks the tables with pairs, so an extra field would show, whereas dumpNode reads just the
  // fields it knows. The type name leads the sort key, which puts array indexes before string keys
  // and makes the order repeatable.
  ASSERT_EQ(m_pStack->executeString(R"lua(
    function whole(v)
      if type(v) ~= "table" then return type(v) .. ":" .. tostring(v) end
      local keys = {}
      for k in pairs(v) do keys[#keys + 1] = k end
      table.sort(keys, function(a, b) return type(a) .. tostring(a) < type(b) .. tostring(b) end)
      local parts = {}
      for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. "=" .. whole(v[k]) end
      return "{" .. table.concat(parts, " ") .. "}"
    end
    function wholeDoc(text) return whole(xmlToLua(text)) end
  )lua"),
            0);
  lua_settop(L, 0);
  lua_getglobal(L, "wholeDoc");
  lua_pushstring(L, "<q id=\"7\" n=\"x\">hi<b/><![CDATA[c]]></q><r/>");
  ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0) << lua_tostring(L, -1);
  // Attribute values stay strings even when they look like numbers, as id=string:7 shows. Scripts
  // can index atts and child without a nil check, because both exist even when empty.
  EXPECT_STREQ(lua_tostring(L, -1),
               "{1={atts={id=string:7 n=string:x} "
               "child={1={atts={} child={} name=string: value=string:hi} "
               "2={atts={} child={} name=string:b value=string:} "
               "3={atts={} child={} name=string: value=string:c}} "
               "name=string:q value=string:} "
               "2={atts={} child={} name=string:r value=string:}}");
  lua_settop(L, 0);
}

// Documents read one after the other, each dropped before the next: the
// collector keeps up with the tables built.
TEST_F(XmlToLuaTest, DroppedDocumentsAreCollected) {
  // The growth is given in units of one document's tables. The base is taken after a full
  // collection with the source text already built, so the text itself is left out. Forty documents
  // kept alive would come to about 40; the limit of 6 leaves the collector some lag but no
  // build-up.
  ASSERT_EQ(m_pStack->executeString(R"lua(
    local parts = {}
    for i = 1, 2000 do parts[i] = '<q id="' .. i .. '"><n>text ' .. i .. '</n></q>' end
    local text = '<all>' .. table.concat(parts) .. '</all>'
    collectgarbage()
    local base = collectgarbage('count')
    xmlToLua(text)
    local one = collectgarbage('count') - base
    collectgarbage()
    local peak = 0
    for i = 1, 40 do
      xmlToLua(text)
      peak = math.max(peak, collectgarbage('count') - base)
    end
    grown = peak / one
  )lua"),
            0);
  lua_getglobal(L, "grown");
  EXPECT_LT(lua_tonumber(L, -1), 6.0);
  lua_settop(L, 0);
}

// A document larger than the heap, read with the collector as the scripts
// set it: its pause and step multiplier stay theirs, a stopped collector
// stays stopped and collects nothing, a running one keeps running.
TEST_F(XmlToLuaTest, TheCollectorStaysAsTheScriptsSetIt) {
  // Setting the pause or the step multiplier returns the previous value, so the later calls read
  // what xmlToLua left behind: 150 and 300 if it put them back. While the collector is stopped the
  // memory count can just rise, so any drop between two documents means something was collected.
  ASSERT_EQ(m_pStack->executeString(R"lua(
    local text = '<all>' .. string.rep('<q id="7"><n>text</n></q>', 5000) .. '</all>'
    collectgarbage()
    collectgarbage('setpause', 150)
    collectgarbage('setstepmul', 300)
    xmlToLua(text)
    pause = collectgarbage('setpause', 200)
    stepmul = collectgarbage('setstepmul', 200)
    running = collectgarbage('isrunning')
    collectgarbage()
    collectgarbage('stop')
    local count = collectgarbage('count')
    shrank = false
    for i = 1, 3 do
      xmlToLua(text)
      local now = collectgarbage('count')
      shrank = shrank or now < count
      count = now
    end
    stopped = not collectgarbage('isrunning')
    collectgarbage('restart')
    xmlToLua(text)
    restarted = collectgarbage('isrunning')
  )lua"),
            0);
  // Booleans become 1 or 0 and numbers stay as they are, so both kinds of result compare the same
  // way. The pop keeps the stack level between calls.
  auto global = [this](const char* name) {
    lua_getglobal(L, name);
    const double value = lua_isboolean(L, -1) ? lua_toboolean(L, -1) : lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
  };
  EXPECT_EQ(global("pause"), 150);
  EXPECT_EQ(global("stepmul"), 300);
  EXPECT_EQ(global("running"), 1);
  EXPECT_EQ(global("shrank"), 0);
  EXPECT_EQ(global("stopped"), 1);
  EXPECT_EQ(global("restarted"), 1);
  lua_settop(L, 0);
}

// The first text has a mismatched end tag, the second breaks off inside a tag. A parser may
// already have built `a` by then, but no part of such a tree reaches the script: it gets an empty
// array and no error, and the reason goes to the log.
TEST_F(XmlToLuaTest, TextThatDoesNotParseGivesAnEmptyArray) {
  QZLogCapture log;
  EXPECT_EQ(dump("<a><b></a>"), "0:");
  EXPECT_EQ(dump("<a"), "0:");
  EXPECT_TRUE(log.contains("", "xmlToLua"));
}

TEST_F(XmlToLuaTest, NestingPastTheLimitIsALuaError) {
  // nested(2) gives <n><n></n></n>, so the argument equals the number of levels.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<n>";
    for (int i = 0; i < depth; ++i) s += "</n>";
    return s;
  };
  const std::string atLimit = dump(nested(kXmlToLuaMaxDepth));
  // Comparing the first six characters is enough to tell a node table from an error text.
  EXPECT_EQ(atLimit.substr(0, 6), "1:n[]{");
  QZLogCapture log;
  // One level more is refused as a whole; the script gets the error instead of a tree cut off at
  // the limit.
  const std::string past = dump(nested(kXmlToLuaMaxDepth + 1));
  EXPECT_NE(past.find("error: "), std::string::npos) << past;
  EXPECT_NE(past.find("nesting deeper than 200 levels"), std::string::npos) << past;
  // A depth far beyond the limit has to end in the same error, not in an exhausted C stack.
  EXPECT_NE(dump(nested(100000)).find("nesting deeper"), std::string::npos);
}

TEST_F(XmlToLuaTest, NodeTablesOfOneNode) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<top><in a=\"b\">t</in></top>"));
  lua_settop(L, 0);
  // The first first_child() is `top`, the second `in`. The call leaves the node's table on the
  // stack, and lua_setglobal takes it off again. Since dumpNode gets a bare node and not a
  // document array, the expected text has no count in front.
  xmlnodeToLuaTable(L, doc.first_child().first_child());
  lua_setglobal(L, "node");
  ASSERT_EQ(m_pStack->executeString("result = dumpNode(node)"), 0);
  lua_getglobal(L, "result");
  EXPECT_STREQ(lua_tostring(L, -1), "in[]{a=b}([t]{}())");
}

}  // namespace
