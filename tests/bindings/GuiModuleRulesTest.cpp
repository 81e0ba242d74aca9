// The widget module's binding rules from real Lua: overload picks,
// defaults, members the binding computes, variables, constants and their
// exact names, the clock functions, and widgets made and deleted inside a
// tap handler.
#include <gtest/gtest.h>

#include <cmath>

#include "qzgui/base/QZStatusSprite.h"
#include "qzgui/base/QZUIClock.h"
#include "qzgui/button/QZSpriteButton.h"
#include "qzgui/value/QZRocker.h"
#include "tests/bindings/GuiModuleSupport.h"

using guimoduletest::Case;
using namespace QZGUI;

namespace {

// Runs short Lua chunks against the widget module and compares the text of their first result, or
// their error message, with an expected string. Tables of cases go through expectCases, which runs
// one chunk per row on the fixture's Lua state, so a global or a clock value set by one chunk is
// still there for the next. Where a script can't show the result, the widget is stored in a Lua
// global and fetched as a native pointer with object(). The last tests put layers in the scene and
// use tap() and frame(), because their subject is what happens during and after a touch.
class GuiModuleRulesTest : public guimoduletest::GuiModuleTest {};

// A format holds its colour as one number, r * 65536 + g * 256 + b: Color3B(1, 2, 3) becomes 65536
// + 512 + 3 = 66051, and Color3B(16, 32, 48) becomes 1048576 + 8192 + 48 = 1056816. The default
// 16777215 is 255 in all three parts. The two forms of create differ in their defaults: with no
// arguments the stroke size is 0, but with a colour value third and nothing after it the stroke
// size is 1.
TEST_F(GuiModuleRulesTest, TextFormatsTheirFormsVariablesAndColours) {
  // Results are often joined without a separator: "font502" is the name font50 followed by a
  // retain count of 2, and "1B" is colour 1 followed by font B. SetDefaultTextFormat is a member
  // of the class table, which takes the place of argument #1 whether passed by hand or by the
  // colon, so the nil format is reported as argument #2.
  const Case cases[] = {
      // create() takes every default
      {"local f = QZTextFormat:create() return table.concat({'[' .. f.fontName:getCString() .. ']',"
       " f.fontSize, f.color, f.align, f.strokeSize, f.strokeCol.r, f.strokeCol.g}, ' ')",
       "[] 0 16777215 0 0 0 0"},
      // a colour value third and two numbers: the second form, a black stroke
      {"local f = QZTextFormat:create('A', 12, Color3B(1, 2, 3), 2, 3) return table.concat({"
       "f.color, f.align, f.strokeSize, f.strokeCol.r, f.strokeCol.g, f.strokeCol.b}, ' ')",
       "66051 2 3 0 0 0"},
      {"local f = QZTextFormat:create('A', 12, Color3B(1, 2, 3)) return f.align .. ' ' .. "
       "f.strokeSize",
       "0 1"},
      {"local f = QZTextFormat:create('A', 12, Color3B(1, 2, 3), 0, 2, Color3B(9, 8, 7)) "
       "return f.strokeCol.g",
       "8"},
      {"local f = QZTextFormat:create('A', 12, 255, 1, 0, 0) return f.color", "255"},
      {"local f = QZTextFormat:new_local('B', 10, Color3B(0, 0, 1), 0, 0, Color3B(1, 1, 1)) "
       "return f.color .. f.fontName:getCString()",
       "1B"},
      // the engine colour both ways
      {"local f = QZTextFormat:create('A', 1, 16 * 65536 + 32 * 256 + 48) local c = "
       "f:getEngineColor() return c.r .. ' ' .. c.g .. ' ' .. c.b",
       "16 32 48"},
      {"local f = QZTextFormat:create() f:setEngineColor(Color3B(16, 32, 48)) return f.color",
       "1056816"},
      // the stroke colour reads as the format's own value, assigned only non-nil
      {"local f = QZTextFormat:create() f.strokeCol.g = 77 return f.strokeCol.g", "77"},
      {"local f = QZTextFormat:create() f.strokeCol = nil",
       "error: invalid type in variable assignment.\n     value is 'nil'; 'value' expected.\n"},
      {"local f = QZTextFormat:create() f.align = 'x'",
       "error: invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n"},
      // the clone keeps font, size, colour and alignment, not the stroke
      {"local f = QZTextFormat:create('C', 9, 5, 2, 4, 6):cloneFormat() return table.concat({"
       "f.fontName:getCString(), f.fontSize, f.color, f.align, f.strokeSize, f.strokeCol.b}, ' ')",
       "C 9 5 2 0 0"},
      // fontName assigned again and again: each new name retained, the old
      // released
      {"local f = QZTextFormat:create('A', 1) for i = 1, 50 do f.fontName = String:create("
       "'font' .. i) end collectgarbage() return f.fontName:getCString() .. "
       "f.fontName:retainCount()",
       "font502"},
      {"local f = QZTextFormat:create('A', 1) f.fontName = nil return tostring(f.fontName)", "nil"},
      {"QZTextFormat:create().fontName = 3",
       "error: invalid type in variable assignment.\n     value is 'number'; 'String' expected.\n"},
      // the default format: kept by copy, a non-nil format required
      {"QZTextManager.SetDefaultTextFormat(QZTextManager, QZTextFormat:create('D', 21)) "
       "local d = QZTextManager:GetDefaultTextFormat() return d.fontName:getCString() .. "
       "d.fontSize",
       "D21"},
      {"QZTextManager:SetDefaultTextFormat(nil)",
       "error: error in function 'SetDefaultTextFormat'.\n     argument #2 is 'nil'; 'value' "
       "expected.\n"},
  };
  expectCases("", cases);
}

// The forms of QZRocker:create that take two paths hand both paths back after the new object,
// which is why #{...} is 3 and why r, a, b can be read from one call. setRockerSprite has no
// result of its own, so its list holds just the two paths.
TEST_F(GuiModuleRulesTest, OverloadPicksAndDefaults) {
  // The alignment cases first set another value, 0 on the button and 2 on the label, so that the
  // call without arguments visibly puts the default 1 back; "11" is horizontal then vertical. In
  // "10" the scroll box has direction 1, vertical, and the page box 0, horizontal. setBarSpaces(1,
  // 2, 3, 4) fills left, top, right and bottom; the later 9 and 8 replace the first and the last,
  // giving "9 2 3 8".
  const Case cases[] = {
      {"return #{QZRocker:create(F'red', F'green', 20)}", "3"},
      {"local r, a, b = QZRocker:create(F'red', F'green', 20, true, Point(3, 4)) "
       "return a .. ' ' .. b .. ' ' .. r:getPosition().x",
       "ui/test/red.png ui/test/green.png 3"},
      {"local r = QZRocker:create(QZGraySprite:create(F'red'), QZGraySprite:create(F'green'), 5) "
       "return r:getRidius()",
       "5"},
      {"local r = QZRocker:create() return table.concat({r:setRockerSprite(F'red', F'blue')}, ' ')",
       "ui/test/red.png ui/test/blue.png"},
      {"local b = QZTextButton:create('x', QZTextFormat:create('A', 12)) "
       "b:setHorizontalAlignment(0) b:setHorizontalAlignment() b:setVerticalAlignment() "
       "return b:getHorizontalAlignment() .. b:getVerticalAlignment()",
       "11"},
      {"local l = QZLabel:create('x') l:setHorizontalAlignment(2) l:setHorizontalAlignment() "
       "l:setVerticalAlignment() return l:getHorizontalAlignment() .. l:getVerticalAlignment()",
       "11"},
      {"local l = QZLabelPNG:create('1', '0123', F'pattern', 1) l:setHorizontalAlignment() "
       "return l:getHorizontalAlignment() .. l:getVerticalAlignment()",
       "11"},
      {"return QZScrollBox:create(Size(10, 10)):getDirection() .. "
       "QZScrollPageBox:create(Size(10, 10)):getDirection()",
       "10"},
      {"local g = QZGridCtrl:create(2, 3, 4, 5, 6, 7) return table.concat({g:getRowCount(), "
       "g:getColCount(), g:getGridSpaceWidth(), g:getGridSpaceHeight(), g:getCellWidth(), "
       "g:getCellHeight()}, ' ')",
       "2 3 4 5 6 7"},
      {"local b = QZProgressBar:create() b:setBarSpaces(1, 2, 3, 4) b:setLeftSpace(9) "
       "b:setBottomSpace(8) return table.concat({b:getLeftSpace(), b:getTopSpace(), "
       "b:getRightSpace(), b:getBottomSpace()}, ' ')",
       "9 2 3 8"},
      {"local l = QZLabelBMFont:create() l:setOpacity(128) return l:getOpacity()", "128"},
      {"local s = QZStatusSprite:create(QZGraySprite:create(F'red')) "
       "return tostring(s:initSprite(Node:create(), nil, nil, nil))",
       "true"},
      {"local b = QZTextButton:create('go', QZTextFormat:create('A', 12)) return b:getString()",
       "go"},
      {"local t = QZTimer(3, 0.5) return t:getTotalCount() .. ' ' .. t:getInterval()", "3 0.5"},
  };
  expectCases("", cases);

  // one path, then three with the fourth absent
  luaRun(
      "one = QZSpriteButton:create(F'red') three = QZSpriteButton:create(F'red', F'green', "
      "F'blue')");
  // object() ends in a dynamic_cast, so it gives null for a widget of another class as well as for
  // a nil global. The pointer is borrowed from the script's object and must not be deleted here.
  QZStatusSprite* oneLooks = object<QZSpriteButton>("one")->getStatusSprite();
  QZStatusSprite* threeLooks = object<QZSpriteButton>("three")->getStatusSprite();
  // Stops the test here on a null, because the lines below read through both pointers.
  ASSERT_TRUE(oneLooks && threeLooks);
  // With a single path the down look stays null and is not filled with the normal one. Three paths
  // add the down and disabled looks, and the selected look, the fourth, stays null in the same
  // way.
  EXPECT_EQ(oneLooks->getDownSprite(), nullptr);
  EXPECT_NE(threeLooks->getDownSprite(), nullptr);
  EXPECT_NE(threeLooks->getDisabledSprite(), nullptr);
  EXPECT_EQ(threeLooks->getSelectedSprite(), nullptr);
  // two strings: not following, at (0, 0)
  luaRun("rocker = QZRocker:create(F'red', F'green', 20)");
  QZRocker* rocker = object<QZRocker>("rocker");
  ASSERT_NE(rocker, nullptr);
  EXPECT_FALSE(rocker->isFollow());
  EXPECT_EQ(rocker->getPosition().x, 0);
}

// getLabelTextFormat takes an argument that has to be there but doesn't affect the result: leaving
// it out is an error about argument #2, since the label itself is #1, while nil or an unrelated
// format both return the label's own format. That is the very object given to create, which the
// comparison with f shows. setColor on the label also changes the colour number in this format, to
// 66051 for Color3B(1, 2, 3).
TEST_F(GuiModuleRulesTest, MembersTheBindingComputes) {
  // "c10" is the caption c1 followed by page index 0. In the page box the plain node added by
  // appendNode is not a page, so getPageAt(1) is nil, just as index 5 past the end is. The setter
  // and getter of the output format differ in spelling, setOutputFormat and getOutPutFormat, and
  // scripts depend on both names.
  const Case cases[] = {
      {"local l = QZLabel:create('x', QZTextFormat:create('A', 12)) return "
       "tostring(l:getLabelTextFormat())",
       "error: error in function 'getLabelTextFormat'.\n     argument #2 is '[no object]'; "
       "'QZTextFormat' expected.\n"},
      {"local f = QZTextFormat:create('A', 12) local l = QZLabel:create('x', f) return "
       "tostring(l:getLabelTextFormat(nil) == f and l:getLabelTextFormat(QZTextFormat:create()) "
       "== f)",
       "true"},
      {"local l = QZLabel:create('x', QZTextFormat:create('A', 12)) l:setColor(Color3B(1, 2, 3)) "
       "local c = l:getColor() return c.r .. c.g .. c.b .. ' ' .. "
       "l:getLabelTextFormat(nil).color",
       "123 66051"},
      {"local b = QZCustomProgressBar:create() b:setOutputFormat('%d/%d') "
       "return b:getOutPutFormat()",
       "%d/%d"},
      {"local b = QZHpMpBar:create(Node:create()) b:setProgress(3, 8) return b:getValue() .. "
       "'/' .. b:getMax()",
       "3/8"},
      {"local p = QZCustomPage:create() p:setCaption('c1') return p:getCaption() .. "
       "p:getPageIndex()",
       "c10"},
      {"local box = QZScrollPageBox:create(Size(10, 10)) box:addPage(QZCustomPage:create()) "
       "box:appendNode(Node:create()) return tostring(box:getPageAt(0) ~= nil) .. ' ' .. "
       "tostring(box:getPageAt(1)) .. ' ' .. tostring(box:getPageAt(5))",
       "true nil nil"},
  };
  expectCases("", cases);
}

// The timer's interval is 0.1 seconds and the clock counts milliseconds, so one interval is 100
// clock units. getPassTime rounds to the nearest interval: it moves on at the half, not at the
// full 100.
TEST_F(GuiModuleRulesTest, PassTimeCountsHalfIntervalsOnTheUIClock) {
  // The clock is set before start() because the timer takes its starting time from it; the 10000
  // comes back from getLastTime at the end.
  luaRun("setUISecondNow(10000) t = QZTimer:create(5, 0.1) t:start()");
  // Elapsed time is the clock value minus 10000: 49 gives 0 and 50 gives 1, then 149 still gives 1
  // and 150 gives 2. The pairs sit on both sides of the two changes.
  const std::pair<unsigned, int> steps[] = {{10049, 0}, {10050, 1}, {10149, 1}, {10150, 2}};
  for (const auto& step : steps) {
    // Moves the same clock that the script set. No frame is run between the steps, so the count
    // has to come from the clock at the moment it is asked for.
    setUISecondNow(step.first);
    EXPECT_EQ(run("return t:getPassTime()"), std::to_string(step.second)) << step.first;
  }
  // Asking for the passed time did not move the starting time or stop the timer.
  EXPECT_EQ(run("return t:getLastTime() .. ' ' .. tostring(t:getIsRunning())"), "10000 true");
  luaRun("t:stop()");
}

// Names are checked letter by letter because a misspelt Lua global reads as nil without an error.
// PRO_BAr_VERTICAL has a small r, and the spelling with capitals is nil. The enumerators of
// QZRocker live in its class table and not among the globals; rawget looks in the global table
// itself, past a metatable it may have.
TEST_F(GuiModuleRulesTest, ConstantsAndTheirExactNames) {
  // "01235" lists enuAll, enuUp, enuDown, enuLeft and enuExtra, leaving out 4, which is enuRight.
  // The scale prints as 1.100000023841858 because it is a float 1.1 widened to Lua's double. In
  // the long row the values follow the order of the names, so 100, 50 and 500 are the text label's
  // z, the background sprite's z and TOUCH_CLICK_MAX_SPACE.
  const Case cases[] = {
      {"return QZRocker.enuRight .. ' ' .. tostring(rawget(_G, 'enuRight'))", "4 nil"},
      {"return QZRocker.enuAll .. QZRocker.enuUp .. QZRocker.enuDown .. QZRocker.enuLeft .. "
       "QZRocker.enuExtra",
       "01235"},
      {"return PRO_BAr_VERTICAL .. ' ' .. tostring(rawget(_G, 'PRO_BAR_VERTICAL'))", "1 nil"},
      {"return string.format('%.15f', QZBUTTON_SELECTED_MAX_SCALE)", "1.100000023841858"},
      {"return table.concat({Text_Format_ALIGN_LEFT, Text_Format_ALIGN_CENTER, "
       "Text_Format_ALIGN_RIGHT, WT_QZWidget, WT_SCROLL_VIEW, PRO_BAR_HORIZONTAL, "
       "kQZScrollBoxDirectionHorizontal, kQZScrollBoxDirectionVertical, SCROLLBAR_WIDTH_DEFAULT, "
       "QZBUTTON_TEXT_LABEL_Z, QZBUTTON_BG_SPRITE_Z, TOUCH_CLICK_MAX_SPACE, "
       "enuProgressBarDisplay, enuProgressSliderThumb, QZStatus_Normal, QZStatus_Down, "
       "QZStatus_Disabled, QZStatus_Selected, kQZVerticalTextAlignmentTop, "
       "kQZVerticalTextAlignmentCenter, kQZVerticalTextAlignmentBottom, kQZTextAlignmentLeft, "
       "kQZTextAlignmentCenter, kQZTextAlignmentRight}, ' ')",
       "0 1 2 0 1 0 0 1 2 100 50 500 1 2 0 1 2 3 0 1 2 0 1 2"},
  };
  expectCases("", cases);
}

// The clock holds an unsigned 32-bit number while Lua passes a double, so the binding has to bring
// values into range: 77.9 loses its fraction, -5 and 0/0 become 0, and 1e300 becomes the largest
// value, 4294967295. The string '12' is accepted because Lua converts numeric strings.
TEST_F(GuiModuleRulesTest, TheUIClockFromScripts) {
  // The argument count is strict in both directions: a missing argument and a surplus one are both
  // errors. These are free functions without a self, so the first argument is #1 here, not #2 as
  // in a member call.
  const Case cases[] = {
      {"setUISecondNow(123456) return getUISecondNow()", "123456"},
      {"setUISecondNow(77.9) return getUISecondNow()", "77"},
      {"setUISecondNow(-5) return getUISecondNow()", "0"},
      {"setUISecondNow(1e300) return getUISecondNow()", "4294967295"},
      {"setUISecondNow(0/0) return getUISecondNow()", "0"},
      {"setUISecondNow('12') return getUISecondNow()", "12"},
      {"setUISecondNow()",
       "error: error in function 'setUISecondNow'.\n     argument #1 is '[no object]'; 'number' "
       "expected.\n"},
      {"setUISecondNow(1, 2)",
       "error: error in function 'setUISecondNow'.\n     argument #2 is 'number'; '[no object]' "
       "expected.\n"},
      {"setUISecondNow({})",
       "error: error in function 'setUISecondNow'.\n     argument #1 is 'table'; 'number' "
       "expected.\n"},
      {"getUISecondNow(1)",
       "error: error in function 'getUISecondNow'.\n     argument #1 is 'number'; '[no object]' "
       "expected.\n"},
  };
  expectCases("", cases);
}

TEST_F(GuiModuleRulesTest, TheLayersTwoInvokeTargetsReachTheLayer) {
  // The handler counts a call when its sender is the layer itself, so n shows both that it ran and
  // what it was given.
  luaRun(
      "layer = QZLayer:create() n = 0 layer:registerScriptTapHandler(function(s) "
      "if s == layer then n = n + 1 end end)");
  // Calls the target directly with the layer as sender; no touch takes part.
  luaRun("layer:invokeTarget(layer)");
  // a wrong argument makes the second declaration fall back to the first,
  // whose error names the member
  EXPECT_NE(run("layer:invokeTarget({})").find("error in function 'invokeTarget'"),
            std::string::npos);
  // Still 1 after the failed call: the table argument was refused before the handler could run.
  EXPECT_EQ(luaNumber("n"), 1);
  // Written with a dot, so the class table is not passed as the first argument, and the error
  // names create.
  EXPECT_NE(run("QZWidget.create()").find("error in function 'create'"), std::string::npos);
}

}  // namespace

