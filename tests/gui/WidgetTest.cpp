// The widget base: touch tests inside scroll views, search by name, the
// addChild forms, creation.
#include <memory>
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Touch.h"
#include "qzgui/base/QZWidget.h"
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
