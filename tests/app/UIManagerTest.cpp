// The user-interface layer stack on the running scene of the widget
// fixture: z and tag rules, popups and dialogs through real touches, the
// data event 22 reaching a real Lua handler, and the per-frame re-sort of
// the touch handlers.
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "qzgame/app/QZCustomDynamicLayer.h"
#include "qzgame/app/QZModalLayer.h"
#include "qzgame/app/QZPopupLayer.h"
#include "qzgame/app/QZUIManager.h"
#include "qzgui/panel/QZLayer.h"
#include "tests/gui/support/QZGuiTest.h"
#include "tests/support/LogCapture.h"

using engine::Node;
using engine::Point;
using engine::Size;

namespace {

// Every test runs against a layer stack built by QZUIManager on the fixture's scene, or on a root
// of its own. Nodes go in through the show calls, touches are sent at screen points, and two Lua
// globals, `taps` and `events`, collect which panel answered and what the scripts were told.
// Showing a node may leave a re-sort pending; doHandle() carries it out, and the tests let a
// frame() pass before they rely on the new touch order.
class UIManagerTest : public guitest::QZGuiTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the scene and the Lua state used below belong to it.
    guitest::QZGuiTest::SetUp();
    QZUIManager::initialize(scene());
    frame();
    luaRun("taps = '' events = ''");
  }

  // A tappable panel over (x, y, w, h) that appends its name to `taps`.
  QZGUI::QZLayer* button(const char* name, float x, float y, float w = 20, float h = 20) {
    QZGUI::QZLayer* b = QZGUI::QZLayer::create(Point(x, y), Size(w, h));
    // Swallowing keeps a touch from reaching panels asked later, so where two buttons overlap
    // `taps` names just the one asked first.
    b->setSwallowTouch(true);
    b->setTouchEnabled(true);
    b->registerScriptTapHandler(
        luaHandler(std::string("function() taps = taps .. '") + name + ",' end"));
    return b;
  }
  std::string taps() { return luaString("taps"); }
  // Data events 22 appended to `events` as "22"; other ids as themselves.
  void recordEvents() {
    luaRun("function QZDataEventDispatcher_dispatchEvent(id, p) events = events .. id .. ',' end");
  }
  static Node* childAt(Node* parent, unsigned i) {
    return static_cast<Node*>(parent->getChildren()->objectAtIndex(i));
  }
  // A dynamic layer is visible and takes touches exactly while it has children. An empty layer
  // left enabled would go on swallowing touches meant for the layers under it.
  static void expectOccupied(QZCustomDynamicLayer* layer) {
    const bool occupied = layer->getChildrenCount() > 0;
    EXPECT_EQ(layer->isVisible(), occupied);
    EXPECT_EQ(layer->isTouchEnabled(), occupied);
  }
};

// The z values leave gaps at 2 and 6, and the tags do not follow them: the guide layer has z 7 but
// tag 112. Code that looks a layer up by tag must not derive one from the other.
TEST_F(UIManagerTest, LayersUnderTheRoot) {
  struct Row {
    Node* layer;
    int z, tag;
  } rows[] = {{QZUIManager::getGameLayer(), 0, 11},   {QZUIManager::getNormalLayer(), 1, 111},
              {QZUIManager::getModalLayer(), 3, 113}, {QZUIManager::getModalTopLayer(), 4, 114},
              {QZUIManager::getPopupLayer(), 5, 115}, {QZUIManager::getGuideLayer(), 7, 112},
              {QZUIManager::getDragLayer(), 8, 116}};
  // Asserted rather than expected, because the loop below indexes seven children.
  ASSERT_EQ(scene()->getChildrenCount(), 7u);
  for (unsigned i = 0; i < 7; ++i) {
    EXPECT_EQ(childAt(scene(), i), rows[i].layer) << i;
    EXPECT_EQ(rows[i].layer->getZOrder(), rows[i].z) << i;
    EXPECT_EQ(rows[i].layer->getTag(), rows[i].tag) << i;
  }
  // The dynamic layers start empty and without touch.
  EXPECT_FALSE(QZUIManager::getModalLayer()->isTouchEnabled());
  EXPECT_FALSE(QZUIManager::getPopupLayer()->isTouchEnabled());
}

