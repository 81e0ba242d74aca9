// What the game module's opening function registers, counted while it
// opens (the counted copy of the generated source, see CMakeLists.txt),
// and what the earlier modules registered surviving it.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/bindings/ScriptModules.h"
#include "tests/bindings/LuaRun.h"
#include "tests/bindings/ModuleCounts.h"

// Declared here at global scope to match its definition in the generated source. Inside the
// unnamed namespace below it would name a different function, and the call would not link.
int countedRegisterQZGame_open(lua_State* L);

namespace {

// Opens the modules anew for each test on a fresh default engine, so the counts and the Lua state
// seen by one test don't depend on another.
struct GameModuleCountsTest : ::testing::Test {
  void SetUp() override {
    script = engine::LuaEngine::defaultEngine();
    // The engine is made the current script engine before a module opens, so code that asks the
    // manager for it during registration finds this one.
    engine::ScriptEngineManager::setScriptEngine(script);
    L = script->getLuaStack()->getLuaState();
    // The widget and core modules open before the game module. The tests below check that what
    // these two registered is still there afterwards.
    tolua_RegisterQZGUI_open(L);
    tolua_RegisterQZCore_open(L);
    // The counts live in one shared object. Clearing it right before the counted call keeps the
    // numbers of a previous test out, since the set-up runs once per test.
    qztest::moduleCounts() = qztest::ModuleCounts();
    // An assertion is used because the tests would have nothing useful to compare if opening
    // failed.
    ASSERT_EQ(countedRegisterQZGame_open(L), 1);
  }
  void TearDown() override {
    // The check has to come before the purge, which takes the Lua state away. It covers the
    // module's opening as well as the test body, so a value left by either one is reported.
    EXPECT_EQ(lua_gettop(L), 0);
    engine::LuaEngine::purgeDefaultEngine();
  }
  // Both pointers are borrowed from the default engine and end with the purge, so nothing here
  // deletes them.
  engine::LuaEngine* script = nullptr;
  lua_State* L = nullptr;
};

// The classes in the order the scripts have always seen them, with the
// clocks between the quest box and the layout reader.
TEST_F(GameModuleCountsTest, ClassesInRegistrationOrder) {
  // The list is compared as a sequence, so a class that is added, dropped or moved makes the test
  // fail. A new class has to be entered at its exact place and the total raised with it.
  const std::vector<std::string> classes = {"QZDynamicBuff",
                                            "BaseMap",
                                            "QZMapResLoader",
                                            "MapDisplayObject",
                                            "RenderMap",
                                            "LiveMap",
                                            "ASPath",
                                            "GameMap",
                                            "QZAnimalAI",
                                            "CSkillSubSystem",
                                            "QZCustomDynamicLayer",
                                            "QZPopupLayer",
                                            "QZModalLayer",
                                            "QZUIManager",
                                            "MDPFrameCache",
                                            "MDPPacket",
                                            "QZSprite",
                                            "QZProgressColorBar",
                                            "QZImage",
                                            "QZInnerModelPreviewPanel",
                                            "SquareClipper",
                                            "CircleClipper",
                                            "EVENT",
                                            "MDPAnimation",
                                            "MDPMovie",
                                            "ActionCommand",
                                            "DSLData",
                                            "MapMoveObject",
                                            "MapSpecialObject",
                                            "MapDropItemPacket",
                                            "BaseMagicEffect",
                                            "BaseActor",
                                            "BasePlant",
                                            "Human",
                                            "MoveAction",
                                            "PathEndAction",
                                            "PathLocation",
                                            "LocalPlayer",
                                            "QZGuideClippingNode",
                                            "MiniMapPanel",
                                            "QZGameScene",
                                            "CharDescription",
                                            "QZActorProperty",
                                            "QZGameApp",
                                            "QZCBPReader",
                                            "QZGameDataProvider",
                                            "QZGameRichTextField",
                                            "QZGameRichVoiceSprite",
                                            "GameSounds",
                                            "QZCoreWorld",
                                            "QZGameWorld",
                                            "QZMDPMovieMgr",
                                            "ITaskContext",
                                            "QZHttpLoader",
                                            "QZMathUtils",
                                            "QZTcpClient",
                                            "QZNetParser",
                                            "TextureCache",
                                            "TexturePacket",
                                            "QZResourceManager",
                                            "QZSceneProvider",
                                            "QZUserSkill",
                                            "QZMainTimer",
                                            "QZStreamBuffer",
                                            "QZQuestScrollBox",
                                            "GUIReader",
                                            "QZUISpriteFrameCache",
                                            "QZHttpUpload",
                                            "QZChatVoice",
                                            "QZLog",
                                            "CBuffSystem",
                                            "ShareSDK"};
  const qztest::ModuleCounts& c = qztest::moduleCounts();
  // The number is checked beside the list because a wrong total is quicker to read than two long
  // printed vectors.
  EXPECT_EQ(c.classes, 72);
  EXPECT_EQ(c.order, classes);
  // The module as a whole.
  EXPECT_EQ(c.freeFunctions, 31);
  // These are exact totals over the whole module. Adding or removing a single binding changes at
  // least one of them, and this catches changes in classes that the other tests don't look at one
  // by one.
  EXPECT_EQ(c.functionEntries, 996);
  EXPECT_EQ(c.constants, 171);
  EXPECT_EQ(c.classConstants, 13);
  EXPECT_EQ(c.variables, 152);
  EXPECT_EQ(c.collectHooks, 46);

  // The globals stand between the classes: what follows each class named.
  auto after = [&c](const std::string& item, size_t n) {
    // Finds the first entry equal to item and returns up to n entries after it. With a match at
    // index 5 and n = 2, that is indexes 6 and 7. The end is held to the size of the list, so a
    // match near the end gives fewer entries. An unknown item gives an empty list, which fails the
    // comparison instead of reading out of range.
    for (size_t i = 0; i < c.registrations.size(); ++i)
      if (c.registrations[i] == item)
        return std::vector<std::string>(
            c.registrations.begin() + long(i) + 1,
            c.registrations.begin() + long(std::min(i + 1 + n, c.registrations.size())));
    return std::vector<std::string>();
  };
  using List = std::vector<std::string>;
  // In the class list QZGameWorld is followed directly by QZMDPMovieMgr, but constants are
  // registered between the two. This check and the next one fix where that run begins and where it
  // ends.
  EXPECT_EQ(after("class QZGameWorld", 2),
            List({"constant EFID_AITO_FIGHT", "constant EFID_DROPED_PACKET"}));
  EXPECT_EQ(after("constant EFID_ACTIVEINFO", 1), List({"class QZMDPMovieMgr"}));
  // The same holds between QZMainTimer and QZStreamBuffer: free functions begin right after the
  // first, and a constant stands right before the second.
  EXPECT_EQ(after("class QZMainTimer", 2), List({"function toColor3B", "function bitLeft"}));
  EXPECT_EQ(after("constant NETWORK_TYPE_HSPAP", 1), List({"class QZStreamBuffer"}));
  EXPECT_EQ(after("class QZQuestScrollBox", 4),
            List({"function get_tick_count", "function get_clock_ms", "function get_time_ms",
                  "class GUIReader"}));
  // ShareSDK is the last class, so from here on just free functions and constants follow.
  EXPECT_EQ(after("class ShareSDK", 1), List({"constant PlatTypeSinaWeibo"}));
  EXPECT_EQ(after("function getUseMem", 1), List({"constant NETWORK_TYPE_UNKNOWN"}));
  // Calling back on an empty vector is undefined, so the test stops here if nothing was recorded.
  ASSERT_FALSE(c.registrations.empty());
  EXPECT_EQ(c.registrations.back(), "function initLanguageFromLua");
}

// The application, scene, layer stack and panels: function entries (new,
// new_local, the call form and delete included), variables and collect
// hooks of each class.
TEST_F(GameModuleCountsTest, ApplicationSceneLayersAndPanels) {
  // The expected function entries by class. The numbers are exact, so a new method, overload or
  // constructor form in one of these classes needs its row changed, the sum below, and the module
  // total in the test above.
  const std::map<std::string, int> entries = {{"QZGameApp", 19},
                                              {"QZGameScene", 7},
                                              {"QZCustomDynamicLayer", 9},
                                              {"QZModalLayer", 3},
                                              {"QZUIManager", 18},
                                              {"QZProgressColorBar", 17},
                                              {"QZImage", 9},
                                              {"QZInnerModelPreviewPanel", 21},
                                              {"SquareClipper", 2},
                                              {"CircleClipper", 2},
                                              {"QZGuideClippingNode", 8},
                                              {"MiniMapPanel", 6},
                                              {"QZGameRichTextField", 2},
                                              {"QZGameRichVoiceSprite", 7},
                                              {"QZQuestScrollBox", 12},
                                              {"QZMainTimer", 3},
                                              {"QZChatVoice", 11},
                                              {"QZHttpUpload", 7},
                                              {"QZMDPMovieMgr", 2},
                                              {"GUIReader", 6}};
  // The classes of the table that register a collect hook. Those left out, such as QZModalLayer
  // and QZUIManager, are checked for having none, so a hook added by accident fails as well.
  const std::set<std::string> hooked = {
      "QZGameApp",           "QZGameScene",  "QZCustomDynamicLayer",
      "QZProgressColorBar",  "QZImage",      "QZInnerModelPreviewPanel",
      "QZGuideClippingNode", "MiniMapPanel", "QZGameRichVoiceSprite",
      "QZChatVoice",         "QZHttpUpload", "GUIReader"};
  const qztest::ModuleCounts& c = qztest::moduleCounts();
  int total = 0;
  for (const auto& e : entries) {
    const auto it = c.classEntries.find(e.first);
    // A class without a record counts as 0. The comparison then fails with the class name, where
    // reading through the end iterator would be undefined.
    EXPECT_EQ(it == c.classEntries.end() ? 0 : it->second, e.second) << e.first;
    // The expected numbers are added up, not the counted ones. The sum therefore guards the table
    // itself against a row that is lost or mistyped.
    total += e.second;
    EXPECT_EQ(c.collected.count(e.first), hooked.count(e.first)) << e.first;
    // QZQuestScrollBox is the one class in this table with a variable, and the rest must have
    // none.
    const int variables = e.first == "QZQuestScrollBox" ? 1 : 0;
    const auto v = c.classVariables.find(e.first);
    EXPECT_EQ(v == c.classVariables.end() ? 0 : v->second, variables) << e.first;
  }
  // The 20 rows add up to 171. The module's constants also number 171, but the two figures are
  // unrelated and change independently.
  EXPECT_EQ(total, 171);
  // QZPopupLayer does appear in the class order above, so it is registered, but with no function
  // entry and no hook of its own.
  EXPECT_EQ(c.classEntries.count("QZPopupLayer"), 0u);
  EXPECT_EQ(c.collected.count("QZPopupLayer"), 0u);
}

// Types the module only declares get no class table of their own; the
// engine's classes it names stay the engine's; the core module's views
// keep their members.
TEST_F(GameModuleCountsTest, DeclaredTypesStayWhereTheyBelong) {
  // The names that must not exist are read with rawget, so a metatable on the globals can't answer
  // or raise an error for them. The clock has to stay within 0 and 4294967296, which is 2^32: a
  // negative value would mean that an unsigned 32-bit count had been passed on as signed. A failed
  // assert gives a result other than "ok", and the comparison then reports it.
  EXPECT_EQ(qztest::runLua(L, R"(
    assert(QZWidget ~= nil and QZWidget.create ~= nil, "the widget module's QZWidget")
    assert(rawget(_G, "QZCoreApp") == nil and rawget(_G, "virtualIRunnable") == nil)
    assert(rawget(_G, "ITicker") == nil and rawget(_G, "MapCell") == nil)
    assert(Node ~= nil and Node.create ~= nil, "the engine's Node")
    assert(QZCBPReader.new ~= nil and DSLData.__index ~= nil and DSLData.__len ~= nil)
    local t = get_tick_count()
    assert(type(t) == "number" and t >= 0 and t < 4294967296)
    return "ok"
  )"),
            "ok");
}

// Buffs, skills and the AI: entries (constructor overloads each with their
// call form), variables and collect hooks; the buff system has neither
// constructor nor hook, the AI no delete.
TEST_F(GameModuleCountsTest, BuffsSkillsAndAi) {
  // One expected line per class. The name is also printed when a check fails, since the loop runs
  // the same checks for each row.
  struct Row {
    const char* name;
    int entries, variables;
    bool hooked;
  };
  // QZAnimalAI and CSkillSubSystem show that the columns are independent: the first has a hook and
  // three variables, the second has a hook and no variables, while CBuffSystem has 24 entries and
  // neither of the two.
  const Row rows[] = {{"QZDynamicBuff", 13, 16, true},
                      {"CBuffSystem", 24, 0, false},
                      {"CSkillSubSystem", 24, 0, true},
                      {"QZUserSkill", 10, 14, true},
                      {"QZAnimalAI", 26, 3, true}};
  const qztest::ModuleCounts& c = qztest::moduleCounts();
  for (const Row& r : rows) {
    const auto it = c.classEntries.find(r.name);
    // As in the panel test, a class without a record is taken as 0 entries or 0 variables. For
    // rows that expect no variables, this treats an absent record and a zero alike.
    EXPECT_EQ(it == c.classEntries.end() ? 0 : it->second, r.entries) << r.name;
    const auto v = c.classVariables.find(r.name);
    EXPECT_EQ(v == c.classVariables.end() ? 0 : v->second, r.variables) << r.name;
    // The hook is checked in both directions, so CBuffSystem fails if it gains one and the other
    // four fail if they lose theirs.
    EXPECT_EQ(c.collected.count(r.name), r.hooked ? 1u : 0u) << r.name;
  }
}

}  // namespace
