// The quest list through the real touch dispatcher on the widget fixture:
// drags clamped to the list, the snap to whole rows inside the range, taps
// reaching a real Lua handler with the row, the scissor read from the view.
#include <string>

#include "platform/engine/Director.h"
#include "platform/render/GLView.h"
#include "qzgame/app/QZQuestScrollBox.h"
#include "qzgui/panel/QZLayer.h"
#include "tests/gui/support/QZGuiTest.h"
#include "tests/support/LogCapture.h"

using engine::Node;
using engine::Point;

namespace {

// Box at (10, 20) in a parent at (5, 5): 60 x 50 on screen from (15, 25)
// to (75, 75).
class QuestBoxTest : public guitest::QZGuiTest {
 protected:
  QZQuestScrollBox* make(int rows, float rowHeight) {
    Node* parent = Node::create();
    parent->setPosition(5, 5);
    scene()->addChild(parent);
    QZQuestScrollBox* box = QZQuestScrollBox::create(60, 50, rowHeight);
    box->setPosition(10, 20);
    for (int i = 0; i < rows; ++i) {
      Node* row = Node::create();
      row->setContentSize(engine::Size(60, rowHeight));
      box->appendNode(row, i == rows - 1);
    }
    parent->addChild(box);
    luaRun("rows = ''");
    box->registerScriptTapHandler(luaHandler("function(i) rows = rows .. i .. ',' end"));
    return box;
  }
  float offset(QZQuestScrollBox* box) { return box->getContainer()->getPositionY(); }
  // A drag by dy points from y, released where it stops.
  void drag(float y, float dy) {
    touchBegin(40, y);
    touchMove(40, y + dy);
    touchEnd(40, y + dy);
  }
  std::string rows() { return luaString("rows"); }
};

TEST_F(QuestBoxTest, RowsFromTheTopAndBadRowHeights) {
  QZQuestScrollBox* box = make(3, 10);
  EXPECT_EQ(box->getNodeByIndex(0)->getPosition(), Point(0, 40));
  EXPECT_EQ(box->getNodeByIndex(2)->getPosition(), Point(0, 20));
  EXPECT_FLOAT_EQ(box->getContentHeight(), 30);
  Node* extra = Node::create();
  box->insertNode(extra, 0, true);
  EXPECT_EQ(box->getNodeIndex(extra), 0);
  EXPECT_EQ(box->getNodeByIndex(1)->getPosition(), Point(0, 30));
  box->insertNode(Node::create(), 9, true);  // outside: nothing
  EXPECT_EQ(box->getNodeByIndex(9), nullptr);
  box->deleteNodeAt(0, true);
  box->deleteLastNode(true);
  EXPECT_EQ(box->getNodeLength(), 2);
  EXPECT_FLOAT_EQ(box->getContentHeight(), 20);
  // A row removed behind the box's back stays safe to lay out.
  box->getNodeByIndex(1)->removeFromParent();
  box->updateNodesPos();
  box->deleteAllNode();
  EXPECT_EQ(box->getNodeLength(), 0);

  QZLogCapture log;
  EXPECT_EQ(QZQuestScrollBox::create(60, 50, 0), nullptr);
  EXPECT_EQ(QZQuestScrollBox::create(60, 50, -4), nullptr);
  EXPECT_TRUE(log.contains("", "QZQuestScrollBox::init row height -4"));
}

TEST_F(QuestBoxTest, DragsAreClampedAndTheSnapHalvesItsDistance) {
  QZQuestScrollBox* box = make(10, 10);  // range [0, 50]
  drag(60, -30);
  EXPECT_FLOAT_EQ(offset(box), 0);
  drag(60, 80);
  EXPECT_FLOAT_EQ(offset(box), 50);
  frames(10);
  drag(60, -21.25f);  // 28.75: 2.875 rows snap to 3
  EXPECT_FLOAT_EQ(offset(box), 28.75f);
  EXPECT_FLOAT_EQ(box->getTargetY(), 30);
  frame();  // a step under a point lands on the target
  EXPECT_FLOAT_EQ(offset(box), 30);
  drag(60, 20);
  frames(10);
  drag(60, -27.5f);  // 22.5: 2.75 rows snap to 2
  EXPECT_FLOAT_EQ(box->getTargetY(), 20);
  frame();
  EXPECT_FLOAT_EQ(offset(box), 21.25f);  // half the distance
  frame();
  EXPECT_FLOAT_EQ(offset(box), 20);
  drag(60, 4.75f);  // 24.75 snaps to 20
  EXPECT_FLOAT_EQ(box->getTargetY(), 20);
  frames(5);
  EXPECT_FLOAT_EQ(offset(box), 20);

  // Five rows fill the box exactly: nothing moves.
  QZQuestScrollBox* full = make(5, 10);
  full->setPosition(80, 20);
  touchBegin(100, 60);
  touchMove(100, 80);
  touchEnd(100, 80);
  EXPECT_FLOAT_EQ(offset(full), 0);
}

TEST_F(QuestBoxTest, TheSnapStaysInsideARangeTheRowsDoNotDivide) {
  QZQuestScrollBox* box = make(10, 12);  // 120 high: range [0, 70]
  drag(60, 100);
  EXPECT_FLOAT_EQ(offset(box), 70);
  EXPECT_FLOAT_EQ(box->getTargetY(), 70);  // 5.83 rows would round to 72
  frames(5);
  EXPECT_FLOAT_EQ(offset(box), 70);
  EXPECT_FLOAT_EQ(box->getNodeByIndex(9)->convertToWorldSpace(Point(0, 0)).y, 25);
}

TEST_F(QuestBoxTest, TapsReachTheHandlerWithTheRow) {
  QZQuestScrollBox* box = make(10, 10);
  // The finger moves the list as it goes: 6 points up from y 50 scroll
  // by 6, and the end at 56 lies (75 - 56) + 6 = 25 below the top: row 2.
  touchBegin(40, 50);
  touchMove(40, 56);
  touchEnd(40, 56);
  EXPECT_EQ(rows(), "2,");
  frames(10);
  ASSERT_FLOAT_EQ(offset(box), 10);
  drag(50, -6);  // at 4, ending (75 - 44) + 4 = 35 down: row 3
  EXPECT_EQ(rows(), "2,3,");
  frames(10);
  drag(50, 7);  // 7 points: a drag
  EXPECT_EQ(rows(), "2,3,");
  frames(10);
  drag(60, 30);
  frames(10);
  ASSERT_FLOAT_EQ(offset(box), 40);
  tap(40, 50);  // 25 + 40 down
  EXPECT_EQ(rows(), "2,3,6,");

  // A replaced handler is released.
  const int first = box->getScriptTapHandler();
  box->registerScriptTapHandler(luaHandler("function(i) end"));
  EXPECT_FALSE(luaHandlerAlive(first));
  const int second = box->getScriptTapHandler();
  box->removeFromParent();
  frame();  // the box is gone with its handler
  EXPECT_FALSE(luaHandlerAlive(second));
}

TEST_F(QuestBoxTest, ATouchBelowTheLastRowFallsThrough) {
  make(2, 10);  // rows from 75 down to 55
  QZGUI::QZLayer* under = QZGUI::QZLayer::create(Point(0, 0), engine::Size(128, 96));
  under->setTouchPriority(5);
  under->setTouchEnabled(true);
  under->registerScriptTapHandler(luaHandler("function() rows = rows .. 'under,' end"));
  scene()->addChild(under, -1);
  tap(40, 40);
  EXPECT_EQ(rows(), "under,");
  tap(40, 70);
  EXPECT_EQ(rows(), "under,0,");
  tap(100, 70);  // outside the box
  EXPECT_EQ(rows(), "under,0,under,");
}

TEST_F(QuestBoxTest, ClipsToItsBoxWithTheScissor) {
  QZQuestScrollBox* box = make(10, 10);
  engine::Rect seen;
  bool enabled = false;
  box->getContainer()->addChild(guitest::QZDrawProbe::create([&] {
    enabled = engine::GLView::sharedOpenGLView()->isScissorEnabled();
    seen = engine::GLView::sharedOpenGLView()->getScissorRect();
  }));
  frame();
  EXPECT_TRUE(enabled);
  EXPECT_EQ(seen, engine::Rect(15, 25, 60, 50));
  EXPECT_FALSE(engine::GLView::sharedOpenGLView()->isScissorEnabled());
  box->setVisible(false);
  enabled = false;
  frame();
  EXPECT_FALSE(enabled);
}

}  // namespace
