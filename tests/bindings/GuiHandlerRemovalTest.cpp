// Script handlers that take away what called them, from real Lua on the
// widget tests' fixture: a handler removing the widget whose native target
// is called next, and widgets whose own children a script removed
// (removeAllChildren), drawn, touched and called afterwards. Each case
// must end in the script's result, never in freed memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/bindings/GuiModuleSupport.h"

namespace {

using guimoduletest::Case;

class GuiHandlerRemovalTest : public guimoduletest::GuiModuleTest {
 protected:
  void SetUp() override {
    GuiModuleTest::SetUp();
    luaRun("function info() return QZ9SpriteInfo:create(F'box') end");
  }

  // Taps the centre of the node in the script global.
  void tapNode(const char* global) {
    const std::string at = run(std::string("local n = ") + global +
                               " local s = n:getContentSize() "
                               "local p = n:convertToWorldSpace(Point(s.width / 2, s.height / 2)) "
                               "return math.floor(p.x) .. ' ' .. math.floor(p.y)");
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(at.c_str(), "%f %f", &x, &y), 2) << at;
    tap(x, y);
  }
};

// A click whose script handler frees the widget the native handler belongs
// to: a navigate bar's button taken away with the bar, tapped and invoked
// by the script.
TEST_F(GuiHandlerRemovalTest, TheNativeTargetOutlivesTheScriptHandlerThatFreesIt) {
  const Case cases[] = {
      {"tap", "bar"},
      {"invoke", "bar"},
      {"tap", "all"},
      {"invoke", "all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    luaRun(std::string("how = '") + c.second +
           "' bar = QZCustomNavigateBar:create(info()) bar:setContentSize(Size(60, 20)) "
           "bar:addButton('a') bar:addButton('b') scene:addChild(bar) "
           "btn = bar:getButton(1) clicks = 0 "
           "btn:registerScriptTapHandler(function() clicks = clicks + 1 "
           "if how == 'bar' then bar:removeFromParent() else scene:removeAllChildren() end end)");
    frame();
    if (std::string(c.first) == "tap") {
      tapNode("btn");
    } else {
      EXPECT_EQ(run("btn:invokeTarget(btn) return clicks"), "1");
    }
    frame();
    EXPECT_EQ(run("return clicks .. ' ' .. tostring(pcall(bar.getTag, bar))"), "1 false");
  }
}

}  // namespace
