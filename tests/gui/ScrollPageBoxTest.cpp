// The scroll page box swiped through the real dispatcher on stepped frames:
// page turns in both directions past the 50-point threshold, clamping at
// the ends, snapping back without firing, taps, bounce by factory, and
// setActivePageIndex.
#include "platform/engine/ScriptTypes.h"
#include "qzgui/panel/QZCustomPage.h"
#include "qzgui/scroll/QZScrollPageBox.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using QZGUI::QZCustomPage;
using QZGUI::QZScrollPageBox;

namespace {

constexpr int kV = QZGUI::kQZScrollBoxDirectionVertical;
constexpr int kH = QZGUI::kQZScrollBoxDirectionHorizontal;

class ScrollPageBoxTest : public guitest::QZGuiTest {
 protected:
  // Vertical: 60 x 80 at (10, 10), pages resting at y 80, 160, 240.
  // Horizontal: 100 x 60 at (10, 10), pages resting at x 0, -100, -200.
  QZScrollPageBox* pageBox(int direction, bool bounce, int pages = 3) {
    Size view = direction == kV ? Size(60, 80) : Size(100, 60);
    QZScrollPageBox* box;
    if (bounce) {
      box = QZScrollPageBox::create();  // window size, vertical
      box->setDirection(direction);
      box->setViewSize(view);
    } else {
      box = QZScrollPageBox::create(view, direction);
    }
    box->setPosition(Point(10, 10));
    for (int i = 0; i < pages; ++i) {
      QZCustomPage* page = QZCustomPage::create();
      page->setContentSize(view);
      EXPECT_TRUE(box->addPage(page));
    }
    scene()->addChild(box);
    luaRun("turns = 0");
    box->registerScriptTapHandler(luaHandler("function(sender) turns = turns + 1 end"));
    return box;
  }
  static float axis(QZScrollPageBox* box) {
    const Point& p = box->getObjectNode()->getPosition();
    return box->getDirection() == kV ? p.y : p.x;
  }
  // A drag along the axis from the middle of the box, then the release.
  void swipe(QZScrollPageBox* box, float delta) {
    if (box->getDirection() == kV) {
      float from = delta > 0 ? 15 : 85;
      touchBegin(40, from);
      touchMove(40, from + delta);
      touchEnd(40, from + delta);
    } else {
      float from = delta > 0 ? 20 : 100;
      touchBegin(from, 40);
      touchMove(from + delta, 40);
      touchEnd(from + delta, 40);
    }
  }
};

}  // namespace

TEST_F(ScrollPageBoxTest, ASwipeBeyondFiftyPointsTurnsOnePage) {
  struct Case {
    const char* name;
    int direction;
    bool bounce;
    int page;
    float offset;  // from the page's resting position before the swipe
    float delta;
    int wantPage;
    float wantAxis;
    int wantTurns;
  } cases[] = {
      {"up by 60 turns forward", kV, false, 0, 0, 60, 1, 160, 1},
      {"up by 40 snaps back", kV, false, 0, 0, 40, 0, 80, 0},
      {"down by 60 turns back", kV, false, 1, 0, -60, 0, 80, 1},
      {"down on the first page stops at it", kV, false, 0, 0, -60, 0, 80, 0},
      {"beyond the last page with bounce keeps it and fires", kV, true, 2, 40, 40, 2, 240, 1},
      {"left by 70 turns forward", kH, false, 1, 0, -70, 2, -200, 1},
      {"right by 70 turns back", kH, false, 1, 0, 70, 0, 0, 1},
      {"left by 40 snaps back", kH, false, 1, 0, -40, 1, -100, 0},
      {"left on the last page stops at it", kH, false, 2, 0, -70, 2, -200, 0},
      {"exactly 50 snaps back", kH, true, 1, 0, -50, 1, -100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZScrollPageBox* box = pageBox(c.direction, c.bounce);
    box->setActivePageIndex(c.page, false);
    if (c.offset != 0) {
      Point p = box->getObjectNode()->getPosition();
      box->setObjectNodeOffset(
          c.direction == kV ? Point(0, p.y + c.offset) : Point(p.x + c.offset, 0), false, false);
    }
    swipe(box, c.delta);
    frame();  // the snap starts and ends on this frame
    EXPECT_EQ(box->getActivePageIndex(), c.wantPage);
    EXPECT_EQ(luaNumber("turns"), c.wantTurns);
    frames(20);  // the 0.3 s move
    EXPECT_FLOAT_EQ(axis(box), c.wantAxis);
    EXPECT_EQ(luaNumber("turns"), c.wantTurns);
    box->removeFromParent();
  }
}

TEST_F(ScrollPageBoxTest, BounceDependsOnTheFactory) {
  QZScrollPageBox* plain = QZScrollPageBox::create();
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->getBounceable());
  EXPECT_EQ(plain->getDirection(), kV);
  QZScrollPageBox* sized = QZScrollPageBox::create(Size(60, 80), kH);
  ASSERT_NE(sized, nullptr);
  EXPECT_FALSE(sized->getBounceable());
  EXPECT_EQ(sized->getActivePageIndex(), 0);

  // With bounce the drag goes on past the first page at half speed.
  QZScrollPageBox* box = pageBox(kV, true);
  touchBegin(40, 80);
  touchMove(40, 40);
  EXPECT_FLOAT_EQ(axis(box), 60);
  touchEnd(40, 40);
  frames(25);
  EXPECT_FLOAT_EQ(axis(box), 80);
  EXPECT_EQ(luaNumber("turns"), 0);
}

