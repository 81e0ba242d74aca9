// Screens built from Lua through the widget module in the running scene,
// touched through the real dispatcher on the stepped UI clock, their
// handlers real Lua functions reading the widgets back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qzgui/button/QZTextButton.h"
#include "tests/bindings/GuiModuleSupport.h"

using namespace QZGUI;

namespace {

// Builds widgets as Lua globals, adds them to the scene and drives them with touches or stepped
// frames. The Lua handlers write what they see into globals, which the C++ side reads back through
// luaNumber, luaString and run. Logs such as taps or values grow by one piece per handler call, so
// they check the number and order of calls as well as the values. Touch points follow from the
// positions and sizes set in the chunk, so moving a widget means moving its touches too.
class GuiModuleScreensTest : public guimoduletest::GuiModuleTest {};

// The native target of a button: what the script had done when it ran.
class Target : public engine::Object {
 public:
  // Keeps a borrowed Lua state; the target must not be called once the fixture has closed it.
  explicit Target(GuiModuleScreensTest* test, lua_State* L) : m_pL(L) { (void)test; }
  // Reads the script's clicks counter at the moment of the native call, which is how the order is
  // proved: 1 means that the Lua handler ran first, 0 would mean that it had not.
  void onClick(engine::Object* sender) {
    senders.push_back(sender);
    // lua_getglobal pushes one value and the pop below removes it, leaving the stack as it was
    // found.
    lua_getglobal(m_pL, "clicks");
    clicksSeen.push_back(static_cast<int>(lua_tonumber(m_pL, -1)));
    lua_pop(m_pL, 1);
  }
  // Filled together with clicksSeen, so the same index in both describes the same click.
  std::vector<engine::Object*> senders;
  std::vector<int> clicksSeen;

