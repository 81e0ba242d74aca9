// Sweeps of the widget module driven by its package fragments
// (GuiSweep.lua parses them): every class table with its base and members,
// nil in every class argument, every member with plausible arguments on
// live objects and on objects made with new, every member of a destroyed
// object and a wrong kind in every argument position.
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "qzgame/bindings/ScriptModules.h"
#include "tests/bindings/LuaRun.h"
#include "tests/gui/support/QZGuiTest.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string sourceDir() {
  const char* dir = std::getenv("QZ_SOURCE_DIR");
  return dir ? dir : ".";
}

// The fragments the module's main package includes, in order.
std::vector<std::string> fragments() {
  std::vector<std::string> texts;
  std::string main = readFile(sourceDir() + "/qzgame/bindings/QZGUI.pkg");
  std::regex pfile("\\$pfile \"([^\"]+)\"");
  for (std::sregex_iterator it(main.begin(), main.end(), pfile), end; it != end; ++it) {
    texts.push_back(readFile(sourceDir() + "/" + (*it)[1].str()));
  }
  return texts;
}

class GuiModuleSweepTest : public guitest::QZGuiTest {
 protected:
  void SetUp() override {
    QZGuiTest::SetUp();
    openScriptModules(L());
    std::vector<std::string> texts = fragments();
    ASSERT_FALSE(texts.empty());
    std::string path = sourceDir() + "/tests/bindings/GuiSweep.lua";
    ASSERT_EQ(luaL_loadfile(L(), path.c_str()), 0) << lua_tostring(L(), -1);
    for (const std::string& text : texts) lua_pushstring(L(), text.c_str());
    ASSERT_EQ(lua_pcall(L(), static_cast<int>(texts.size()), 1, 0), 0) << lua_tostring(L(), -1);
    lua_setglobal(L(), "SWEEP");
  }
  void TearDown() override {
    frame();  // the autorelease pool lets go of the sweep's objects
    QZGuiTest::TearDown();
  }

  // Runs a sweep: its failures, one a line, and its count.
  std::string sweep(const char* name, int* count = nullptr) {
    return qztest::runSweep(L(), name, count);
  }
};

TEST_F(GuiModuleSweepTest, EveryClassTableHasItsBaseAndMembers) {
  int classes = 0;
  EXPECT_EQ(sweep("classes", &classes), "");
  EXPECT_EQ(classes, 59);
}

TEST_F(GuiModuleSweepTest, NilForEveryClassArgumentIsHandled) {
  EXPECT_EQ(sweep("nilArguments"), "");
}

TEST_F(GuiModuleSweepTest, EveryMemberTakesPlausibleArgumentsOnLiveAndNewObjects) {
  EXPECT_EQ(sweep("plausibleCalls"), "");
}

TEST_F(GuiModuleSweepTest, EveryMemberOfADestroyedObjectRaisesInvalidSelf) {
  int count = 0;
  EXPECT_EQ(sweep("destroyed", &count), "");
  EXPECT_GT(count, 500);
}

TEST_F(GuiModuleSweepTest, AWrongKindInEveryPositionRaisesTheMembersError) {
  int count = 0;
  EXPECT_EQ(sweep("wrongKinds", &count), "");
  EXPECT_GT(count, 1000);
}

}  // namespace