// A tap handler that makes a layer, puts it in the scene, takes it out and
// deletes it: the touch registrations it queued end with the dispatch.
TEST_F(GuiModuleRulesTest, ATapHandlerMayAddRemoveAndDeleteALayer) {
  // The popup is made with new, so the script owns it and must call delete itself; setting popup
  // to nil afterwards drops the reference to the dead object. The counter is raised in the last
  // statement, so it shows that the whole handler ran without a Lua error.
  luaRun(
      "layer = QZLayer:create() layer:setTouchEnabled(true) scene:addChild(layer) "
      "layer:registerScriptTapHandler(function(s) popup = QZLayer:new(); "
      "popup:setTouchEnabled(true); scene:addChild(popup); popup:removeFromParent(); "
      "popup:delete(); popup = nil; done = (done or 0) + 1 end)");
  tap(20, 20);
  frame();
  EXPECT_EQ(luaNumber("done"), 1);
  // Just the first layer is left. The popup asked for touches and was deleted inside the same
  // dispatch, and no registration of it may remain.
  EXPECT_EQ(registeredDelegates(), 1u);
  // Does the same again, to show that the layer still receives touches and that nothing left by
  // the first popup is in the way.
  tap(20, 20);
  frame();
  EXPECT_EQ(luaNumber("done"), 2);
}