// The new z is the number of children, unless the top child's z is greater than that number; then
// it is one above the top child. {0,1,2} gives 3 by count, {0,1,7} gives 7 + 1 = 8. With {1} the
// count 1 is not exceeded, so the node gets 1 as well and lies above its equal because it arrived
// later.
TEST_F(UIManagerTest, ShowPutsTheNodeAboveTheLayersChildren) {
  struct Case {
    std::vector<int> zs;  // children already there
    int expected;
  } cases[] = {{{}, 0}, {{0, 1, 7}, 8}, {{0, 1, 2}, 3}, {{5}, 6}, {{1}, 1}};
  for (const Case& c : cases) {
    engine::Layer* game = QZUIManager::getGameLayer();
    // Children left from the previous case would change both the count and the top z.
    game->removeAllChildren();
    for (int z : c.zs) game->addChild(Node::create(), z);
    Node* n = Node::create();
    // The flag sets the node's visibility; a hidden node still gets its place and z.
    EXPECT_EQ(QZUIManager::showGame(n, false), n);
    EXPECT_EQ(n->getZOrder(), c.expected) << c.zs.size();
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(game->getChildren()->lastObject(), n);
  }
  EXPECT_TRUE(QZUIManager::isSortNeeded());
}

TEST_F(UIManagerTest, ShownAgainIsReorderedNotAddedTwice) {
  Node* a = QZUIManager::show(Node::create(), true);
  Node* b = QZUIManager::show(Node::create(), true);
  EXPECT_EQ(b->getZOrder(), 1);
  // Two children are present and the top z is 1, so the count decides and `a` moves from 0 to 2,
  // above `b`.
  EXPECT_EQ(QZUIManager::show(a, true), a);
  engine::Layer* normal = QZUIManager::getNormalLayer();
  ASSERT_EQ(normal->getChildrenCount(), 2u);
  EXPECT_EQ(childAt(normal, 1), a);
  EXPECT_EQ(a->getZOrder(), 2);

  // Null nodes and nodes of another parent are refused with a log line.
  QZLogCapture log;
  EXPECT_EQ(QZUIManager::show(nullptr, true), nullptr);
  EXPECT_TRUE(log.contains("", " ... QZUIManager::show(pNode, bVisible = 1) display node is null"));
  Node* other = Node::create();
  scene()->addChild(other, 20);
  // The node keeps its place under the scene; a caller has to detach it before showing it
  // elsewhere.
  EXPECT_EQ(QZUIManager::showGame(other, true), nullptr);
  EXPECT_EQ(other->getParent(), scene());
  QZUIManager::showModal(nullptr, true, false);
  QZUIManager::showGuide(nullptr);
  QZUIManager::showPopup(nullptr);
  EXPECT_TRUE(log.contains("", " ... QZUIManager::showModal"));
  EXPECT_TRUE(log.contains("", " ... QZUIManager::showGuide(pNode) display node is null"));
  EXPECT_TRUE(log.contains("", " ... QZUIManager::showPopup(pNode) display node is null"));
}

// The incoming tag is read as the z and then overwritten with the number of dialogs already there.
// The first dialog turns tag 5 into z 5 and tag 0, the second turns tag 2 into z 2 and tag 1. A
// tag set before showing therefore cannot be used to find the dialog afterwards.
TEST_F(UIManagerTest, ADialogsTagChoosesItsZAndBecomesItsArrival) {
  QZModalLayer* modal = QZUIManager::getModalLayer();
  Node* first = Node::create();
  first->setTag(5);
  QZUIManager::showModal(first, false, false);
  EXPECT_EQ(first->getZOrder(), 5);
  EXPECT_EQ(first->getTag(), 0);
  Node* second = Node::create();
  second->setTag(2);
  QZUIManager::showModal(second, false, false);
  EXPECT_EQ(second->getZOrder(), 2);
  EXPECT_EQ(second->getTag(), 1);
  EXPECT_EQ(childAt(modal, 0), second);  // drawn below the first
  expectOccupied(modal);

  // The top flag chooses the modal-top layer; centred on the visible size.
  Node* top = Node::create();
  top->setContentSize(Size(28, 16));
  QZUIManager::showModal(top, true, true);
  EXPECT_EQ(top->getParent(), QZUIManager::getModalTopLayer());
  // The position is the lower left corner, so half of the space left over goes on each side: on a
  // width of 128 a node 28 wide would stand at 50.
  EXPECT_FLOAT_EQ(top->getPosition().x, (kWidth - 28) * 0.5f);
  EXPECT_FLOAT_EQ(top->getPosition().y, (kHeight - 16) * 0.5f);
}

