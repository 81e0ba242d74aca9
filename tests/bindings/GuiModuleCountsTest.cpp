// What the widget module's opening function registers, counted while it
// opens (the counted copy of the generated source, see CMakeLists.txt).
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "tests/bindings/LuaRun.h"
#include "tests/bindings/ModuleCounts.h"

// Opens the widget module once on the default engine's Lua state and compares what was recorded
// during the open with fixed totals and a fixed class order. The record is shared state reached
// through qztest::moduleCounts(): the test empties it, the opening function fills it, and the
// checks then read it. The engine has to be set on the script manager and its Lua state fetched
// before the open, and the engine is purged at the end, after the last check that runs Lua.
// Adding, dropping or moving a registration in the binding means changing the numbers or lists
// here as well.
int countedRegisterQZGUI_open(lua_State* L);

namespace {

TEST(GuiModuleCountsTest, RegistrationCountsAndOrderOfTheModule) {
  engine::LuaEngine* script = engine::LuaEngine::defaultEngine();
  engine::ScriptEngineManager::setScriptEngine(script);
  lua_State* L = script->getLuaStack()->getLuaState();
  // Assigns an empty record through the returned reference, so that counts left by an earlier open
  // in the same process can't mix with the totals below.
  qztest::moduleCounts() = qztest::ModuleCounts();
  // Called straight from C++ and not through lua_call; the 1 is a Lua C function's usual return,
  // the number of results it left on the stack.
  EXPECT_EQ(countedRegisterQZGUI_open(L), 1);
  const qztest::ModuleCounts& c = qztest::moduleCounts();
  // The same 59 as the length of the class list below, so a new class changes both.
  EXPECT_EQ(c.classes, 59);
  // These two are getUISecondNow and setUISecondNow, whose places are checked further down.
  EXPECT_EQ(c.freeFunctions, 2);
  EXPECT_EQ(c.constants, 46);
  EXPECT_EQ(c.classConstants, 6);
  EXPECT_EQ(c.variables, 7);
  EXPECT_EQ(c.functionEntries, 964);
  EXPECT_EQ(c.callEntries, 54);
  EXPECT_EQ(c.collectHooks, 54);  // none for the base text field and the tree types
  // Compared by position, so two classes that swap places fail the test even though the total of
  // 59 still holds.
  const std::vector<std::string> order = {"QZTimer",
                                          "QZTextFormat",
                                          "QZLabelPNG",
                                          "QZGraySprite",
                                          "QZ9SpriteInfo",
                                          "QZRichTag",
                                          "QZCustomRichLine",
                                          "QZHpMpBar",
                                          "QZTextFieldTTF",
                                          "QZTextField",
                                          "QZTouchNode",
                                          "QZWidget",
                                          "QZTreeNode",
                                          "QZTreeNodeDelegate",
                                          "QZTreeItemDelegate",
                                          "QZTreeItem",
                                          "QZTreeCtrl",
                                          "QZLabelBMFont",
                                          "QZLabel",
                                          "QZLabelSprites",
                                          "QZStatusSprite",
                                          "QZStatusScale9Sprite",
                                          "QZScale9Sprite",
                                          "QZProgressBar",
                                          "QZScale9Slider",
                                          "QZCustomProgressBar",
                                          "QZCustomPageControl",
                                          "QZCustomPage",
                                          "QZCustomNavigateBar",
                                          "QZPageNavigateBar",
                                          "QZGridCell",
                                          "QZStatusScaleSprite",
                                          "QZSpriteSlider",
                                          "QZScrollBox",
                                          "QZScrollPageBox",
                                          "QZRocker",
                                          "QZCustomTextElement",
                                          "QZCustomRichTextField",
                                          "QZCustomRichImageElement",
                                          "QZCustomLinkTextElement",
                                          "QZScrollRichTextField",
                                          "QZCustomRichLineRender",
                                          "QZLayer",
                                          "QZMapLayer",
                                          "QZBaseTextInput",
                                          "QZTextInput",
                                          "QZRichTextInput",
                                          "QZGridCtrl",
                                          "QZCustomCheckBox",
                                          "QZGroupCheckBox",
                                          "QZTextButton",
                                          "QZBaseSpriteButton",
                                          "QZSpriteButton",
                                          "QZScale9Button",
                                          "QZRichTextField",
                                          "QZBaseTextField",
                                          "QZTextFieldDelegate",
                                          "QZTextManager",
                                          "QZProgressTimerBar"};
  EXPECT_EQ(c.order, order);
  // the constants and clock functions come before the last class
  EXPECT_EQ(c.registrations.back(), "class QZProgressTimerBar");
  // A registration is recorded as its kind, a space and its name. The entry at size() - 2 stands
  // right before back(), so this line and the one above pin the tail: the last constant, then the
  // last class.
  EXPECT_EQ(c.registrations[c.registrations.size() - 2], "constant kQZTextAlignmentRight");
  // Gives the index of a recorded text. A text that was not recorded gives size() and no error,
  // which shows up below as a wrong distance from its neighbour.
  auto at = [&c](const char* what) {
    return std::find(c.registrations.begin(), c.registrations.end(), what) -
           c.registrations.begin();
  };
  // The + 1 and - 1 ask for direct neighbours: the getter comes right after TOUCH_CLICK_MAX_SPACE
  // and the setter right before enuProgressBarDisplay, so both functions sit among the constants.
  EXPECT_EQ(at("function getUISecondNow"), at("constant TOUCH_CLICK_MAX_SPACE") + 1);
  EXPECT_EQ(at("function setUISecondNow"), at("constant enuProgressBarDisplay") - 1);
  // A class is a table in Lua and a free function is a function; the two type names joined give
  // "tablefunction". This shows that the names really exist as globals, beyond having been
  // counted.
  EXPECT_EQ(qztest::runLua(L, "return type(QZProgressTimerBar) .. type(getUISecondNow)"),
            "tablefunction");
  // L belongs to this engine's stack, so no Lua call may follow the purge.
  engine::LuaEngine::purgeDefaultEngine();
}

}  // namespace