// A script asking for a grid of ten billion cells gets an empty grid at once.
TEST_F(GuiModuleRulesTest, AHugeGridFromAScriptIsRefused) {
  // 100000 * 100000 is 10,000,000,000, more than 32 bits can hold, so the product must not be
  // allowed to wrap to a small count. g is a global on purpose: the next chunk goes on with the
  // same grid.
  EXPECT_EQ(run("g = QZGridCtrl:create(100000, 100000, 0, 0, 1, 1) return g:getCount()"), "0");
  // After a refusal the grid still works: 2 rows of 3 make 6 cells. A row count of 1e9 would ask
  // for three billion, so it is refused and the 6 stay.
  EXPECT_EQ(run("g:setGridRowCol(2, 3) g:setRowCount(1e9) return g:getCount()"), "6");
}

// A script links a layer to a panel that is no container of it, and the
// panel goes: a tap on the layer must not follow the link.
TEST_F(GuiModuleRulesTest, AParentWidgetSetByAScriptToAFreedWidget) {
  // panel is local to the do block and is not added to the scene, so the script keeps no hold on
  // it after the chunk, while the layer's parent link still names it.
  luaRun(
      "layer = QZLayer:create() layer:setTouchEnabled(true) scene:addChild(layer) "
      "layer:registerScriptTapHandler(function(s) taps = (taps or 0) + 1 end) "
      "do local panel = QZScrollBox:create() layer:setParentWidget(panel) end");
  frame();  // the panel goes with the frame's pool
  tap(20, 20);
  frame();
  // The layer's own handler still runs, once; the vanished parent neither blocks the tap nor gets
  // used.
  EXPECT_EQ(luaNumber("taps"), 1);
}