TEST_F(UIManagerTest, ADialogAlreadyShownStaysButThePopupCloses) {
  Node* dialog = Node::create();
  dialog->setContentSize(Size(10, 10));
  QZUIManager::showModal(dialog, true, false);
  // Moved away from the centre, so that a second centring would show up in the position.
  dialog->setPosition(3, 4);
  // Neither the 9 nor the true has any effect on a dialog that is already there. Its tag now holds
  // the arrival number 0, so reading the tag as a z once more would lift it from -1 to 0.
  QZUIManager::getModalLayer()->showModal(dialog, 9, true);
  EXPECT_EQ(dialog->getPosition(), Point(3, 4));
  EXPECT_EQ(dialog->getZOrder(), -1);  // the tag it came with (none)
  EXPECT_EQ(dialog->getTag(), 0);

  QZUIManager::showPopup(Node::create());
  // Clears the pending re-sort, so the flag checked at the end comes from the second showModal.
  QZUIManager::doHandle();
  recordEvents();
  QZUIManager::showModal(dialog, true, false);
  EXPECT_EQ(QZUIManager::getPopupLayer()->getChildrenCount(), 0u);
  expectOccupied(QZUIManager::getPopupLayer());
  EXPECT_EQ(dialog->getPosition(), Point(3, 4));
  EXPECT_TRUE(QZUIManager::isSortNeeded());
  EXPECT_EQ(luaString("events"), "");  // closing a popup tells the scripts nothing
}

TEST_F(UIManagerTest, APopupSwallowsATouchAndClosesWhenItEnds) {
  QZUIManager::show(button("normal", 0, 0, 60, 60), true);
  // Done before the popup appears, so the check below proves that showPopup itself asks for no
  // re-sort.
  QZUIManager::doHandle();
  QZGUI::QZLayer* item = button("item", 40, 40);
  QZUIManager::showPopup(item);
  EXPECT_FALSE(QZUIManager::isSortNeeded());
  expectOccupied(QZUIManager::getPopupLayer());
  recordEvents();

  // Outside the popup's item but over the normal layer's button.
  touchBegin(10, 10);
  EXPECT_EQ(QZUIManager::getPopupLayer()->getChildrenCount(), 1u);
  touchEnd(10, 10);
  EXPECT_EQ(taps(), "");
  EXPECT_EQ(QZUIManager::getPopupLayer()->getChildrenCount(), 0u);
  expectOccupied(QZUIManager::getPopupLayer());
  EXPECT_EQ(luaString("events"), "");
  frame();
  tap(10, 10);
  EXPECT_EQ(taps(), "normal,");

  // The popup's own item is asked before the popup layer.
  QZUIManager::showPopup(button("item", 40, 40));
  // This point lies on both the item and the normal button. The item swallows the touch, so the
  // popup layer does not see it end and stays open.
  tap(45, 45);
  EXPECT_EQ(taps(), "normal,item,");
  frame();
  EXPECT_EQ(QZUIManager::getPopupLayer()->getChildrenCount(), 1u);
}