TEST_F(ScrollPageBoxTest, ATapDoesNotSnapAndTouchEndsDoNotFire) {
  QZScrollPageBox* box = pageBox(kV, true);
  box->setTouchEvent(true);                               // ignored by the page box
  box->setObjectNodeOffset(Point(0, 120), false, false);  // between pages
  tap(40, 50);
  frames(25);
  EXPECT_FLOAT_EQ(axis(box), 120);
  EXPECT_EQ(luaNumber("turns"), 0);

  // With can click the tap selects the page under the finger (and that
  // selection notifies).
  box->setIsCanClick(true);
  tap(40, 20);  // box y 10, container y -110: page 1
  EXPECT_EQ(box->getSelectNodeAtIndex(), 1);
  EXPECT_EQ(luaNumber("turns"), 1);
  EXPECT_EQ(box->getActivePageIndex(), 0);

  // A cancelled swipe does not snap either.
  touchBegin(40, 20);
  touchMove(40, 80);
  touchCancel(40, 80);
  frames(25);
  EXPECT_FLOAT_EQ(axis(box), 180);
  EXPECT_EQ(box->getActivePageIndex(), 0);
}

TEST_F(ScrollPageBoxTest, SetActivePageIndexMovesWithoutFiring) {
  QZScrollPageBox* box = pageBox(kH, false);
  box->setActivePageIndex(2, false);
  EXPECT_EQ(box->getActivePageIndex(), 2);
  EXPECT_FLOAT_EQ(axis(box), -200);
  box->setActivePageIndex(1, true);
  EXPECT_EQ(box->getActivePageIndex(), 1);
  EXPECT_FLOAT_EQ(axis(box), -200);  // the move has not begun
  frames(10);
  EXPECT_GT(axis(box), -200);
  EXPECT_LT(axis(box), -100);
  frames(10);
  EXPECT_FLOAT_EQ(axis(box), -100);
  box->setActivePageIndex(5, true);  // beyond the pages: moved all the same
  frames(20);
  EXPECT_EQ(box->getActivePageIndex(), 5);
  EXPECT_FLOAT_EQ(axis(box), -500);
  EXPECT_EQ(luaNumber("turns"), 0);
  EXPECT_EQ(box->getPageAt(1), box->getNodeByIndex(1));
  EXPECT_EQ(box->getPageAt(3), nullptr);
}

TEST_F(ScrollPageBoxTest, ABoxWithoutPagesSnapsBackAndTurnsNothing) {
  QZScrollPageBox* box = pageBox(kV, true, 0);
  box->setObjectNodeOffset(Point(0, 150), false, false);
  swipe(box, 20);  // 160: 80 points away from page 0's resting place
  frames(25);
  EXPECT_EQ(box->getActivePageIndex(), 0);
  EXPECT_FLOAT_EQ(axis(box), 80);
  EXPECT_EQ(luaNumber("turns"), 0);
}
