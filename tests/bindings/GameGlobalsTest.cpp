// The game module's global functions, constants and sharing service from
// real Lua: constants against their tables, counts cut to the string,
// dataToString of a light userdata, the sharing calls the stand-in records.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <string>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/share/ShareSDK.h"
#include "qzgame/bindings/ScriptModules.h"
#include "tests/bindings/ScriptStateTest.h"
#include "tests/support/LogCapture.h"

namespace {

// Runs short Lua snippets in the script state of the base fixture and compares the one string each
// returns with the expected text, so a wrong value, type or count shows up as a text difference.
// ShareSDK keeps its recorded calls in static state that outlives a test, so the fixture clears it
// on both sides of each one. Data given to Lua from C++ goes in as a global before the snippet
// runs. Effects that a snippet cannot return, such as log entries and recorded sharing calls, are
// read back in C++ afterwards.
struct GameGlobalsTest : qztest::ScriptStateTest {
  void SetUp() override {
    ScriptStateTest::SetUp();
    engine::ShareSDK::reset();
  }
  void TearDown() override {
    engine::ShareSDK::reset();
    ScriptStateTest::TearDown();
  }
};

// A name missing from the globals reads as nil, and table.concat raises an error on nil instead of
// skipping it. The second script counts names by prefix, so adding or losing one constant changes
// a total even if the first list doesn't mention it. It tests each key's type first because _G may
// hold keys that have no match method.
TEST_F(GameGlobalsTest, ConstantsHoldTheirValues) {
  EXPECT_EQ(run(R"(
    local efid = {"EFID_AITO_FIGHT", "EFID_DROPED_PACKET", "EFID_SELECTED_ACTOR"}
    local r = {EFID_AITO_FIGHT, EFID_SELECTED_ACTOR, EFID_WEAPON_TLD, EFID_WUSOULEXPCURRENT,
               EFID_BFBF_TIANCI, EFID_BFBF_WANGZHE, EFID_BFBF_SHOULING, EFID_ACTIVEINFO,
               NETWORK_TYPE_UNKNOWN, NETWORK_TYPE_WIFI_P2P, NETWORK_TYPE_GPRS, NETWORK_TYPE_1xRTT,
               NETWORK_TYPE_HSPAP, PlatTypeSinaWeibo, PlatTypeSohuKan, PlatTypePinterest,
               PlatTypeFlickr, PlatTypeYiXinFav, PlatTypeAny, ContentTypeFile, ResponseStateCancel,
               MenuArrowDirectionAny, string.format("%.0f", MenuArrowDirectionUnknown)}
    return table.concat(r, " "))"),
            "1 3 21 69 74 75 76 80 0 13 101 107 115 1 28 30 34 40 99 8 3 15 4294967295");
  // Every effect id in the order of its list: 1 to 69, then 74, 75, 76, 80.
  EXPECT_EQ(run(R"(
    local n = 0
    for k, v in pairs(_G) do
      if type(k) == "string" and k:match("^EFID_") then n = n + 1 end
    end
    local p, c = 0, 0
    for k, v in pairs(_G) do
      if type(k) == "string" and k:match("^NETWORK_TYPE_") then p = p + 1 end
      if type(k) == "string" and (k:match("^PlatType") or k:match("^ContentType")
          or k:match("^ResponseState") or k:match("^MenuArrowDirection")) then c = c + 1 end
    end
    return n .. " " .. p .. " " .. c)"),
            "73 29 56");
}

TEST_F(GameGlobalsTest, FunctionsOnNumbersAndStrings) {
  // Fractions are dropped before the bit operations: 12.9 and 10.2 become 12 and 10, giving 8. The
  // right shift keeps the sign, so -16 becomes -4. setStringBit changes the string's own bytes,
  // hence a string built at run time instead of a shared literal: 'b' is 0x62, and writing 15 to
  // its upper four bits gives 0xF2, or 242. The refused second call leaves that byte alone.
  const std::pair<const char*, const char*> cases[] = {
      {"return bitAnd(12.9, 10.2)", "8"},
      {"return bitOr(12, 3) .. ' ' .. bitNot(0) .. ' ' .. bitLeft(1, 4) .. ' ' .. bitRight(-16, 2)",
       "15 -1 16 -4"},
      {"local c = toColor3B(0x102030) return c.r .. ' ' .. c.g .. ' ' .. c.b", "16 32 48"},
      // Counts past the string's end are cut to it.
      {"return getStringBit('\\1\\2', 99, 8, 1) .. ' ' .. getStringBit('\\1\\2', 1, 8, 1)", "2 0"},
      {"local s = 'bits' .. tostring(os.time()) local ok = setStringBit(s, 1, 4, 1, 15) "
       "local bad = setStringBit(s, 1, 8, 1, 1) return tostring(ok) .. ' ' .. s:byte(1) .. ' ' "
       ".. tostring(bad)",
       "true 242 false"},
      {"return toMD5('abc', 100) .. ' ' .. toMD5('abcdef', 3)",
       "900150983cd24fb0d6963f7d28e17f72 900150983cd24fb0d6963f7d28e17f72"},
      {"return select('#', xmlToLua('<a x=\"1\"><b/></a>')) .. ' ' .. type(xmlToLua('<a/>'))",
       "1 table"},
      // Without the Java machine the device answers are empty and 0.
      {"sendMessageToJ(5) return '[' .. getDeviceModel() .. getAppName() .. getClipboard() .. '] ' "
       ".. getNetType() .. ' ' .. getAvailMem() .. ' ' .. tostring(getNetWorkState())",
       "[] 0 0 false"},
      {"local ok, e = pcall(dataToString, 'text', 2) return e",
       "error in function 'dataToString'.\n     argument #1 is 'string'; 'userdata' expected.\n"},
  };
  // The cases run in one Lua state, so their variables are local and nothing carries over to the
  // next. A failure prints its snippet.
  for (const auto& c : cases) EXPECT_EQ(qztest::caseText(run(c.first)), c.second) << c.first;
}

// Text made on the spot lives only on the function's stack, and building the
// tables runs the collector (here a whole cycle at every step): the text is
// parsed all the same.
TEST_F(GameGlobalsTest, XmlToLuaKeepsTheTextItParses) {
  // Each round adds 100 children and 300000 attribute characters, so three rounds give 900300. The
  // collector settings are put back to Lua's usual 200 before returning.
  EXPECT_EQ(run("collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000000) "
                "local n = 0 for i = 1, 3 do "
                "local doc = xmlToLua('<a v=\"' .. string.rep('y', 300000) .. '\">' .. "
                "string.rep('<b/>', 100) .. '</a>') "
                "n = n + #doc[1].child + #doc[1].atts.v end "
                "collectgarbage('setpause', 200) collectgarbage('setstepmul', 200) return n"),
            "900300");
}

TEST_F(GameGlobalsTest, DataToStringOfALightUserdata) {
  // The zero in the middle shows that the length comes from the count and not from a terminator.
  // Lua doesn't own memory behind a light userdata, so the array must outlive the script's use of
  // it.
  static const char kBytes[] = {'a', 0, 'b'};
  QZLogCapture logs;
  lua_pushlightuserdata(L, const_cast<char*>(kBytes));
  lua_setglobal(L, "bytes");
  // A light userdata carries no size, so the caller states it; a negative or zero count gives an
  // empty string.
  EXPECT_EQ(run("local s = dataToString(bytes, 3) return #s .. ' ' .. s:byte(2) .. ' ' .. "
                "#dataToString(bytes, -5) .. ' ' .. #dataToString(bytes, 0)"),
            "3 0 0 0");
  EXPECT_GE(logs.count("", "dataToString"), 1);
}

TEST_F(GameGlobalsTest, SharingCallsWithScriptDictionaries) {
  // The menu is called with and without a point and arrow, and the shorter call records neither.
  EXPECT_EQ(run(R"(
    local d = Dictionary:create()
    d:setObject(String:create("a title"), "title")
    d:setObject(Integer:create(7), "count")
    local plats = Array:create()
    plats:addObject(Integer:create(PlatTypeQQ))
    plats:addObject(Integer:create(PlatTypeWeixiSession))
    ShareSDK:shareContent(PlatTypeQQ, d)
    ShareSDK:showShareMenu(plats, d)
    ShareSDK:showShareMenu(plats, d, Point(3, 4), MenuArrowDirectionUp)
    ShareSDK:cancelAuthorize(PlatTypeSinaWeibo)
    return tostring(ShareSDK:hasAutorized(PlatTypeQQ)) .. " " ..
           tolua.type(d:objectForKey("count")) .. " " .. d:count())"),
            "false Integer 2");
  std::string calls;
  for (const auto& c : engine::ShareSDK::calls()) calls += c.name + "(" + c.args + ") ";
  // The array keeps its order, 24 before 22, while the dictionary's keys appear as count, title
  // although title was set first. The loop puts a space after every call, so the expected text
  // ends with one.
  EXPECT_EQ(calls,
            "shareContent(24,{count,title}) showShareMenu([24,22],{count,title}) "
            "showShareMenu([24,22],{count,title},(3,4),1) cancelAuthorize(1) hasAutorized(24) ");
}

}  // namespace
