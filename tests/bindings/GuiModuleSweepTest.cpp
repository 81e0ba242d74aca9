// Sweeps of the widget module driven by its package fragments
// (GuiSweep.lua parses them): every class table with its base and members,
// nil in every class argument, every member with plausible arguments on
// live objects and on objects made with new, every member of a destroyed
// object and a wrong kind in every argument position.
#include <gtest/gtest.h>

#include <string>

#include "qzgame/bindings/ScriptModules.h"
#include "tests/bindings/LuaRun.h"
#include "tests/gui/support/QZGuiTest.h"

namespace {

class GuiModuleSweepTest : public guitest::QZGuiTest {
 protected:
  void SetUp() override {
    QZGuiTest::SetUp();
    openScriptModules(L());
    ASSERT_EQ(qztest::loadGuiSweep(L()), "");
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
