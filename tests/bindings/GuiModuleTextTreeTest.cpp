// The widget module's text, rich-text, tree and navigation classes from
// real Lua: a rich text whose link handler gets the URL, a tree whose
// message handler takes over a toggle and a text input typed into through
// the IME dispatcher, all touched through the dispatcher; then the binding
// rules of these classes.
#include <gtest/gtest.h>

#include "platform/engine/IMEDelegate.h"
#include "platform/engine/IMEDispatcher.h"
#include "tests/bindings/GuiModuleSupport.h"

using guimoduletest::Case;

namespace {

// Taps rich text and a tree, types into a text input through the shared IME dispatcher, and then
// checks the binding rules of these classes in a table of Lua cases. The Lua handlers append to
// global strings, so both the order and the number of their calls are compared. An input has to be
// tapped before text is sent, since the dispatcher delivers to the delegate attached to it. That
// attachment lives in a shared object outside the scene, so TearDown undoes it before the fixture
// takes the scene down.
class GuiModuleTextTreeTest : public guimoduletest::GuiModuleTest {
 protected:
  // Detaches first and tears down second: in the other order the shared dispatcher could keep a
  // pointer to an input that is already gone. Null is the usual case for tests that use no input.
  void TearDown() override {
    engine::IMEDelegate* attached =
        engine::IMEDispatcher::sharedDispatcher()->getAttachedDelegate();
    if (attached != nullptr) attached->detachWithIME();
    GuiModuleTest::TearDown();
  }
};

// For a link the handler's sender is not the field but a String holding the URL; the script casts
// it to that type to call getCString.
TEST_F(GuiModuleTextTreeTest, ARichTextsLinkHandlerGetsTheURL) {
  // the field fills the scene; its first line starts at the top-left
  luaRun(R"(
    field = QZCustomRichTextField:create()
    field:setContentSize(Size(128, 96))
    field:registerScriptTapHandler(function(sender)
      urls = (urls or "") .. tolua.cast(sender, "String"):getCString() .. ";"
    end)
    field:richText("<a href='quest://7'>go</a> and more")
    scene:addChild(field)
  )");
  EXPECT_EQ(run("return field:getLineCount()"), "1");
  // The field is 96 high, so y = 88 is 8 units below its top, in the first line, and x = 4 is at
  // the start of the link text.
  tap(4, 88);
  EXPECT_EQ(luaString("urls"), "quest://7;");
  tap(60, 40);  // no link there
  EXPECT_EQ(luaString("urls"), "quest://7;");
}

// A log entry is the item's id, a colon and the kind of touch. The handler's answer decides what
// follows: with 1 the script has dealt with the touch and the tree does nothing, with 0 the tree
// carries on by itself.
TEST_F(GuiModuleTextTreeTest, ATreesMessageHandlerTakesOverAToggle) {
  // rows hang from the top: row k centred at y = 88 - 16 k
  luaRun(R"(
    tree = QZTreeCtrl:create(Size(128, 96))
    parent = tree:insertItem("p", "Arial", 16, F"red", F"green", 0)
    child = tree:insertItem("c", "Arial", 16, parent)
    log, answer = "", 1
    tree:registerScriptMessageCallFunc(function(id, kind)
      log = log .. id .. ":" .. kind .. ";"
      return answer
    end)
    scene:addChild(tree)
  )");
  // The child is counted although its parent is still closed.
  EXPECT_EQ(run("return tree:getCount() .. ' ' .. tostring(tree:getItemHasChildren(parent))"),
            "2 true");
  tap(4, 88);  // the arrow strip: taken over, nothing opens
  EXPECT_EQ(luaString("log"), "0:1;");
  luaRun("answer = 0");
  // The handler is called first again, so the log grows by the same entry; the difference is that
  // the tree now opens the row.
  tap(4, 88);  // now the tree toggles it open itself
  EXPECT_EQ(luaString("log"), "0:1;0:1;");
  // y = 72 is row 1, 88 - 16, which holds the child because the parent has just been opened. Kind
  // 4 is kQZTouchTreeItemTouchLabel.
  tap(60, 72);  // the child's label, shown now: selected
  EXPECT_EQ(run("return tostring(tree:getItemSelectStatus(child))"), "true");
  EXPECT_EQ(luaString("log"), "0:1;0:1;1:4;");
  luaRun("tree:unregisterScriptMessageCallFunc()");
  // The same tap as before, but without a handler the log must stay as it was.
  tap(4, 88);
  EXPECT_EQ(luaString("log"), "0:1;0:1;1:4;");
}

TEST_F(GuiModuleTextTreeTest, ATextInputTypedIntoThroughTheIMEDispatcher) {
  luaRun(R"(
    input = QZTextInput:create("name", QZTextFormat:create("Arial", 10, 0x00FF00, 0, 0, 0))
    input:setContentSize(Size(40, 20))
    input:setPosition(Point(10, 10))
    input:setMaxLength(5)
    scene:addChild(input)
  )");
  // The tap attaches the input to the dispatcher; without it the inserted text would not reach
  // this input.
  tap(20, 20);
  engine::IMEDispatcher* ime = engine::IMEDispatcher::sharedDispatcher();
  // 11 is the length of the text. The maximum length of 5 cuts it to "hello" and does not refuse
  // the whole insertion.
  ime->dispatchInsertText("hello world", 11);
  EXPECT_EQ(run("return input:getString()"), "hello");
  ime->dispatchDeleteBackward();
  EXPECT_EQ(run("return input:getString()"), "hell");
  // Detaching reports success and leaves the typed text in place.
  EXPECT_EQ(run("return tostring(input:detachWithIME()) .. input:getString()"), "truehell");
  luaRun("input:setIsPasswordType(true) input:setString('ab')");
  // In password mode getString still returns the real text, not the characters shown in its place.
  EXPECT_EQ(run("return tostring(input:getIsPasswordType()) .. input:getString()"), "trueab");
}

// A tree made with new has no root to insert under, so insertItem returns -4, the value of
// QZTVI_NONE, the count is 0 and deleteAllItems is false: together "-40false". calcCharCount
// starts at the given index, so 'abcdef' from 2 leaves 4 characters, and a start of 99 past the
// end gives 0. A line limit of 0 means no limit: eight lines stay eight until the limit of 5 cuts
// them.
TEST_F(GuiModuleTextTreeTest, BindingRulesOfTextRichTextTreeAndNavigation) {
  // Removing a button by index shifts the rest: after a goes, index 1 is c, and removing c by its
  // object leaves b alone, so getButton(1) is nil. removePage returns the page it took out, or nil
  // for an index that is not there. The last row reads -1, -2, -3 and -4 for the item positions,
  // 1, 2 and 3 for the expand codes, then 4, 1 and 0.
  const Case cases[] = {
      // tree defaults: the root's last child, expanding
      {"local t = QZTreeCtrl:create(Size(40, 40)) local a = t:insertItem('a', 'Arial', 12) "
       "local b = t:insertItem('b', 'Arial', 12, a) t:setItemExpandStatus(a, QZTVE_COLLAPSE) "
       "return a .. b .. tostring(t:setItemExpandStatus(a)) .. t:getItemText(b)",
       "01trueb"},
      {"local t = QZTreeCtrl:create(Size(40, 40)) local a = t:insertItem('a', 'Arial', 12) "
       "t:setItemTextColor(a, Color3B(1, 2, 3)) local c = t:getItemTextColor(a) "
       "return c.r .. c.g .. c.b .. tostring(t:getItemTextColor(99))",
       "123nil"},
      {"return tostring(QZTreeCtrl:create():setIndent(4))", "true"},
      // made with new, without the scroll box and root: neutral answers
      {"local t = QZTreeCtrl:new() local r = t:insertItem('a', 'Arial', 12) .. t:getCount() .. "
       "tostring(t:deleteAllItems()) t:delete() return r",
       "-40false"},
      // rich text
      {"return QZCustomRichTextField:calcCharCount('abcdef', 2, 0, 10) .. ' ' .. "
       "QZCustomRichTextField:calcCharCount('abc', 99, 0, 10) .. ' ' .. "
       "QZCustomRichTextField:calcCharCount('abc', -5, 100, 10)",
       "4 0 0"},
      {"return QZCustomRichTextField.calcCharCount('abc', 0, 0, 10)",
       "error: error in function 'calcCharCount'.\n     argument #1 is 'string'; "
       "'QZCustomRichTextField' expected.\n"},
      {"local f = QZCustomRichTextField:create() f:setContentSize(Size(100, 200)) "
       "for i = 1, 8 do f:appendRichText('line') end local n = f:getLineCount() "
       "f:setLineCountLimit(0) local m = f:getLineCount() f:setLineCountLimit(5) "
       "return n .. ' ' .. m .. ' ' .. f:getLineCount() .. ' ' .. f:getLineCountLimit()",
       "8 8 5 5"},
      {"local l = QZCustomRichLine:create() l:addElement(QZWidget:create(Point(0, 0), "
       "Size(100, 10))) return l:getWidth() .. ' ' .. l:getAlignWidth(300) .. ' ' .. "
       "l:getCount()",
       "100 100 1"},
      {"local tag = QZRichTag:create('a') tag:setHref('u') return tag:getTagName():getCString() .. "
       "tag:getHref():getCString()",
       "au"},
      {"local s = QZScrollRichTextField:create(Size(40, 40)) s:appendRichText('x<br>y') "
       "return s:getLineCount() .. tostring(s:getTextField() ~= nil) .. "
       "tostring(s:getScrollBox() ~= nil)",
       "2truetrue"},
      // counts from scripts read inside the string
      {"local f = QZRichTextField:create() f:setContentSize(Size(60, 40)) f:appendString('ab', "
       "1000000) f:appendString('cd', -3) f:appendString('ef', 1) return 'ok'",
       "ok"},
      {"local i = QZRichTextInput:create() i:appendString('xyz', 1e9) return 'ok'", "ok"},
      {"local t = QZTextFieldTTF:textFieldWithPlaceHolder('p', 'Arial', 12) "
       "t:setIsPasswordType(true) t:setString('abc', 1e9) return t:getString()",
       "abc"},
      {"local t = QZTextFieldTTF:textFieldWithPlaceHolder('p', Size(40, 20), 1, 'Arial', 12) "
       "return t:getPlaceHolder()",
       "p"},
      // navigation: by index and by button
      {"local b = QZCustomNavigateBar:create() b:addButton('a') b:addButton('b') b:addButton('c') "
       "b:removeButton(0) local second = b:getButton(1) b:removeButton(second) "
       "return b:getButtonCount() .. tostring(b:getButton(1))",
       "1nil"},
      {"local c = QZCustomPageControl:create() local p = c:addPage(QZCustomPage:create()) "
       "c:addPage(QZCustomPage:create(), 1) local removed = c:removePage(0) "
       "return c:getPageCount() .. tostring(removed == p) .. tostring(c:removePage(7))",
       "1truenil"},
      {"local n = QZPageNavigateBar:create() n:setScrollPageBox(QZScrollPageBox:create(Size(9, 9)))"
       " n:addButton('x') n:setSelectedIndex(0) return n:getSelectedIndex()",
       "0"},
      {"return QZTVI_ROOT .. QZTVI_LAST .. QZTVI_FIRST .. QZTVI_NONE .. QZTVE_COLLAPSE .. "
       "QZTVE_EXPAND .. QZTVE_TOGGLE .. kQZTouchTreeItemTouchLabel .. NBD_VERTICAL .. "
       "ELEMENT_WIDTH_ADJUSTMENT",
       "-1-2-3-4123410"},
  };
  expectCases("", cases);
}

}  // namespace
