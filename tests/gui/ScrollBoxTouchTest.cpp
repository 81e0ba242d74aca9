// The scroll box dragged through the real dispatcher on stepped frames:
// moves, inertia and spring-back, bounce off, a new touch stopping the
// inertia, two tracked touches and a refused third, cancel drag, cancelled
// touches, tap selection with its highlight, the target with real Lua
// handlers, the scroll bar, and child widgets scrolled out of view.
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/ScriptTypes.h"
#include "platform/render/LayerColor.h"
#include "platform/render/Sprite.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/button/QZScale9Button.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using guitest::kBlack;
using guitest::kGreen;
using guitest::kRed;
using guitest::near;
using QZGUI::QZScrollBox;

namespace {

constexpr int kV = QZGUI::kQZScrollBoxDirectionVertical;
constexpr int kH = QZGUI::kQZScrollBoxDirectionHorizontal;

class ScrollBoxTouchTest : public guitest::QZGuiTest {
 protected:
  // A 60 x 80 vertical box at (10, 10) with five 30-high rows, each with a
  // red 10 x 10 square at its lower left: length 150, positions 80 .. 150,
  // overstep 40 .. 190; the container starts at 80.
  QZScrollBox* listBox() {
    QZScrollBox* box = QZScrollBox::create(Size(60, 80), kV, 0);
    box->setPosition(Point(10, 10));
    for (int i = 0; i < 5; ++i) {
      Node* r = Node::create();
      r->setContentSize(Size(60, 30));
      r->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 10, 10));
      box->appendNode(r);
    }
    scene()->addChild(box);
    return box;
  }
  static float y(QZScrollBox* box) { return box->getObjectNode()->getPositionY(); }
  static float x(QZScrollBox* box) { return box->getObjectNode()->getPositionX(); }
  // Counts the box's target calls in Lua ("taps") and notes the sender.
  void countTaps(QZScrollBox* box) {
    luaSetObject("box", box, script::kTypeObject);
    box->registerScriptTapHandler(luaHandler(
        "function(sender) taps = (taps or 0) + 1; same = (sender == box) and 1 or 0 end"));
  }
};

}  // namespace

