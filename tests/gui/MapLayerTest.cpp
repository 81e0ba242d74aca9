// The map layer by pixels (grey outside the highlights, coloured inside)
// and its touches through the dispatcher.
#include "platform/render/ClippingNode.h"
#include "qzgui/panel/QZMapLayer.h"
#include "tests/gui/WidgetProbes.h"
#include "tests/gui/support/QZGuiTest.h"

using engine::Point;
using engine::Rect;
using QZGUI::QZMapLayer;

namespace guitest {
namespace {

// The 12 x 12 "box" (blue border 4 wide, red centre) at (10, 10), scaled 4.
constexpr float kX = 10, kY = 10, kScale = 4;
const RGBA kGreyBlue{29, 29, 29, 255}, kGreyRed{76, 76, 76, 255};

class MapLayerTest : public QZGuiTest {
 protected:
  QZMapLayer* make() {
    QZMapLayer* m = QZMapLayer::create(frameName("box").c_str());
    EXPECT_NE(m, nullptr);
    m->setPosition(Point(kX, kY));
    m->setScale(kScale);
    m->setSwallowTouch(true);  // so that what it claims does not reach the catcher below
    scene()->addChild(m);
    m->setHighlightRect(Rect(0, 0, 6, 6));  // 0: lower left
    m->setHighlightRect(Rect(6, 6, 6, 6));  // 1: upper right
    m->registerScriptTapHandler(luaHandler("function(sender) taps = (taps or 0) + 1 end"));
    m->setTarget(&recorder, recorder.handler());
    return m;
  }
  // Scene points of a point of the layer's own space.
  static float sx(float x) { return kX + kScale * x; }
  static float sy(float y) { return kY + kScale * y; }
  RGBA at(float x, float y) { return pixel(int(sx(x)), int(sy(y))); }

  ClickRecorder recorder;
};

TEST_F(MapLayerTest, ColouredInsideTheHighlightsAndGreyOutside) {
  QZMapLayer* m = make();
  EXPECT_EQ(m->getContentSize(), engine::Size(12, 12));
  frame();
  EXPECT_TRUE(near(at(1.5f, 1.5f), kBlue));       // in 0, on the border
  EXPECT_TRUE(near(at(5.5f, 5.5f), kRed));        // in 0, the centre
  EXPECT_TRUE(near(at(10.5f, 10.5f), kBlue));     // in 1
  EXPECT_TRUE(near(at(10.5f, 1.5f), kGreyBlue));  // in none
  EXPECT_TRUE(near(at(1.5f, 10.5f), kGreyBlue));
  EXPECT_TRUE(near(at(7.5f, 4.5f), kGreyRed));
  m->setHighlightRect(Rect(6, 0, 6, 6));
  frame();
  EXPECT_TRUE(near(at(10.5f, 1.5f), kBlue));
  EXPECT_TRUE(near(at(7.5f, 4.5f), kRed));
}

TEST_F(MapLayerTest, TouchesFireOnlyWithinOneRectangle) {
  QZMapLayer* m = make();
  TouchCatcher* below = TouchCatcher::create();
  scene()->addChild(below, -1);
  EXPECT_EQ(m->getSelectedIndex(), -1);

  tap(sx(10.5f), sy(1.5f));  // outside every rectangle: to the widget below
  EXPECT_EQ(below->began, 1);
  EXPECT_EQ(luaNumber("taps"), 0);

  touchBegin(sx(1), sy(1));  // begun in 0, ended in 1
  touchEnd(sx(11), sy(11));
  EXPECT_EQ(luaNumber("taps"), 0);
  EXPECT_EQ(m->getSelectedIndex(), 0);

  touchBegin(sx(11), sy(11));
  touchMove(sx(1), sy(1));
  touchEnd(sx(7), sy(8));  // back in the rectangle it began in
  EXPECT_EQ(luaNumber("taps"), 1);
  EXPECT_EQ(m->getSelectedIndex(), 1);
  ASSERT_EQ(recorder.senders.size(), 1u);
  EXPECT_EQ(recorder.senders[0], m);

  m->setHighlightRect(Rect(3, 3, 6, 6));  // 2 overlaps 0 and 1: the first added wins
  tap(sx(5), sy(5));
  EXPECT_EQ(m->getSelectedIndex(), 0);
  EXPECT_EQ(luaNumber("taps"), 2);
  tap(sx(8), sy(4));
  EXPECT_EQ(m->getSelectedIndex(), 2);
  EXPECT_EQ(below->began, 1);
}

TEST_F(MapLayerTest, AHiddenOrDisabledMapLayerClaimsNothing) {
  QZMapLayer* m = make();
  TouchCatcher* below = TouchCatcher::create();
  scene()->addChild(below, -1);
  m->setVisible(false);
  tap(sx(1), sy(1));
  m->setVisible(true);
  m->setEnabled(false);
  tap(sx(1), sy(1));
  EXPECT_EQ(below->began, 2);
  EXPECT_EQ(luaNumber("taps"), 0);
  EXPECT_EQ(m->getSelectedIndex(), -1);
}

TEST_F(MapLayerTest, CreationNeedsAFrameOfTheCache) {
  EXPECT_EQ(QZMapLayer::create("ui/test/nothing.png"), nullptr);
  EXPECT_EQ(QZMapLayer::create(""), nullptr);
  QZMapLayer* empty = QZMapLayer::create(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getChildrenCount(), 0u);
  empty->setHighlightRect(Rect(0, 0, 5, 5));  // no stencil to draw into
  EXPECT_EQ(empty->getHighlightRects().size(), 1u);
}

}  // namespace
}  // namespace guitest
