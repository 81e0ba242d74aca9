// Touch nodes through the real dispatcher (who claims a touch, in which
// order, registered when) and the click callback with real Lua handlers.
extern "C" {
#include <lua.h>
}

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/engine/ScriptTypes.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZTouchNode.h"
#include "qzgui/base/QZWidget.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using QZGUI::QZTouchNode;

namespace {

// A touch node that writes down which touches began on it, in serving order.
class Probe : public QZTouchNode {
 public:
  static Probe* make(const char* name, std::vector<std::string>* served, const Rect& box) {
    Probe* p = new Probe();
    p->m_sName = name;
    p->m_pServed = served;
    p->setPosition(box.origin);
    p->setContentSize(box.size);
    p->setTouchEnabled(true);
    p->autorelease();
    return p;
  }
  bool touchBegan(Touch* touch, Event* event) override {
    bool claimed = QZTouchNode::touchBegan(touch, event);
    m_pServed->push_back(m_sName + (claimed ? "+" : "-"));
    return claimed;
  }
  void touchEnded(Touch*, Event*) override { m_pServed->push_back(m_sName + " ended"); }

 private:
  std::string m_sName;
  std::vector<std::string>* m_pServed = nullptr;
};

class TouchNodeTest : public guitest::QZGuiTest {
 protected:
  std::vector<std::string> served;
};

}  // namespace

TEST_F(TouchNodeTest, DefaultsLeaveTheNodeUnregistered) {
  QZTouchNode* node = new QZTouchNode();
  EXPECT_EQ(node->getTouchPriority(), -128);
  EXPECT_FALSE(node->isTouchEnabled());
  EXPECT_EQ(node->getTouchMaxDurTime(), 500u);
  EXPECT_FLOAT_EQ(node->getTouchMaxSQUSpace(), 100.0f);
  scene()->addChild(node);
  EXPECT_EQ(registeredDelegates(), 0u);
  node->release();
}