TEST_F(UIManagerTest, RemoveModalTellsTheScriptsBeforeTheNodeLeaves) {
  QZUIManager::show(button("normal", 0, 0, 60, 60), true);
  Node* dialog = Node::create();
  QZUIManager::showModal(dialog, false, false);
  QZUIManager::doHandle();
  // A Lua C function is a plain function pointer and its lambda can capture nothing, so the layer
  // is reached through a static.
  static QZModalLayer* s_modal = nullptr;
  s_modal = QZUIManager::getModalLayer();
  lua_register(L(), "modalChildren", [](lua_State* L) -> int {
    lua_pushnumber(L, s_modal->getChildrenCount());
    return 1;
  });
  // Light userdata compare by address, so `p == dialog` holds in the handler just when the event
  // carries this same node pointer.
  lua_pushlightuserdata(L(), dialog);
  lua_setglobal(L(), "dialog");
  luaRun(
      "function QZDataEventDispatcher_dispatchEvent(id, p)"
      "  events = events .. id .. ':' .. tostring(p == dialog) .. ':' .. modalChildren() .. ','"
      "end");

  // The dialog has no size and no touch handling, so it is the occupied modal layer that stops the
  // tap.
  tap(10, 10);
  EXPECT_EQ(taps(), "");  // the dialog's layer swallows it
  QZUIManager::removeModal(dialog);
  // Event 22 arrives with the dialog as its argument while the layer still counts one child, so a
  // handler can still use the node in its place.
  EXPECT_EQ(luaString("events"), "22:true:1,");
  expectOccupied(s_modal);
  tap(10, 10);
  EXPECT_EQ(taps(), "normal,");

  // A failing handler is logged and the node leaves all the same.
  luaRun("function QZDataEventDispatcher_dispatchEvent() error('broken') end");
  Node* second = Node::create();
  QZUIManager::showModal(second, false, true);
  QZLogCapture log;
  QZUIManager::removeModal(second);
  EXPECT_TRUE(log.contains("", " ... QZCustomDynamicLayer::removeChild error in callLuaFunction:"));
  EXPECT_TRUE(log.contains("", "broken"));
  EXPECT_EQ(second->getParent(), nullptr);
  QZUIManager::removeModal(Node::create());  // elsewhere: left alone
}

// In spite of the plural sense of the calls, the normal layer stays visible and the guide layer is
// the one switched.
TEST_F(UIManagerTest, GuideLayerIsHiddenAndShownByTheLowerLayerCalls) {
  QZUIManager::hideLowerLayer();
  EXPECT_FALSE(QZUIManager::getGuideLayer()->isVisible());
  EXPECT_TRUE(QZUIManager::getNormalLayer()->isVisible());
  QZUIManager::showLowerLayer();
  EXPECT_TRUE(QZUIManager::getGuideLayer()->isVisible());
  Node* drag = Node::create();
  QZUIManager::addDragLayer(drag);
  // Adding the same node again or passing null changes nothing, so one child remains.
  QZUIManager::addDragLayer(drag);
  QZUIManager::addDragLayer(nullptr);
  EXPECT_EQ(QZUIManager::getDragLayer()->getChildrenCount(), 1u);
}

// Both buttons cover the point (15,15). At first the handler registered last is asked first, which
// lets the normal button win although the guide layer is drawn above it. The re-sort brings the
// touch order into line with the drawing order.
TEST_F(UIManagerTest, TheNextFrameLetsTheGuideBeAskedFirst) {
  QZUIManager::showGuide(button("guide", 10, 10));
  QZUIManager::show(button("normal", 0, 0, 40, 40), true);  // registered later
  tap(15, 15);
  EXPECT_EQ(taps(), "normal,");
  EXPECT_TRUE(QZUIManager::isSortNeeded());
  QZUIManager::doHandle();
  EXPECT_FALSE(QZUIManager::isSortNeeded());
  frame();
  tap(15, 15);
  EXPECT_EQ(taps(), "normal,guide,");
}

TEST_F(UIManagerTest, TheWalkAsksChildrenBeforeParentsAndLaterBeforeEarlier) {
  QZGUI::QZLayer* parent = button("parent", 0, 0, 60, 60);
  parent->addChild(button("child", 0, 0));
  QZGUI::QZLayer* a = button("a", 70, 0);
  QZGUI::QZLayer* b = button("b", 70, 0);
  QZUIManager::show(parent, true);
  QZUIManager::show(a, true);
  QZUIManager::show(b, true);
  // Registered again out of order: the parent and the earlier sibling last.
  parent->setTouchEnabled(false);
  parent->setTouchEnabled(true);
  a->setTouchEnabled(false);
  a->setTouchEnabled(true);
  tap(5, 5);
  tap(75, 5);
  EXPECT_EQ(taps(), "parent,a,");
  // Requests a walk explicitly; doHandle() performs it, and the frame lets the new order take
  // effect before the next taps.
  QZUIManager::doNeedSort();
  QZUIManager::doHandle();
  frame();
  tap(5, 5);
  tap(75, 5);
  EXPECT_EQ(taps(), "parent,a,child,b,");
}