TEST_F(ScrollBoxTouchTest, AMoveScrollsAlongTheAxisAtHalfSpeedOutsideTheLimits) {
  struct Case {
    const char* name;
    bool bounce;
    float start;
    Point move;  // from (40, 40)
    float want;
  } cases[] = {
      {"inside", true, 80, Point(5, 20), 100},               // x ignored
      {"below the first row", true, 80, Point(0, -20), 70},  // halved
      {"beyond the last row", true, 140, Point(0, 20), 150},
      {"in the overscroll", true, 150, Point(0, 20), 160},
      {"bounce off stops at the end", false, 140, Point(0, 20), 150},
      {"bounce off stops at the start", false, 80, Point(0, -20), 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZScrollBox* box = listBox();
    box->setBounceable(c.bounce);
    box->setObjectNodeOffset(Point(0, c.start), false, false);
    touchBegin(40, 40);
    touchMove(40 + c.move.x, 40 + c.move.y);
    EXPECT_FLOAT_EQ(y(box), c.want);
    EXPECT_FLOAT_EQ(x(box), 0);
    touchCancel(40 + c.move.x, 40 + c.move.y);
    box->removeFromParent();
  }
}

TEST_F(ScrollBoxTouchTest, AHorizontalBoxScrollsInXOnly) {
  QZScrollBox* box = QZScrollBox::create(Size(100, 40), kH, 0);
  box->setPosition(Point(10, 10));
  for (int i = 0; i < 3; ++i) box->appendNode(LayerColor::create(Color4B(0, 0, 255, 255), 60, 40));
  scene()->addChild(box);
  touchBegin(60, 30);
  touchMove(40, 20);
  EXPECT_FLOAT_EQ(x(box), -20);
  EXPECT_FLOAT_EQ(y(box), 0);
  touchMove(100, 20);  // +60 back past the start: the step is halved
  EXPECT_FLOAT_EQ(x(box), 10);
  touchCancel(60, 20);
}

TEST_F(ScrollBoxTouchTest, ReleaseGlidesOnToTheOverstepThenSpringsBack) {
  QZScrollBox* box = listBox();
  box->setObjectNodeOffset(Point(0, 140), false, false);
  touchBegin(40, 30);
  touchMove(40, 40);
  ASSERT_FLOAT_EQ(y(box), 150);
  touchEnd(40, 40);
  // Each frame the last step goes on, 5 % smaller: 160, 169.5, 178.5, 187.1,
  // then the overstep limit 190 ends the inertia.
  frame();
  EXPECT_FLOAT_EQ(y(box), 160);
  frame();
  EXPECT_FLOAT_EQ(y(box), 169.5f);
  int more = 0;
  while (y(box) < 190 && more < 20) {
    float before = y(box);
    frame();
    EXPECT_GT(y(box), before);
    ++more;
  }
  EXPECT_EQ(more, 3);
  EXPECT_FLOAT_EQ(y(box), 190);
  frames(10);  // the 0.3 s spring-back is under way
  EXPECT_LT(y(box), 190);
  EXPECT_GT(y(box), 150);
  frames(10);
  EXPECT_FLOAT_EQ(y(box), 150);
  frames(5);
  EXPECT_FLOAT_EQ(y(box), 150);
}

TEST_F(ScrollBoxTouchTest, ASlowReleaseStopsInsideWithoutSpringingBack) {
  QZScrollBox* box = listBox();
  box->setObjectNodeOffset(Point(0, 100), false, false);
  touchBegin(40, 30);
  touchMove(40, 33);  // a 3-point step: 3 x 0.95^n <= 1 after 22 frames
  touchEnd(40, 33);
  float last = y(box);
  int moving = 0;
  for (int i = 0; i < 60; ++i) {
    frame();
    if (y(box) != last) ++moving;
    last = y(box);
  }
  EXPECT_EQ(moving, 22);
  EXPECT_GT(last, 140);
  EXPECT_LT(last, 150);
}

TEST_F(ScrollBoxTouchTest, WithoutBounceTheLastStepIsAppliedOnceAndTheContentStaysInside) {
  QZScrollBox* box = listBox();
  box->setBounceable(false);
  box->setObjectNodeOffset(Point(0, 130), false, false);
  touchBegin(40, 30);
  touchMove(40, 40);  // 140
  touchEnd(40, 40);
  frame();
  EXPECT_FLOAT_EQ(y(box), 150);  // 140 + 10
  frames(30);
  EXPECT_FLOAT_EQ(y(box), 150);
  touchBegin(40, 70);
  touchMove(40, 20);  // a long pull the other way: stops at the start
  EXPECT_FLOAT_EQ(y(box), 100);
  touchMove(40, 10);
  touchEnd(40, 10);
  frames(30);
  EXPECT_FLOAT_EQ(y(box), 80);
}

TEST_F(ScrollBoxTouchTest, ANewTouchStopsTheInertia) {
  QZScrollBox* box = listBox();
  touchBegin(40, 30);
  touchMove(40, 40);  // 90, step 10
  touchEnd(40, 40);
  frame();
  EXPECT_FLOAT_EQ(y(box), 100);
  touchBegin(40, 40);
  frames(3);
  EXPECT_FLOAT_EQ(y(box), 100);
  touchEnd(40, 40);  // it did not move: no new inertia
  frames(30);
  EXPECT_FLOAT_EQ(y(box), 100);
}

TEST_F(ScrollBoxTouchTest, ACancelledTouchLeavesTheContentWhereItIs) {
  QZScrollBox* box = listBox();
  box->setObjectNodeOffset(Point(0, 150), false, false);
  touchBegin(40, 30);
  touchMove(40, 50);  // 160, in the overscroll
  touchCancel(40, 50);
  frames(40);
  EXPECT_FLOAT_EQ(y(box), 160);
  touchBegin(40, 30);  // the box takes touches again
  touchMove(40, 20);
  EXPECT_FLOAT_EQ(y(box), 150);
  touchCancel(40, 20);
}

TEST_F(ScrollBoxTouchTest, TwoTouchesShareOneLastPointAndAThirdIsRefused) {
  QZScrollBox* box = listBox();
  box->setObjectNodeOffset(Point(0, 100), false, false);
  touchBegin(30, 30, 1);
  touchBegin(50, 50, 2);  // the last point is now the second touch's
  touchMove(30, 35, 1);   // 35 - 50 = -15
  EXPECT_FLOAT_EQ(y(box), 85);
  touchBegin(40, 60, 3);
  touchMove(40, 80, 3);  // not tracked
  EXPECT_FLOAT_EQ(y(box), 85);
  touchMove(50, 45, 2);  // 45 - 35 = +10
  EXPECT_FLOAT_EQ(y(box), 95);
  touchEnd(40, 80, 3);
  touchEnd(30, 35, 1);
  touchEnd(50, 45, 2);  // the last one: it moved and was alone, so it glides
  frame();
  EXPECT_FLOAT_EQ(y(box), 105);
}

TEST_F(ScrollBoxTouchTest, CancelDragActsOnTheTouchInProgress) {
  QZScrollBox* box = listBox();
  touchBegin(40, 30);
  box->setCancelDrag(true);
  touchMove(40, 50);
  EXPECT_FLOAT_EQ(y(box), 80);
  touchEnd(40, 50);
  EXPECT_FALSE(box->getCancelDrag());
  box->setCancelDrag(true);
  touchBegin(40, 30);  // a begin clears it too
  EXPECT_FALSE(box->getCancelDrag());
  touchMove(40, 50);
  EXPECT_FLOAT_EQ(y(box), 100);
  touchCancel(40, 50);
}

TEST_F(ScrollBoxTouchTest, TapsSelectTheRowUnderTheFingerWithinTheTapTime) {
  QZScrollBox* box = listBox();
  box->setIsCanClick(true);
  box->setSelectBGColor(Color3B(0, 255, 0));
  box->setSelectBGOpacity(255);
  countTaps(box);

  tap(40, 45);  // row 1: box y 35, container y -45
  EXPECT_EQ(box->getSelectNodeAtIndex(), 1);
  EXPECT_EQ(luaNumber("taps"), 1);
  EXPECT_EQ(luaNumber("same"), 1);  // the box is the sender
  frame();
  EXPECT_TRUE(near(pixel(50, 45), kGreen, 0));  // the highlight
  EXPECT_TRUE(near(pixel(15, 35), kRed, 0));    // the row's square over it
  EXPECT_TRUE(near(pixel(50, 75), kBlack, 0));  // row 0 is not highlighted

  touchBegin(40, 75);  // row 0, held 500 ms: no tap
  setClock(clock() + 500);
  touchEnd(40, 75);
  EXPECT_EQ(box->getSelectNodeAtIndex(), 1);
  EXPECT_EQ(luaNumber("taps"), 1);

  touchBegin(40, 72);  // 499 ms and moved: still a tap, on the row now under it
  touchMove(40, 78);   // container 86: the finger is at box y 68, row 0
  setClock(clock() + 499);
  touchEnd(40, 78);
  EXPECT_EQ(box->getSelectNodeAtIndex(), 0);
  EXPECT_EQ(luaNumber("taps"), 2);

  box->setIsCanClick(false);
  frames(40);
  tap(40, 45);
  EXPECT_EQ(box->getSelectNodeAtIndex(), 0);
  EXPECT_EQ(luaNumber("taps"), 2);
}

TEST_F(ScrollBoxTouchTest, TouchEventModeFiresOnEveryEndOfATrackedTouch) {
  QZScrollBox* box = listBox();
  box->setTouchEvent(true);
  countTaps(box);
  tap(40, 45);
  EXPECT_EQ(luaNumber("taps"), 1);
  touchBegin(40, 30);
  touchMove(40, 50);
  touchEnd(40, 50);
  EXPECT_EQ(luaNumber("taps"), 2);
  touchBegin(40, 50);
  touchCancel(40, 50);  // a cancel is no end
  EXPECT_EQ(luaNumber("taps"), 2);
  tap(100, 50);  // outside the box: not tracked
  EXPECT_EQ(luaNumber("taps"), 2);
  EXPECT_EQ(luaNumber("same"), 1);
}

TEST_F(ScrollBoxTouchTest, TheScrollBarTracksTheContentAndFadesOut) {
  // Horizontal, 100 wide, three 60-wide rows (length 180); an 8 x 8 bar
  // with offset (0, 4) runs with its centre from x 4 to x 96.
  QZScrollBox* box = QZScrollBox::create(Size(100, 40), kH, 0);
  box->setPosition(Point(10, 10));
  for (int i = 0; i < 3; ++i) box->appendNode(LayerColor::create(Color4B(0, 0, 255, 255), 60, 40));
  scene()->addChild(box);
  box->setBarVisible(true);
  box->setScrollBar(guitest::frameName("white").c_str(), Point(0, 4));
  Sprite* bar = box->getScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FLOAT_EQ(bar->getPositionX(), 4);
  EXPECT_FLOAT_EQ(bar->getPositionY(), 4);

  touchBegin(60, 30);
  touchMove(40, 30);  // x -20: a quarter of the way
  EXPECT_FLOAT_EQ(bar->getPositionX(), 27);
  EXPECT_EQ(bar->getOpacity(), 255);
  box->setObjectNodeOffset(Point(-80, 0), false, false);  // the last row shows
  EXPECT_FLOAT_EQ(bar->getPositionX(), 96);
  box->setObjectNodeOffset(Point(0, 0), false, false);  // the first again
  EXPECT_FLOAT_EQ(bar->getPositionX(), 4);
  touchMove(30, 30);
  touchEnd(30, 30);
  // Inertia to the overstep limit -130, the spring-back to -80, then 0.5 s
  // of fading.
  frames(90);
  EXPECT_FLOAT_EQ(x(box), -80);
  EXPECT_EQ(bar->getOpacity(), 0);
  EXPECT_FLOAT_EQ(bar->getPositionX(), 96);

  // A missing frame leaves the box without a bar; content shorter than the
  // view hides it.
  box->setScrollBar("ui/test/none.png", Point(0, 0));
  EXPECT_EQ(box->getScrollBar(), nullptr);
  QZScrollBox* shortBox = QZScrollBox::create(Size(60, 80), kV, 0);
  shortBox->setBarVisible(true);
  shortBox->appendNode(LayerColor::create(Color4B(0, 0, 255, 255), 60, 30));
  shortBox->setScrollBar(guitest::frameName("white").c_str(), Point(0, 0));
  scene()->addChild(shortBox);
  ASSERT_NE(shortBox->getScrollBar(), nullptr);
  EXPECT_FALSE(shortBox->getScrollBar()->isVisible());
}

TEST_F(ScrollBoxTouchTest, AButtonScrolledOutOfViewTakesNoTap) {
  // 60 x 40 box at (10, 10), four 20-high button rows: rows 0 and 1 show
  // (scene y 30..50 and 10..30), row 2 lies just below the box. Row 2 is
  // inserted, the others appended. Each button counts its clicks in Lua.
  QZScrollBox* box = QZScrollBox::create(Size(60, 40), kV, 0);
  box->setPosition(Point(10, 10));
  luaRun("clicks = {0, 0, 0, 0}");
  QZGUI::QZScale9Button* rows[4];
  for (int i = 0; i < 4; ++i) {
    rows[i] = QZGUI::QZScale9Button::create();
    rows[i]->setContentSize(Size(60, 20));
    rows[i]->setEnabledSound(false);
    rows[i]->registerScriptTapHandler(luaHandler("function() clicks[" + std::to_string(i + 1) +
                                                 "] = clicks[" + std::to_string(i + 1) +
                                                 "] + 1 end"));
  }
  box->appendNode(rows[0]);
  box->appendNode(rows[1]);
  box->appendNode(rows[3]);
  EXPECT_TRUE(box->insertNode(rows[2], 2));
  scene()->addChild(box);
  EXPECT_EQ(rows[2]->getParentWidget(), box);
  auto clicks = [this] {
    std::string all;
    for (int i = 1; i <= 4; ++i) {
      luaRun("c = clicks[" + std::to_string(i) + "]");
      all += std::to_string(static_cast<int>(luaNumber("c")));
    }
    return all;
  };
  auto tapAndWait = [this](float x, float y) {
    tap(x, y);
    frames(20);  // past the buttons' minimum click interval
  };

  tapAndWait(40, 40);
  tapAndWait(40, 5);  // where row 2 lies, outside the box
  tapAndWait(40, 20);
  EXPECT_EQ(clicks(), "1100");

  box->setObjectNodeOffset(Point(0, 80), false, false);  // rows 2 and 3 show
  tapAndWait(40, 40);
  tapAndWait(40, 20);
  EXPECT_EQ(clicks(), "1111");

  // A deleted widget no longer names the box as its parent widget.
  rows[3]->retain();
  box->deleteNode(rows[3]);
  EXPECT_EQ(rows[3]->getParentWidget(), nullptr);
  rows[3]->release();
}