TEST_F(TouchNodeTest, ClaimsByVisibilityAndBounds) {
  struct Case {
    const char* name;
    float x, y;  // the touch, scene points
    bool hideSelf, hideAncestor;
    float scale;
    bool claimed;
  } cases[] = {
      {"inside", 15, 15, false, false, 1, true},
      {"lower-left edge", 10, 10, false, false, 1, true},
      {"upper-right edge", 30, 30, false, false, 1, true},
      {"just outside", 30.5f, 15, false, false, 1, false},
      {"hidden itself", 15, 15, true, false, 1, false},
      {"hidden grandparent", 15, 15, false, true, 1, false},
      {"scaled box, parent space", 45, 45, false, false, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    served.clear();
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    grandparent->addChild(parent);
    Probe* p = Probe::make("p", &served, Rect(10, 10, 20, 20));
    p->setScale(c.scale);
    p->setVisible(!c.hideSelf);
    grandparent->setVisible(!c.hideAncestor);
    parent->addChild(p);
    scene()->addChild(grandparent);
    touchBegin(c.x, c.y);
    touchEnd(c.x, c.y);
    std::vector<std::string> want{"p-"};
    if (c.claimed) want = {"p+", "p ended"};
    EXPECT_EQ(served, want);
    grandparent->removeFromParent();
  }
}

TEST_F(TouchNodeTest, AParentlessNodeIsHitInItsOwnSpace) {
  // Not in any scene: registered by hand, so the dispatcher offers it touches.
  Probe* p = Probe::make("p", &served, Rect(50, 40, 20, 10));
  p->setScale(2);
  p->registerTouchDelegate();
  // Own space: (touch - position) / scale, against (0, 0, 40, 20).
  tap(55, 45);   // (2.5, 2.5)
  tap(120, 70);  // (35, 15): outside the unscaled box, inside the scaled size
  tap(45, 45);   // (-2.5, 2.5)
  tap(131, 45);  // (40.5, 2.5)
  EXPECT_EQ(served, (std::vector<std::string>{"p+", "p ended", "p+", "p ended", "p-", "p-"}));
  EXPECT_EQ(registeredDelegates(), 1u);
  Director::sharedDirector()->getTouchDispatcher()->removeDelegate(p);
}

TEST_F(TouchNodeTest, RegistrationFollowsTheSceneAndTheEnabledFlag) {
  Probe* a = Probe::make("a", &served, Rect(0, 0, 50, 50));
  Probe* b = Probe::make("b", &served, Rect(0, 0, 50, 50));
  // A priority change outside the running scene registers nothing.
  a->setTouchPriority(-10);
  EXPECT_EQ(registeredDelegates(), 0u);
  scene()->addChild(a);
  scene()->addChild(b);  // -128: before a
  EXPECT_EQ(registeredDelegates(), 2u);
  tap(5, 5);
  EXPECT_EQ(served, (std::vector<std::string>{"b+", "a+", "b ended", "a ended"}));

  // Equal priorities: the later registration first; enabling again is no
  // new registration.
  served.clear();
  a->setTouchPriority(-128);  // re-registered now, after b
  b->setTouchEnabled(true);
  tap(5, 5);
  EXPECT_EQ(served, (std::vector<std::string>{"a+", "b+", "a ended", "b ended"}));

  // Disabled: gone; leaving the scene: gone; entering again: back.
  served.clear();
  a->setTouchEnabled(false);
  EXPECT_EQ(registeredDelegates(), 1u);
  a->retain();
  a->removeFromParent();
  b->removeFromParent();
  EXPECT_EQ(registeredDelegates(), 0u);
  a->setTouchEnabled(true);
  EXPECT_EQ(registeredDelegates(), 0u);
  scene()->addChild(a);
  EXPECT_EQ(registeredDelegates(), 1u);
  a->release();
  tap(5, 5);
  EXPECT_EQ(served, (std::vector<std::string>{"a+", "a ended"}));
}

TEST_F(TouchNodeTest, SwallowingChangesOnlyAtRegistration) {
  Probe* front = Probe::make("front", &served, Rect(0, 0, 50, 50));
  Probe* back = Probe::make("back", &served, Rect(0, 0, 50, 50));
  front->setTouchPriority(-200);
  scene()->addChild(front);
  scene()->addChild(back);
  front->setSwallowTouch(true);
  touchBegin(5, 5);
  EXPECT_EQ(served, (std::vector<std::string>{"front+", "back+"}));
  touchEnd(5, 5);
  served.clear();
  front->setTouchPriority(-200);  // the same value still re-registers
  touchBegin(5, 5);
  EXPECT_EQ(served, (std::vector<std::string>{"front+"}));
  touchEnd(5, 5);
}

// ---- callbacks ---------------------------------------------------------------------

namespace {

// Clicks as a button makes them: claimed on begin, fired on an end inside.
class Clicker : public QZGUI::QZWidget, public QZGUI::QZCallback {
 public:
  static Clicker* create() {
    Clicker* c = new Clicker();
    c->init();
    c->setTouchEnabled(true);
    c->autorelease();
    return c;
  }
  void touchEnded(Touch* touch, Event*) override {
    if (isEndTouch(touch) && isTouchInside(touch)) invokeTarget(this);
  }
};

// The native click target: counts calls and notes what the script side had
// done by then.
class Target : public Object {
 public:
  explicit Target(guitest::QZGuiTest* test) : m_pTest(test) {}
  void onClick(Object* sender) {
    senders.push_back(sender);
    scriptCallsSeen.push_back(m_pTest ? luaCalls() : "");
    if (Node* node = dynamic_cast<Node*>(sender)) parentSeen.push_back(node->getParent());
  }
  std::string luaCalls();
  std::vector<Object*> senders;
  std::vector<std::string> scriptCallsSeen;
  std::vector<Node*> parentSeen;

 private:
  guitest::QZGuiTest* m_pTest;
};

class CallbackTest : public guitest::QZGuiTest {
 public:
  std::string calls() { return luaString("calls"); }
};

std::string Target::luaCalls() {
  return static_cast<CallbackTest*>(m_pTest)->calls();
}

Node* s_pDetach = nullptr;
int detachFromLua(lua_State*) {
  if (s_pDetach) s_pDetach->removeFromParent();
  return 0;
}

}  // namespace

TEST_F(CallbackTest, ScriptHandlerFirstWithTheSenderThenTheNativeOne) {
  Clicker* c = Clicker::create();
  scene()->addChild(c);
  Target target(this);
  c->setTarget(&target, callfuncO_selector(Target::onClick));
  luaSetObject("expected", c, script::kTypeObject);
  luaRun("calls = ''");
  c->registerScriptTapHandler(
      luaHandler("function(...) calls = calls .. 'script:' .. select('#', ...) .. "
                 "tostring(select(1, ...) == expected) .. ';' end"));
  c->invokeTarget(c);
  EXPECT_EQ(calls(), "script:1true;");
  ASSERT_EQ(target.senders.size(), 1u);
  EXPECT_EQ(target.senders[0], c);
  EXPECT_EQ(target.scriptCallsSeen[0], "script:1true;");

  // No sender: nothing at all. Without a target: only the script.
  c->invokeTarget(nullptr);
  c->setTarget(nullptr, nullptr);
  c->invokeTarget(c);
  EXPECT_EQ(calls(), "script:1true;script:1true;");
  EXPECT_EQ(target.senders.size(), 1u);
}

TEST_F(CallbackTest, ReplacedAndDestroyedHandlersLeaveNoFunctionBehind) {
  Clicker* c = Clicker::create();
  c->retain();
  int first = luaHandler("function() calls = 'first' end");
  int second = luaHandler("function() calls = 'second' end");
  c->registerScriptTapHandler(first);
  c->registerScriptTapHandler(second);
  EXPECT_FALSE(luaHandlerAlive(first));
  EXPECT_TRUE(luaHandlerAlive(second));
  c->invokeTarget(c);
  EXPECT_EQ(calls(), "second");
  c->unregisterScriptTapHandler();
  EXPECT_FALSE(luaHandlerAlive(second));
  EXPECT_EQ(c->getScriptTapHandler(), 0);

  int third = luaHandler("function() end");
  c->registerScriptTapHandler(third);
  c->release();
  frame();  // the pool lets go of it: destroyed
  EXPECT_FALSE(luaHandlerAlive(third));
}

TEST_F(CallbackTest, AHandlerMayRemoveTheWidget) {
  // The script handler takes the widget out of the scene, its last owner;
  // the native handler still gets a live sender.
  Clicker* c = Clicker::create();
  scene()->addChild(c);
  Target target(this);
  c->setTarget(&target, callfuncO_selector(Target::onClick));
  lua_register(L(), "detach", &detachFromLua);
  s_pDetach = c;
  c->registerScriptTapHandler(luaHandler("function() detach(); calls = 'detached' end"));
  c->invokeTarget(c);
  s_pDetach = nullptr;
  ASSERT_EQ(target.parentSeen.size(), 1u);
  EXPECT_EQ(target.parentSeen[0], nullptr);
  EXPECT_EQ(target.scriptCallsSeen[0], "detached");
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(CallbackTest, TapsThroughTheDispatcherReachTheLuaHandler) {
  Clicker* c = Clicker::create();
  c->setPosition(Point(20, 20));
  c->setContentSize(Size(30, 20));
  scene()->addChild(c);
  luaRun("taps = 0");
  c->registerScriptTapHandler(luaHandler("function(sender) taps = taps + 1 end"));
  tap(25, 25);
  EXPECT_EQ(luaNumber("taps"), 1);
  touchBegin(25, 25);
  touchEnd(70, 25);  // released outside
  tap(5, 5);         // not on it
  EXPECT_EQ(luaNumber("taps"), 1);
  c->setEnabled(false);  // still claims the touch, but does not fire
  tap(25, 25);
  EXPECT_EQ(luaNumber("taps"), 1);
}
