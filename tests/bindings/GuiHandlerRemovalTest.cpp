// Script handlers that take away what called them, from real Lua on the
// widget tests' fixture: a handler freeing the panel whose native handler
// is called next, a handler taking away the widget that called it, widgets
// whose children (or every node below them) a script removed, drawn,
// touched and called afterwards, and a line render outliving its field.
// Each case must end in the script's result, never in freed memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

  // One of every widget, emptied by the script, drawn, touched and called.
  void sweepEmptied(bool deep, bool perMember = false);

  // Touches all over the screen: taps, and drags of a few points.
  void touchEverywhere() {
    for (int x = 2; x < kWidth; x += 6) {
      for (int y = 2; y < kHeight; y += 6) {
        tap(x, y);
        touchBegin(x, y);
        touchMove(x + 3, y + 2);
        touchEnd(x + 3, y + 2);
      }
    }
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

// Every widget of the module whose children a script removed goes on
// without them: drawn, touched, every member called, drawn and touched
// again.
TEST_F(GuiHandlerRemovalTest, WidgetsEmptiedByAScriptGoOnWithoutTheirChildren) {
  sweepEmptied(false);
}

// The same with every node below each widget emptied as well (the parts
// of its parts, reached through getChildren).
TEST_F(GuiHandlerRemovalTest, WidgetsEmptiedThroughoutByAScriptGoOn) {
  sweepEmptied(true);
}

// Each member on a widget of its own, emptied and then emptied throughout:
// no earlier call has put new parts in place.
TEST_F(GuiHandlerRemovalTest, EveryMemberOfAnEmptiedWidgetGoesOn) {
  sweepEmptied(false, true);
  sweepEmptied(true, true);
}

void GuiHandlerRemovalTest::sweepEmptied(bool deep, bool perMember) {
  ASSERT_EQ(qztest::loadGuiSweep(L()), "");
  if (std::getenv("QZ_SWEEP_TRACE") != nullptr) luaRun("TRACE = true");
  // QZ_SWEEP_EXCLUDE="Name=true,..." leaves classes out while looking
  // into one.
  const char* excluded = std::getenv("QZ_SWEEP_EXCLUDE");
  luaRun(std::string("EXCLUDED = {") + (excluded != nullptr ? excluded : "") + "}");
  int count = 0;
  luaRun(std::string("function SWEEP.onScene() return SWEEP.orphanedMake(scene, EXCLUDED, ") +
         (deep ? "true" : "false") + ", " + (perMember ? "true" : "false") + ") end");
  EXPECT_EQ(qztest::runSweep(L(), "onScene", &count), "");
  EXPECT_GT(count, 40);
  frames(2);  // what only the widgets' children held is gone
  // One of each is touched (a widget for every member is too many to
  // touch): before and after the calls.
  if (!perMember) touchEverywhere();
  frame();
  EXPECT_EQ(qztest::runSweep(L(), "orphanedCalls"), "");
  // Timers, fades and scrolls run out.
  frames(perMember ? 2 : 5, 300);
  if (!perMember) touchEverywhere();
  frames(perMember ? 2 : 5, 300);
  luaRun("scene:removeAllChildren()");
  frame();
}

// Parts of parts: children of a widget's own parts that a script reached
// through getChildren and removed, then the widget used again.
TEST_F(GuiHandlerRemovalTest, WidgetsGoOnWithoutThePartsOfTheirPartsAScriptRemoved) {
  struct Steps {
    const char* make;
    const char* remove;
    const char* use;
    const char* expected;
  };
  const Steps cases[] = {
      {"w = QZCustomTextElement:create('t', 'Arial', 12, 255) scene:addChild(w)",
       "w:removeAllChildren()", "w:initTextElement('u', 'Arial', 12, 255) return 'ok'", "ok"},
      {"w = QZGridCell:create() scene:addChild(w) w:setContent(Node:create())",
       "w:removeAllChildren()",
       "return tostring(w:getContent() ~= nil) .. tostring(w:deleteContent())", "truetrue"},
      {"w = QZLabel:create('hi', QZTextFormat:create('Arial', 12, 0xFFFFFF, 1, 2, 0)) "
       "scene:addChild(w)",
       "w:removeAllChildren()", "w:setString('ho') return w:getString()", "ho"},
      {"w = QZTextButton:create('ok', QZTextFormat:create('Arial', 12)) scene:addChild(w)",
       "tolua.cast(w:getChildren():objectAtIndex(0), 'Node'):removeAllChildren()",
       "w:setLabelStringAndTextFormat('go', QZTextFormat:create('Arial', 14)) return w:getString()",
       "go"},
      {"w = QZScrollBox:create(Size(40, 40)) scene:addChild(w) w:setScrollBar(F'red', Point(0, 0)) "
       "w:appendNode(QZWidget:create(Point(0, 0), Size(40, 20)))",
       "tolua.cast(w:getChildren():objectAtIndex(0), 'Node'):removeAllChildren() "
       "w:removeAllChildren()",
       "w:setSelectBGColor(Color3B(1, 2, 3)) w:setSelectNodeAtIndex(0, false) return 'ok'", "ok"},
      {"w = QZCustomRichTextField:create() w:setContentSize(Size(60, 40)) scene:addChild(w) "
       "w:richText(\"<a href='pic'><img imgfile='ui/test/red.png'/></a>\") "
       "e = tolua.cast(tolua.cast(w:getChildren():objectAtIndex(0), 'Node')"
       ":getChildren():objectAtIndex(0), 'Node')",
       "e:removeAllChildren()", "return tostring(e:getChildrenCount())", "0"},
      {"w = QZTreeCtrl:create(Size(100, 80)) scene:addChild(w) "
       "a = w:insertItem('a', 'Arial', 12, F'red', F'green', 0) b = w:insertItem('b', 'Arial', 12, "
       "a) "
       "w:setItemExpandStatus(a, QZTVE_EXPAND)",
       "local function empty(n) local c = n:getChildren() "
       "for i = 0, (c and c:count() or 0) - 1 do empty(tolua.cast(c:objectAtIndex(i), 'Node')) end "
       "n:removeAllChildren() end "
       "empty(tolua.cast(w:getChildren():objectAtIndex(0), 'Node'))",
       "local c = w:insertItem('c', 'Arial', 12, a) w:setItemExpandStatus(a, QZTVE_TOGGLE) "
       "w:setItemExpandStatus(a, QZTVE_TOGGLE) w:setItemText(b, 'x') w:setItemSelectStatus(b, "
       "true) "
       "w:setItemTextColor(b, Color3B(1, 2, 3)) w:setArrowsImagePath(a, F'blue') "
       "w:setSelectedImagePath(b, F'blue') w:deleteItem(c) return w:getCount() .. w:getItemText(b)",
       "2x"},
      {"w = QZLayer:create(Point(0, 0), Size(10, 10)) w:setBackgroudImg(F'red') scene:addChild(w)",
       "w:removeAllChildren()",
       "w:setAutoSize(true) w:setAutoSize(false) w:setAutoSize(true) "
       "w:setBackgroudImg(F'green') return w:getContentSize().width",
       "8"},
      {"w = QZRocker:create(F'red', F'green', 20) scene:addChild(w) w:setStillBackSprite(F'blue')",
       "w:removeAllChildren()", "w:setPosition(Point(30, 30)) return 'ok'", "ok"},
  };
  for (const Steps& c : cases) {
    SCOPED_TRACE(c.make);
    luaRun(c.make);
    frame();
    luaRun(c.remove);
    frames(2);  // what only the removed children held is gone
    EXPECT_EQ(run(c.use), c.expected);
    touchEverywhere();
    frame();
    run("w:removeFromParent()");
    frame();
  }
}

// A handler that takes away the widget that called it, in each of three
// ways (the widget alone, the whole scene, the widget emptied first), for
// every widget that calls script handlers, reached by touches, frames or
// the script's own call. Each case's handler must have run, and nothing
// freed may be used on the way back.
TEST_F(GuiHandlerRemovalTest, AHandlerTakingAwayTheWidgetThatCalledIt) {
  struct Caller {
    const char* make;     // makes `w` (in the scene) calling destroy() from a handler
    const char* trigger;  // "tap", "drag", "frames" or script code
  };
  const Caller cases[] = {
      {"w = QZTextButton:create('ok', QZTextFormat:create('Arial', 12)) "
       "w:setContentSize(Size(40, 20)) w:setPosition(Point(10, 10)) "
       "w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "tap"},
      {"w = QZTextButton:create('ok', QZTextFormat:create('Arial', 12)) "
       "w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "w:invokeTarget(w)"},
      {"row = QZWidget:create(Point(0, 0), Size(100, 40)) scene:addChild(row) "
       "w = QZCustomCheckBox:create(F'red', F'green') w:setInGroup(1) row:addChild(w) "
       "local b = QZCustomCheckBox:create(F'red', F'green') b:setInGroup(1) "
       "b:setPosition(Point(50, 0)) row:addChild(b) w:registerScriptTapHandler(destroy)",
       "tap"},
      {"w = QZGridCtrl:create(1, 3, 2, 0, 20, 20) w:setPosition(Point(10, 10)) "
       "for i = 1, 3 do w:appendCellContent(QZWidget:create(Point(0, 0), Size(20, 20))) end "
       "w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "tap"},
      {"w = QZScrollBox:create(Size(40, 40)) w:setPosition(Point(10, 10)) w:setIsCanClick(true) "
       "for i = 1, 3 do w:appendNode(QZWidget:create(Point(0, 0), Size(40, 20))) end "
       "w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "tap"},
      {"w = QZScrollBox:create(Size(40, 40)) w:setPosition(Point(10, 10)) w:setTouchEvent(true) "
       "for i = 1, 3 do w:appendNode(QZWidget:create(Point(0, 0), Size(40, 20))) end "
       "w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "drag"},
      {"w = QZScrollBox:create(Size(40, 40)) "
       "for i = 1, 3 do w:appendNode(QZWidget:create(Point(0, 0), Size(40, 20))) end "
       "w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "w:setSelectNodeAtIndex(1, true)"},
      {"w = QZScrollPageBox:create(Size(100, 40)) w:setPosition(Point(10, 10)) "
       "for i = 1, 3 do local p = QZCustomPage:create() p:setContentSize(Size(100, 40)) "
       "w:addPage(p) end w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "long drag"},
      {"w = QZScale9Slider:create(info(), F'red', F'green') w:setContentSize(Size(60, 12)) "
       "w:setPosition(Point(10, 10)) w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "drag"},
      {"w = QZScale9Slider:create(info(), F'red', F'green') w:setContentSize(Size(60, 12)) "
       "w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "w:setPercent(50)"},
      {"w = QZSpriteSlider:create(QZGraySprite:create(F'red'), QZGraySprite:create(F'white'), "
       "QZGraySprite:create(F'green')) w:setAnchorPoint(Point(0, 0)) w:setPosition(Point(10, 10)) "
       "w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "drag"},
      {"w = QZRocker:create(QZGraySprite:create(F'red'), QZGraySprite:create(F'blue'), 20, false, "
       "Point(30, 30)) w:setContentSize(Size(60, 60)) w:registerScriptTapHandler(destroy) "
       "scene:addChild(w)",
       "drag"},
      {"w = QZLayer:create(Point(10, 10), Size(40, 40)) w:setTouchEnabled(true) "
       "w:registerScriptTapHandler(destroy) "
       "scene:addChild(w)",
       "tap"},
      {"w = QZLayer:create(Point(10, 10), Size(40, 40)) w:setTouchEnabled(true) "
       "w:setDoubleTapEnable(true) "
       "w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "tap"},
      {"w = QZCustomNavigateBar:create(info()) w:setContentSize(Size(60, 20)) "
       "w:setPosition(Point(10, 10)) w:addButton('a') w:addButton('b') "
       "w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "tap"},
      {"w = QZPageNavigateBar:create(info()) w:setContentSize(Size(60, 20)) "
       "w:setPosition(Point(10, 60)) local box = QZScrollPageBox:create(Size(40, 40)) "
       "for i = 1, 3 do local p = QZCustomPage:create() p:setContentSize(Size(40, 40)) "
       "box:addPage(p) end box:setPosition(Point(10, 10)) scene:addChild(box) "
       "w:setScrollPageBox(box) w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "tap"},
      {"w = QZTreeCtrl:create(Size(100, 80)) "
       "local a = w:insertItem('a', 'Arial', 16, F'red', F'green', 0) w:insertItem('b', 'Arial', "
       "16, a) "
       "w:registerScriptMessageCallFunc(function() destroy() return 0 end) scene:addChild(w)",
       "tap"},
      {"w = QZCustomRichTextField:create() w:setContentSize(Size(100, 80)) "
       "w:richText(\"<a href='u'>go go go</a>\") w:registerScriptTapHandler(destroy) "
       "scene:addChild(w)",
       "tap"},
      {"w = QZScrollRichTextField:create(Size(100, 80)) w:richText(\"<a href='u'>go go go</a>\") "
       "w:registerScriptTapHandler(destroy) scene:addChild(w)",
       "tap"},
      {"w = QZTimer:create(2, 0.05) w:registerChangedHandler(destroy) scene:addChild(w) w:start()",
       "frames"},
      {"w = QZTimer:create(1, 0.05) w:registerCompletedHandler(destroy) scene:addChild(w) "
       "w:start()",
       "frames"},
  };
  const char* ways[] = {"w:removeFromParent()", "scene:removeAllChildren()",
                        "w:removeAllChildren() w:removeFromParent()",
                        "if w.unregisterScriptTapHandler then w:unregisterScriptTapHandler() end "
                        "w:removeFromParent()"};
  for (const Caller& c : cases) {
    for (const char* way : ways) {
      SCOPED_TRACE(std::string(c.make) + "\n  trigger: " + c.trigger + "\n  way: " + way);
      luaRun(std::string("fired = 0 function destroy() fired = fired + 1 ") + way + " end");
      luaRun(c.make);
      frame();
      const std::string trigger = c.trigger;
      // Touches go to the first item, button, link or cell: near the top
      // left of the widget for most, its middle for the rest.
      const std::string at = run(
          "local s = w:getContentSize() local top = w:convertToWorldSpace(Point(4, s.height - 6)) "
          "local mid = w:convertToWorldSpace(Point(s.width / 2, s.height / 2)) "
          "return math.floor(top.x) .. ' ' .. math.floor(top.y) .. ' ' .. math.floor(mid.x) .. "
          "' ' .. math.floor(mid.y)");
      float tx = 0, ty = 0, mx = 0, my = 0;
      ASSERT_EQ(std::sscanf(at.c_str(), "%f %f %f %f", &tx, &ty, &mx, &my), 4) << at;
      if (trigger == "tap") {
        tap(tx, ty);
        if (run("return fired") == "0") tap(mx, my);
        frames(20, 25);  // a double-tap wait runs out
      } else if (trigger == "drag" || trigger == "long drag") {
        // From the middle leftwards and down; a long one from the right
        // across most of the widget.
        const float step = trigger == "drag" ? 10 : 30;
        const float x0 = trigger == "drag" ? mx : mx + step;
        touchBegin(x0, my);
        for (int i = 1; i <= 3; ++i) {
          frame();
          touchMove(x0 - step * static_cast<float>(i), my - static_cast<float>(i) * 4);
        }
        frame();
        touchEnd(x0 - step * 3, my - 12);
        frames(40, 25);
      } else if (trigger == "frames") {
        frames(20, 25);
      } else {
        luaRun(trigger);
        frame();
      }
      EXPECT_NE(run("return fired"), "0");
      luaRun("scene:removeAllChildren()");
      frame();
    }
  }
}

// A line render outlives the field it names: one a script made for a field
// it let go of, and one of a field's own that the script kept.
TEST_F(GuiHandlerRemovalTest, ALineRenderOutlivesTheFieldItNames) {
  luaRun(
      "r = QZCustomRichLineRender:create(QZCustomRichTextField:create()) r:retain() "
      "f = QZCustomRichTextField:create() f:richText('one') "
      "k = tolua.cast(f:getChildren():objectAtIndex(0), 'QZCustomRichLineRender') k:retain()");
  frames(2);  // both fields are gone
  EXPECT_EQ(run("local out = '' for _, x in ipairs({r, k}) do "
                "x:setLine(QZCustomRichLine:create()) x:invalidateLine() "
                "out = out .. tostring(x:getLine() ~= nil) .. ' ' end r:release() k:release() "
                "return out"),
            "true true ");
}

// A navigate bar's button a script kept outlives the bar, whether the bar
// still had it or had removed it: tapped or invoked afterwards, it no
// longer reaches the bar.
TEST_F(GuiHandlerRemovalTest, ANavigateBarsButtonOutlivesTheBar) {
  for (const char* before : {"", "bar:removeButton(0)"}) {
    SCOPED_TRACE(before);
    luaRun(std::string("bar = QZCustomNavigateBar:create(info()) bar:setContentSize(Size(60, 20)) "
                       "bar:addButton('a') scene:addChild(bar) btn = bar:getButton(0) "
                       "btn:retain() clicks = 0 "
                       "btn:registerScriptTapHandler(function() clicks = clicks + 1 end) ") +
           before);
    frame();
    luaRun("bar:removeFromParent()");
    frame();  // the bar is gone, and with it the row the button was in
    luaRun("scene:addChild(btn)");
    tapNode("btn");
    frame();
    EXPECT_EQ(run("btn:invokeTarget(btn) btn:removeFromParent() btn:release() return clicks"), "2");
  }
}

}  // namespace
