// Scripts that remove, free or take over what the game module's layers and
// panels are holding, from real Lua on the widget tests' fixture: a data
// event 22 handler closing the dialog it is told about or taking the whole
// stack down, a script-made layer freed by its own handler, clippers and
// image holders handed the node they hold already or one only its old
// parent held, and panels whose children a script removed behind their
// backs. Each case must end in the script's result, never in freed memory.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "qzgame/app/QZUIManager.h"
#include "tests/bindings/GameAppSupport.h"

namespace {

using guimoduletest::Case;

class GameAppRemovalTest : public guimoduletest::GameLayersTest {
 protected:
  // Runs each step as its own chunk with a frame between them (so that
  // what only the autorelease pool still held is gone), and returns the
  // last step's result.
  std::string steps(std::initializer_list<const char*> chunks) {
    std::string result;
    for (const char* chunk : chunks) {
      result = run(chunk);
      frame();
    }
    return result;
  }
};

// A handler of data event 22 that closes the dialog it is told about, by
// whichever way, is told once and the dialog leaves once.
TEST_F(GameAppRemovalTest, AHandlerClosingTheLeavingDialogIsToldOnce) {
  const char* closes[] = {"QZUIManager:removeModal(d)", "d:removeFromParent()",
                          "QZUIManager:getModalLayer():removeChild(d, true)",
                          "QZUIManager:getModalLayer():removeModal(d)"};
  for (const char* close : closes) {
    SCOPED_TRACE(close);
    const std::string code =
        std::string(
            "events = '' d = QZWidget:create() QZUIManager:showModal(d) "
            "function QZDataEventDispatcher_dispatchEvent(id, node) "
            "events = events .. id .. ',' ") +
        close +
        " end QZUIManager:removeModal(d) local m = QZUIManager:getModalLayer() "
        "return events .. ' ' .. tostring(d:getParent()) .. ' ' .. m:getChildrenCount() .. ' ' "
        ".. tostring(m:isVisible())";
    EXPECT_EQ(run(code), "22, nil 0 false");
    frame();
  }
  // A second dialog closed by the handler of the first is told of in turn.
  EXPECT_EQ(run("events = '' a, b = QZWidget:create(), QZWidget:create() "
                "QZUIManager:showModal(a) QZUIManager:showModal(b) "
                "function QZDataEventDispatcher_dispatchEvent(id, node) "
                "events = events .. id .. ',' QZUIManager:removeModal(a) "
                "QZUIManager:removeModal(b) end "
                "QZUIManager:removeModal(a) "
                "return events .. ' ' .. QZUIManager:getModalLayer():getChildrenCount()"),
            "22,22, 0");
}

// The layer whose removal calls the handler outlives the call, whoever
// held it: the stack's root emptied by the handler, a script-made layer
// the script let go of and its handler took down.
TEST_F(GameAppRemovalTest, ALayerFreedByItsOwnHandlerFinishesTheRemoval) {
  EXPECT_EQ(run("d = QZWidget:create() QZUIManager:showModal(d) "
                "function QZDataEventDispatcher_dispatchEvent() scene:removeAllChildren() end "
                "QZUIManager:removeModal(d) return tostring(d:getParent()) .. ' ' .. "
                "tostring(QZUIManager:getModalLayer())"),
            "nil nil");
  frame();
  EXPECT_EQ(QZUIManager::getModalLayer(), nullptr);
  QZUIManager::initialize(scene());
  EXPECT_EQ(steps({"l = QZCustomDynamicLayer:new() scene:addChild(l) w = QZWidget:create() "
                   "l:addChild(w) w:retain() l:delete()",
                   "function QZDataEventDispatcher_dispatchEvent() l:removeFromParent() end "
                   "l:removeChild(w, true) local r = tostring(w:getParent()) w:release() "
                   "return r"}),
            "nil");
  EXPECT_EQ(run("return tostring(pcall(l.getChildrenCount, l))"), "false");
  // The same for the popup and the top dialogs' layer.
  EXPECT_EQ(run("p = QZWidget:create() QZUIManager:showPopup(p) "
                "function QZDataEventDispatcher_dispatchEvent() scene:removeAllChildren() end "
                "QZUIManager:getPopupLayer():removeChild(p, true) "
                "return tostring(p:getParent()) .. ' ' .. "
                "tostring(QZUIManager:getPopupLayer())"),
            "nil nil");
}

// A clipper given the sprite it shows keeps it; given another, the new
// one survives the old one's going even when the old one held it.
TEST_F(GameAppRemovalTest, ClippersKeepTheSpriteTheyAreGiven) {
  for (const char* make : {"CircleClipper:create(20, 20, 10)", "SquareClipper:create(20, 10)"}) {
    SCOPED_TRACE(make);
    EXPECT_EQ(steps({(std::string("c = ") + make +
                      " scene:addChild(c) s = QZGraySprite:create(F'red') c:setSprite(s)")
                         .c_str(),
                     "c:setSprite(s) return tostring(s:getParent():getParent() == c)"}),
              "true");
    EXPECT_EQ(steps({"a, b = QZGraySprite:create(F'red'), QZGraySprite:create(F'red') "
                     "a:addChild(b) c:setSprite(a)",
                     "c:setSprite(b) return tostring(b:getParent():getParent() == c) .. ' ' .. "
                     "b:getParent():getChildrenCount()"}),
              "true 1");
    // The clipper or its sprite removed by the script behind its back.
    EXPECT_EQ(steps({"s = QZGraySprite:create(F'red') c:setSprite(s)", "s:removeFromParent()",
                     "c:setSprite(QZGraySprite:create(F'red')) c:setSprite(nil) return 'ok'"}),
              "ok");
    EXPECT_EQ(steps({"c:removeAllChildren()",
                     "c:setSprite(QZGraySprite:create(F'red')) c:setSprite(nil) return 'ok'"}),
              "ok");
    run("c:removeFromParent()");
    frame();
  }
}

// The image holder takes content from another holder without freeing it
// on the way, and a content the script removed is never used freed.
TEST_F(GameAppRemovalTest, AnImageHolderKeepsWhatItIsGiven) {
  EXPECT_EQ(steps({"i = QZImage:create() scene:addChild(i) h = Node:create() scene:addChild(h) "
                   "s = QZGraySprite:create(F'red') h:addChild(s)",
                   "i:setContent(s) return tostring(i:getContent() == s) .. ' ' .. "
                   "tostring(s:getParent() == i) .. ' ' .. h:getChildrenCount()"}),
            "true true 0");
  EXPECT_EQ(steps({"i:getContent():removeFromParent()",
                   "i:setColor(Color3B(1, 2, 3)) local c = i:getContent() i:setContent(nil) "
                   "return tostring(c ~= nil) .. ' ' .. tostring(i:getContent())"}),
            "true nil");
  EXPECT_EQ(steps({"i:setContent(QZGraySprite:create(F'red'))", "i:removeAllChildren()",
                   "i:setContent(i:getContent()) i:setContent(QZGraySprite:create(F'red')) "
                   "return i:getChildrenCount()"}),
            "1");
}

// Panels whose own children a script removed: the quest list, the model
// preview and the guide mask go on without them.
TEST_F(GameAppRemovalTest, PanelsOutliveTheirChildrenRemovedByScripts) {
  // The quest list emptied by its own tap handler, then tapped again.
  luaRun(
      "q = QZQuestScrollBox:create(60, 40, 10) q:setPosition(Point(10, 10)) scene:addChild(q) "
      "for i = 1, 3 do q:appendNode(Node:create()) end "
      "q:registerScriptTapHandler(function(row) tapped = (tapped or '') .. row .. ',' "
      "q:removeAllChildren() end)");
  frame();
  tap(20, 45);
  frames(3);
  tap(20, 35);
  frames(3);
  EXPECT_EQ(run("q:appendNode(Node:create()) q:deleteNodeAt(0) q:deleteAllNode() "
                "return tapped .. ' ' .. q:getNodeLength()"),
            "0,1, 0");
  EXPECT_EQ(
      steps({"p = QZInnerModelPreviewPanel:create() scene:addChild(p)", "p:removeAllChildren()",
             "p:setDate(1, 0, 1, 1) p:setColor(Color3B(1, 2, 3)) p:play() p:stop() "
             "p:setWingGray(true) p:clear() return p:getBody()"}),
      "-1");
  EXPECT_EQ(steps({"g = QZGuideClippingNode:create() scene:addChild(g)", "g:removeAllChildren()",
                   "g:setVisRect(Rect(1, 2, 3, 4)) return 'ok'"}),
            "ok");
  // A layer widget invoked by a script for another sender, whose handler
  // takes the layer away.
  EXPECT_EQ(
      steps({"w = QZLayer:create(Point(0, 0), Size(10, 10)) scene:addChild(w)",
             "w:registerScriptTapHandler(function(sender) w:removeFromParent() end) "
             "local n = Node:create() w:invokeTarget(n) return tostring(pcall(w.getTag, w))"}),
      "false");
  // A mask made with new and never initialised has nothing to cut.
  EXPECT_EQ(run("local g = QZGuideClippingNode:new() g:setVisRect(Rect(1, 2, 3, 4)) g:delete() "
                "return 'ok'"),
            "ok");
}

}  // namespace