// The stack's pointers to its root and layers must turn null when the root is destroyed from
// outside. A re-sort is still pending at that moment, so stale pointers would be walked by the
// next doHandle().
TEST_F(UIManagerTest, ARootDestroyedWithAReSortPendingLeavesNothingDangling) {
  engine::Node* root = Node::create();
  // The test's own reference keeps the root alive until the release() below.
  root->retain();
  QZUIManager::initialize(root);
  QZUIManager::show(button("normal", 0, 0), true);
  QZUIManager::showModal(Node::create(), false, false);
  EXPECT_TRUE(QZUIManager::isSortNeeded());
  root->release();  // the layers go with it
  frame();
  EXPECT_EQ(QZUIManager::getNormalLayer(), nullptr);
  EXPECT_EQ(QZUIManager::getModalLayer(), nullptr);
  EXPECT_EQ(QZUIManager::getRoot(), nullptr);
  QZUIManager::doHandle();  // nothing left to walk
  QZLogCapture log;
  EXPECT_EQ(QZUIManager::show(Node::create(), true), nullptr);
  // Without a stack these calls do nothing, and the test passes as long as they return.
  QZUIManager::showModal(Node::create(), true, true);
  QZUIManager::showGuide(Node::create());
  QZUIManager::hideLowerLayer();
  EXPECT_TRUE(log.contains("", "QZUIManager::show: the stack is not initialised"));
  // A new root gives a new stack.
  QZUIManager::initialize(scene());
  EXPECT_NE(QZUIManager::getNormalLayer(), nullptr);
}

// Handlers of data event 22 that change the layer calling them.
class ChangingHandlers : public UIManagerTest {
 protected:
  // Static because the registered callbacks cannot capture. They read these pointers when they
  // run, so replacing the nodes between cases needs no new registration.
  static QZModalLayer* s_layer;
  static Node* s_other;
  static Node* s_self;
  void SetUp() override {
    UIManagerTest::SetUp();
    s_layer = QZUIManager::getModalLayer();
    s_self = Node::create();
    s_other = Node::create();
    QZUIManager::showModal(s_other, false, false);
    QZUIManager::showModal(s_self, false, false);
    // The callbacks act on the layer directly, which re-enters it while its own removeModal is
    // still telling the scripts.
    lua_register(L(), "removeOther", [](lua_State*) -> int {
      s_layer->removeModal(s_other);
      return 0;
    });
    lua_register(L(), "removeSelf", [](lua_State*) -> int {
      s_layer->removeModal(s_self);
      return 0;
    });
    lua_register(L(), "addOne", [](lua_State*) -> int {
      s_layer->showModal(Node::create(), false);
      return 0;
    });
    lua_register(L(), "clearAll", [](lua_State*) -> int {
      s_layer->removeAllChildren();
      return 0;
    });
  }
};
QZModalLayer* ChangingHandlers::s_layer = nullptr;
Node* ChangingHandlers::s_other = nullptr;
Node* ChangingHandlers::s_self = nullptr;

// Each case starts with two dialogs and removes s_self, whose event runs the action. removeOther
// leaves 2 - 1 - 1 = 0, addOne leaves 2 + 1 - 1 = 2, and clearAll leaves 0. With removeSelf the
// outer call finds its node already gone and must not take the other one, so 1 stays.
TEST_F(ChangingHandlers, KeepTheLayerInStepWithItsChildren) {
  struct Case {
    const char* action;
    unsigned left;
  } cases[] = {{"removeOther()", 0}, {"removeSelf()", 1}, {"addOne()", 2}, {"clearAll()", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    s_layer->removeAllChildren();
    s_self = Node::create();
    s_other = Node::create();
    s_layer->showModal(s_other, false);
    s_layer->showModal(s_self, false);
    // An action may remove a dialog and so raise the event again. The `busy` flag lets the action
    // run once per case; without it removeSelf would keep calling itself.
    luaRun(std::string("busy = false function QZDataEventDispatcher_dispatchEvent()"
                       " if not busy then busy = true ") +
           c.action + " end end");
    s_layer->removeModal(s_self);
    EXPECT_EQ(s_self->getParent(), nullptr);
    EXPECT_EQ(s_layer->getChildrenCount(), c.left);
    expectOccupied(s_layer);
    frame();
  }
  // Emptied by its handler, the layer lets touches through again.
  QZUIManager::show(button("normal", 0, 0, 60, 60), true);
  QZUIManager::doHandle();
  tap(10, 10);
  EXPECT_EQ(taps(), "normal,");
}

}  // namespace
