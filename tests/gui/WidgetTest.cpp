// The widget base: touch tests inside scroll views, search by name, the
// addChild forms, creation.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Touch.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/panel/QZLayer.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using QZGUI::QZWidget;

namespace {

// Stands in for a scroll box: only the widget type matters here.
class FakeScrollView : public QZWidget {
 public:
  static FakeScrollView* create(const Rect& box) {
    FakeScrollView* v = new FakeScrollView();
    v->init();
    v->setPosition(box.origin);
    v->setContentSize(box.size);
    v->autorelease();
    return v;
  }
  FakeScrollView() { m_nWidgetType = QZGUI::WT_SCROLL_VIEW; }
};

class WidgetTest : public guitest::QZGuiTest {
 protected:
  // A touch at a scene point.
  std::unique_ptr<Touch, void (*)(Touch*)> touchAt(float x, float y) {
    Touch* t = new Touch();
    t->setTouchInfo(1, x, Director::sharedDirector()->getWinSize().height - y);
    return {t, [](Touch* p) { p->release(); }};
  }
};

}  // namespace

TEST_F(WidgetTest, CreateSizesToTheWindowOrAsGiven) {
  QZWidget* w = QZWidget::create();
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->getContentSize().width, kWidth);
  EXPECT_FLOAT_EQ(w->getContentSize().height, kHeight);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(w->isClippingToBounds());
  EXPECT_EQ(w->getWidgetType(), QZGUI::WT_QZWidget);
  QZWidget* placed = QZWidget::create(Point(3, 4), Size(20, 10));
  EXPECT_FLOAT_EQ(placed->getPositionX(), 3);
  EXPECT_FLOAT_EQ(placed->getContentSize().height, 10);
}