 private:
  lua_State* m_pL;
};

TEST_F(GuiModuleScreensTest, AButtonsScriptHandlerRunsBeforeItsNativeTarget) {
  luaRun(R"(
    clicks = 0
    button = QZTextButton:create("OK", QZTextFormat:create("Arial", 12, 0xFFFFFF, 1, 0, 0))
    button:setContentSize(Size(40, 20))
    button:setPosition(Point(10, 10))
    button:registerScriptTapHandler(function(sender)
      clicks = clicks + 1
      same = sender == button
      label = sender:getString()
    end)
    scene:addChild(button)
  )");
  QZTextButton* button = object<QZTextButton>("button");
  ASSERT_NE(button, nullptr);
  Target target(this, L());
  // The cast turns a member pointer of Target into one of its base Object, the type that setTarget
  // takes; it holds as long as the object passed along is a Target.
  button->setTarget(&target, static_cast<engine::SEL_CallFuncO>(&Target::onClick));
  tap(20, 20);
  frame();
  EXPECT_EQ(luaNumber("clicks"), 1);
  EXPECT_EQ(luaString("label"), "OK");
  EXPECT_EQ(run("return tostring(same)"), "true");
  ASSERT_EQ(target.senders.size(), 1u);
  EXPECT_EQ(target.senders[0], button);
  EXPECT_EQ(target.clicksSeen[0], 1);  // the script handler had run
  // a second registration replaces the first
  luaRun("button:registerScriptTapHandler(function() clicks = clicks + 10 end)");
  frame(300);
  tap(20, 20);
  // 1 + 10 = 11. Had the first handler stayed registered beside the second, the sum would be 12.
  EXPECT_EQ(luaNumber("clicks"), 11);
  // The target is a local variable and the button stays in the scene after this function, so the
  // button has to forget it before it goes away.
  button->setTarget(nullptr, nullptr);
}

// Both boxes are children of row and have group id 7. They stand at x = 10 and x = 40, so taps at
// 14 and 44 land 4 units inside the first and the second.
TEST_F(GuiModuleScreensTest, CheckBoxesOfAGroupTickOneAtATime) {
  luaRun(R"(
    row = QZWidget:create(Point(0, 0), Size(100, 40))
    boxes = {}
    taps = ""
    for i = 1, 2 do
      local box = QZCustomCheckBox:create(F"red", F"green")
      box:setInGroup(7)
      box:setPosition(Point(10 + 30 * (i - 1), 10))
      box:registerScriptTapHandler(function(sender)
        taps = taps .. i .. (sender:getSelected() and "+" or "-")
      end)
      row:addChild(box)
      boxes[i] = box
    end
    scene:addChild(row)
  )");
  auto state = [this] {
    return run(
        "return tostring(boxes[1]:getSelected()) .. ' ' .. "
        "tostring(boxes[2]:getSelected())");
  };
  tap(14, 14);
  EXPECT_EQ(state(), "true false");
  frame(300);
  tap(44, 14);
  EXPECT_EQ(state(), "false true");
  // Each tapped box reports itself as already ticked. When the second tap unticks box 1, that
  // box's handler is not called, or a "1-" would show here.
  EXPECT_EQ(luaString("taps"), "1+2+");
  EXPECT_EQ(run("return boxes[1]:getGroupId()"), "7");
}

// Cell indexes start at 0, so the third cell is 2; picked starts at -1, which no cell has.
TEST_F(GuiModuleScreensTest, AGridsHandlerReadsTheSelectedIndex) {
  luaRun(R"(
    grid = QZGridCtrl:create(1, 3, 2, 0, 20, 20)
    grid:setPosition(Point(10, 10))
    for i = 1, 3 do grid:appendCellContent(QZWidget:create(Point(0, 0), Size(20, 20))) end
    picked = -1
    grid:registerScriptTapHandler(function(sender) picked = sender:getSelectIndex() end)
    scene:addChild(grid)
  )");
  EXPECT_EQ(run("return grid:getCount()"), "3");
  // Column 1 starts after one cell and one gap: 20 + 2 = 22.
  EXPECT_EQ(run("local p = grid:getCellPositionAtIndex(1) return p.x"), "22");
  // a point over the third cell, found by the grid's own hit test
  luaRun(R"(
    for y = 0, 94, 2 do
      for x = 0, 126, 2 do
        if not cellX and grid:cellAtXY(Point(x, y)) == 2 then cellX, cellY = x, y end
      end
    end
  )");
  EXPECT_EQ(run("return tostring(grid:getGridCellByIndex(2) == grid:getCellAtXY(Point(cellX, "
                "cellY)))"),
            "true");
  // The scan went in steps of 2 and kept the first point that hit; adding 1 to both coordinates
  // moves the tap in from the cell's edge.
  tap(static_cast<float>(luaNumber("cellX")) + 1, static_cast<float>(luaNumber("cellY")) + 1);
  EXPECT_EQ(luaNumber("picked"), 2);
}

// Five rows of 20 make 100 units of content in a box 40 high, so there is something to scroll.
// Direction 1 is vertical.
TEST_F(GuiModuleScreensTest, AScrollBoxOfRowsFollowsADrag) {
  luaRun(R"(
    box = QZScrollBox:create(Size(40, 40))
    box:setPosition(Point(10, 10))
    for i = 1, 5 do box:appendNode(QZWidget:create(Point(0, 0), Size(40, 20))) end
    scene:addChild(box)
    startY = box:getObjectNode():getPositionY()
  )");
  EXPECT_EQ(run("return box:getCount() .. ' ' .. box:getDirection()"), "5 1");
  // The finger goes up by 20 in two moves, with a frame after each so that the box can follow
  // while the touch is still down.
  touchBegin(30, 20);
  frame();
  touchMove(30, 30);
  frame();
  touchMove(30, 40);
  frame();
  EXPECT_GT(std::stod(run("return box:getObjectNode():getPositionY() - startY")), 0);
  touchEnd(30, 40);
  // Gives the box time to finish moving after the release; the check that follows needs a resting
  // position and allows 0.01 for float rounding.
  frames(60);
  // at rest inside the box's range
  EXPECT_EQ(run("local y = box:getObjectNode():getPositionY() "
                "return tostring(y >= box:getMinPos() - 0.01 and y <= box:getMaxPos() + 0.01)"),
            "true");
}

TEST_F(GuiModuleScreensTest, SliderAndJoystickHandlersReadTheirValues) {
  luaRun(R"(
    values = ""
    slider = QZSpriteSlider:create(QZGraySprite:create(F"red"), QZGraySprite:create(F"white"),
                                   QZGraySprite:create(F"green"))
    slider:setMinimumValue(0)
    slider:setMaximumValue(8)
    slider:setAnchorPoint(Point(0, 0))
    slider:setPosition(Point(20, 60))
    slider:registerScriptTapHandler(function(sender) values = values .. sender:getValue() .. ";" end)
    scene:addChild(slider)
  )");
  touchBegin(22, 64);
  touchMove(26, 64);
  touchEnd(26, 64);
  // One call for the begin, one for the move and one for the end. The slider starts at x = 20, so
  // the touch at 22 reads 2 and the one at 26 reads 6 on its range of 0 to 8; the release at the
  // same point repeats the 6.
  EXPECT_EQ(luaString("values"), "2;6;6;");
  luaRun(R"(
    slider:removeFromParent()
    directions = ""
    rocker = QZRocker:create(QZGraySprite:create(F"red"), QZGraySprite:create(F"blue"), 20,
                             false, Point(60, 30))
    rocker:registerScriptTapHandler(function(sender)
      directions = directions .. sender:getDirection() .. ";"
    end)
    scene:addChild(rocker)
  )");
  touchBegin(60, 30);
  touchMove(100, 30);
  touchEnd(100, 30);
  // Again one value per touch phase: 0 while the finger is on the centre at (60, 30), 2 after the
  // drag to the right, which at 40 units goes well past the radius of 20, and -1 on release.
  EXPECT_EQ(luaString("directions"), "0;2;-1;");
}

TEST_F(GuiModuleScreensTest, ATimersChangedAndCompletedHandlers) {
  luaRun(R"(
    changed, completed = 0, 0
    timer = QZTimer:create(3, 0.1)
    timer:registerChangedHandler(function() changed = changed + 1 end)
    timer:registerCompletedHandler(function() completed = completed + 1 end)
    scene:addChild(timer)
    timer:start()
  )");
  // The intervals end at 100 and 200 ms, so the changed handler has run twice and the remaining 50
  // ms count for nothing yet.
  frames(10, 25);  // 250 ms: two intervals
  EXPECT_EQ(run("return changed .. ' ' .. completed .. ' ' .. timer:getCurCount()"), "2 0 2");
  frames(10, 25);
  // At 300 ms the third and last interval ends. It calls the completed handler and not the changed
  // one, so changed stays at 2, and the timer stops by itself before the 500 ms are over.
  EXPECT_EQ(run("return changed .. ' ' .. completed .. ' ' .. tostring(timer:getIsRunning())"),
            "2 1 false");
  // a replaced handler's id is released
  luaRun("timer:registerCompletedHandler(function() end)");
}

}  // namespace