TEST_F(WidgetTest, TouchTestsRespectEnabledVisibleAndEnclosingScrollViews) {
  // A button half inside a scroll view: (40..70) x (10..30) in a (0..50)² view.
  FakeScrollView* scroll = FakeScrollView::create(Rect(0, 0, 50, 50));
  QZWidget* button = QZWidget::create(Point(40, 10), Size(30, 20));
  scroll->addChild(button);
  scene()->addChild(scroll);
  ASSERT_EQ(button->getParentWidget(), scroll);

  struct Case {
    const char* name;
    bool enabled, visible;
    float x, y;
    bool begin, move, end, began;
  } cases[] = {
      {"inside both", true, true, 45, 15, true, true, true, true},
      {"in the button, out of the view", true, true, 60, 15, false, false, false, false},
      {"in the view, out of the button", true, true, 5, 5, false, true, true, false},
      {"disabled inside both", false, true, 45, 15, false, false, false, true},
      {"hidden view", true, false, 45, 15, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button->setEnabled(c.enabled);
    scroll->setVisible(c.visible);
    auto t = touchAt(c.x, c.y);
    EXPECT_EQ(button->isBeginTouch(t.get()), c.begin);
    EXPECT_EQ(button->isMoveTouch(t.get()), c.move);
    EXPECT_EQ(button->isEndTouch(t.get()), c.end);
    EXPECT_EQ(button->touchBegan(t.get(), nullptr), c.began);
  }
  // A scroll view itself is tested against its own bounds too.
  scroll->setVisible(true);
  EXPECT_FALSE(scroll->isTouchInsideWithParentWidget(touchAt(60, 15).get()));
  EXPECT_TRUE(scroll->isTouchInsideWithParentWidget(touchAt(20, 15).get()));
}

TEST_F(WidgetTest, ChildWithNameIsDepthFirstAndSkipsOtherNodes) {
  // root: a("x") > target#1 ; plain node > "hidden" ; b("target")
  QZWidget* root = QZWidget::create();
  QZWidget* a = QZWidget::create();
  a->setName("x");
  QZWidget* grandchild = QZWidget::create();
  grandchild->setName("target");
  a->addChild(grandchild);
  Node* plain = Node::create();
  QZWidget* hidden = QZWidget::create();
  hidden->setName("hidden");
  plain->addChild(hidden);
  QZWidget* b = QZWidget::create();
  b->setName("target");
  root->addChild(a);
  root->addChild(plain);
  root->addChild(b);
  root->setName("root");
  EXPECT_EQ(root->getChildWithName("target"), grandchild);
  EXPECT_EQ(root->getChildWithName("x"), a);
  EXPECT_EQ(root->getChildWithName("hidden"), nullptr);
  EXPECT_EQ(root->getChildWithName("root"), nullptr);  // descendants only
  EXPECT_EQ(root->getChildWithName(nullptr), nullptr);
  EXPECT_EQ(hidden->getParentWidget(), nullptr);  // added to a plain node
}

TEST_F(WidgetTest, AddChildFormsKeepZOrderAndTag) {
  QZWidget* root = QZWidget::create();
  struct Case {
    int form;  // arguments given
    int z, tag;
  } cases[] = {{1, 3, 7}, {2, 5, 7}, {3, 2, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    QZWidget* child = QZWidget::create();
    child->setZOrder(3);
    child->setTag(7);
    if (c.form == 1) root->addChild(child);
    if (c.form == 2) root->addChild(child, 5);
    if (c.form == 3) root->addChild(child, 2, 9);
    EXPECT_EQ(child->getParent(), root);
    EXPECT_EQ(child->getParentWidget(), root);
    EXPECT_EQ(child->getZOrder(), c.z);
    EXPECT_EQ(child->getTag(), c.tag);
  }
  Node* plain = Node::create();
  EXPECT_FALSE(root->setChildParentWidget(plain));
  EXPECT_FALSE(root->setChildParentWidget(nullptr));
}

TEST_F(WidgetTest, ParentWidgetLinkEndsWhereTheChildLeaves) {
  struct Case {
    const char* how;
    std::function<void(QZWidget* parent, QZWidget* child)> leave;
  } cases[] = {
      {"removeChild", [](QZWidget* p, QZWidget* c) { p->removeChild(c, false); }},
      {"removeFromParent", [](QZWidget*, QZWidget* c) { c->removeFromParent(); }},
      {"removeChildByTag", [](QZWidget* p, QZWidget*) { p->removeChildByTag(42); }},
      {"removeAllChildren", [](QZWidget* p, QZWidget*) { p->removeAllChildren(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    QZWidget* parent = QZWidget::create();
    QZWidget* child = QZWidget::create();
    parent->addChild(child, 0, 42);
    scene()->addChild(parent);
    ASSERT_EQ(child->getParentWidget(), parent);
    child->retain();
    c.leave(parent, child);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getParentWidget(), nullptr);
    child->release();
    parent->removeFromParent();
  }

  // The parent goes while the child lives on.
  QZWidget* child = QZWidget::create();
  child->retain();
  {
    QZWidget* parent = new QZWidget();
    parent->init();
    parent->addChild(child);
    parent->release();
  }
  EXPECT_EQ(child->getParentWidget(), nullptr);
  child->release();

  // A refused add leaves the link where it was.
  QZWidget* first = QZWidget::create();
  QZWidget* second = QZWidget::create();
  QZWidget* kid = QZWidget::create();
  first->addChild(kid);
  second->addChild(kid);
  EXPECT_EQ(kid->getParent(), first);
  EXPECT_EQ(kid->getParentWidget(), first);
  kid->addChild(kid);
  EXPECT_EQ(kid->getParentWidget(), first);
}

TEST_F(WidgetTest, ScrollBoxNodeLeavingTheContainerLosesItsLink) {
  QZGUI::QZScrollBox* box = QZGUI::QZScrollBox::create(Size(60, 40), 1, 0);
  QZWidget* row = QZWidget::create(Point(0, 0), Size(60, 10));
  ASSERT_TRUE(box->appendNode(row));
  ASSERT_EQ(row->getParentWidget(), box);
  row->retain();
  box->getObjectNode()->removeChild(row, true);  // behind the box's back
  EXPECT_EQ(row->getParentWidget(), nullptr);
  box->deleteAllNode();
  row->release();

  // A container kept alive past its box: its nodes lose the link to the box.
  QZGUI::QZScrollBox* owner = new QZGUI::QZScrollBox();
  owner->init();
  QZWidget* item = QZWidget::create(Point(0, 0), Size(60, 10));
  ASSERT_TRUE(owner->appendNode(item));
  Node* container = owner->getObjectNode();
  container->retain();
  owner->release();
  EXPECT_EQ(item->getParentWidget(), nullptr);
  container->release();
}

// A link is followed only while it names an ancestor: a plain node carried
// out of its widget with a linked widget inside, links a script set to
// other widgets, and a loop of such links.
TEST_F(WidgetTest, ALinkThatNamesNoAncestorReadsAsNone) {
  QZGUI::QZScrollBox* box = QZGUI::QZScrollBox::create(Size(60, 40), 1, 0);
  scene()->addChild(box);
  QZWidget* row = QZWidget::create(Point(0, 0), Size(60, 10));
  ASSERT_TRUE(box->appendNode(row));
  Node* container = box->getObjectNode();
  container->retain();
  container->removeFromParent();  // the row goes with it, its link stays
  EXPECT_EQ(row->getParentWidget(), nullptr);
  box->addChild(container);
  EXPECT_EQ(row->getParentWidget(), box);  // an ancestor again
  container->release();

  QZWidget* a = QZWidget::create(Point(0, 0), Size(10, 10));
  QZWidget* b = QZWidget::create(Point(0, 0), Size(10, 10));
  scene()->addChild(a);
  scene()->addChild(b);
  a->setParentWidget(b);
  b->setParentWidget(a);
  EXPECT_EQ(a->getParentWidget(), nullptr);
  EXPECT_EQ(b->getParentWidget(), nullptr);
  EXPECT_TRUE(a->isTouchInsideWithParentWidget(touchAt(5, 5).get()));
}

// A layer moved out of a panel onto a plain node, the panel freed: a tap on
// the layer must not follow the link to the freed panel.
TEST_F(WidgetTest, TapOnALayerMovedOutOfAFreedPanel) {
  QZWidget* panel = QZWidget::create(Point(0, 0), Size(100, 80));
  scene()->addChild(panel);
  QZGUI::QZLayer* layer = QZGUI::QZLayer::create(Point(10, 10), Size(40, 30));
  layer->setTouchEnabled(true);
  int taps = luaHandler("function(sender) taps = (taps or 0) + 1 end");
  layer->registerScriptTapHandler(taps);
  panel->addChild(layer);
  Node* plain = Node::create();
  scene()->addChild(plain);
  layer->retain();
  layer->removeFromParent();
  plain->addChild(layer);
  layer->release();
  panel->removeFromParent();
  frame();  // the panel is freed with the frame's pool
  tap(20, 20);
  frame();
  EXPECT_EQ(luaNumber("taps"), 1);
}
