// Clipping widgets in a running scene: pixels of the drawn frame, and the
// view's scissor state read by probes drawn between the widgets' children.
#include <vector>

#include "platform/render/GLHeaders.h"
#include "platform/render/GLView.h"
#include "platform/render/LayerColor.h"
#include "qzgui/base/QZWidget.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using guitest::kBlack;
using guitest::kBlue;
using guitest::kGreen;
using guitest::kRed;
using guitest::near;
using guitest::QZDrawProbe;
using QZGUI::QZWidget;

namespace {

// A copy of the view's scissor values taken while a frame is being drawn. The widgets change those
// values again before frame() returns, so the tests compare these copies afterwards.
struct ScissorState {
  bool enabled;
  Rect rect;
};

class WidgetClipTest : public guitest::QZGuiTest {
 protected:
  // A colour layer far larger than the frame, so only clipping bounds it.
  static LayerColor* flood(const Color4B& colour) {
    LayerColor* l = LayerColor::create(colour, 1000, 1000);
    // In its parent's space the layer covers -500..500 on both axes, so it reaches past every side
    // of the widget, also when a negative scale flips the direction.
    l->setPosition(Point(-500, -500));
    return l;
  }
  // The box origin is in the parent's coordinates, so a nested box lands on screen offset by the
  // widget around it.
  static QZWidget* clipped(const Rect& box) {
    QZWidget* w = QZWidget::create(box.origin, box.size);
    w->setClippingToBounds(true);
    return w;
  }
  // A probe that notes the scissor state each time it is drawn.
  QZDrawProbe* probe(std::vector<ScissorState>* out) {
    // The lambda keeps the raw pointer, so the vector must outlive each frame that draws the
    // probe. One entry is added per draw, which lets a test count draws by size().
    return QZDrawProbe::create([out] {
      GLView* view = GLView::sharedOpenGLView();
      out->push_back({view->isScissorEnabled(), view->getScissorRect()});
    });
  }
  static ::testing::AssertionResult sameRect(const Rect& got, const Rect& want) {
    if (got.origin.x == want.origin.x && got.origin.y == want.origin.y &&
        got.size.width == want.size.width && got.size.height == want.size.height)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.origin.x << ", " << got.origin.y << ", "
                                         << got.size.width << ", " << got.size.height << ")";
  }
};

}  // namespace

TEST_F(WidgetClipTest, NestedClipsPaintTheIntersectionAndRestoreTheOuterScissor) {
  // outer (10..70) x (10..50), green; inner at (40, 20) in it: (50..100) x
  // (30..80), red. Only (50..70) x (30..50) shows red.
  std::vector<ScissorState> before, inside, after, outside;
  QZWidget* outer = clipped(Rect(10, 10, 60, 40));
  // The z-orders place the probes in the drawing sequence: flood at -2, `before` at -1, the inner
  // widget between, `after` at 1. So `after` reads the state the inner widget leaves behind.
  outer->addChild(flood(Color4B(0, 255, 0, 255)), -2);
  outer->addChild(probe(&before), -1);
  QZWidget* inner = clipped(Rect(40, 20, 50, 50));
  inner->addChild(flood(Color4B(255, 0, 0, 255)));
  inner->addChild(probe(&inside));
  outer->addChild(inner);
  outer->addChild(probe(&after), 1);
  scene()->addChild(outer);
  scene()->addChild(probe(&outside));
  frame();

  EXPECT_TRUE(near(pixel(60, 40), kRed, 0));
  // (50, 30) and (69, 49) are the first and last pixels of the intersection; its upper bounds 70
  // and 50 are exclusive.
  EXPECT_TRUE(near(pixel(50, 30), kRed, 0));
  EXPECT_TRUE(near(pixel(69, 49), kRed, 0));
  EXPECT_TRUE(near(pixel(75, 40), kBlack, 0));  // inner only
  EXPECT_TRUE(near(pixel(60, 55), kBlack, 0));
  EXPECT_TRUE(near(pixel(30, 20), kGreen, 0));  // outer only
  EXPECT_TRUE(near(pixel(49, 29), kGreen, 0));
  EXPECT_TRUE(near(pixel(5, 5), kBlack, 0));

  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(inside.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_TRUE(before[0].enabled);
  EXPECT_TRUE(sameRect(before[0].rect, Rect(10, 10, 60, 40)));
  EXPECT_TRUE(inside[0].enabled);
  EXPECT_TRUE(sameRect(inside[0].rect, Rect(50, 30, 20, 20)));
  EXPECT_TRUE(after[0].enabled);  // restored, not switched off
  EXPECT_TRUE(sameRect(after[0].rect, Rect(10, 10, 60, 40)));
  EXPECT_FALSE(outside[0].enabled);  // the outermost switched it off
}

TEST_F(WidgetClipTest, AChildOutsideItsContainerKeepsTheContainersScissor) {
  std::vector<ScissorState> inside;
  QZWidget* outer = clipped(Rect(10, 10, 30, 30));
  QZWidget* inner = clipped(Rect(50, 0, 20, 20));  // (60..80) x (10..30)
  inner->addChild(flood(Color4B(0, 0, 255, 255)));
  inner->addChild(probe(&inside));
  outer->addChild(inner);
  scene()->addChild(outer);
  frame();
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_TRUE(inside[0].enabled);
  // The container spans x 10..40 and the child starts at 60, so they share no area. What is
  // expected then is the container's rectangle unchanged, not an empty one, which is why the
  // child's flood shows blue inside the container.
  EXPECT_TRUE(sameRect(inside[0].rect, Rect(10, 10, 30, 30)));
  EXPECT_TRUE(near(pixel(20, 20), kBlue, 0));  // drawn under the container's scissor
  EXPECT_TRUE(near(pixel(65, 20), kBlack, 0));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(WidgetClipTest, MirroredAndScaledWidgetsClipToTheirRectangleOnScreen) {
  struct Case {
    const char* name;
    Point position;
    float parentScaleX, scaleX, scaleY;
    Rect want;
  } cases[] = {
      // 30 x 20 widgets.
      {"plain", Point(20, 10), 1, 1, 1, Rect(20, 10, 30, 20)},
      {"mirrored x", Point(100, 10), 1, -1, 1, Rect(70, 10, 30, 20)},
      {"mirrored y", Point(20, 60), 1, 1, -1, Rect(20, 40, 30, 20)},
      {"parent scales 2, child mirrors", Point(100, 5), 2, -1, 1, Rect(40, 5, 60, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScissorState> inside;
    Node* parent = Node::create();
    parent->setScaleX(c.parentScaleX);
    // Dividing by the parent's scale makes c.position the on-screen point. In the last case 100 /
    // 2 = 50 is scaled back to 100, and the mirrored width of 30 * 2 = 60 runs left from there,
    // giving x 40..100.
    QZWidget* w = clipped(Rect(c.position.x / c.parentScaleX, c.position.y, 30, 20));
    w->setScaleX(c.scaleX);
    w->setScaleY(c.scaleY);
    w->addChild(flood(Color4B(255, 0, 0, 255)));
    w->addChild(probe(&inside));
    parent->addChild(w);
    scene()->addChild(parent);
    EXPECT_TRUE(sameRect(w->getViewRect(), c.want));
    frame();
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_TRUE(sameRect(inside[0].rect, c.want));
    const Rect& r = c.want;
    EXPECT_TRUE(near(pixel(int(r.getMinX()) + 1, int(r.getMinY()) + 1), kRed, 0));
    EXPECT_TRUE(near(pixel(int(r.getMaxX()) - 1, int(r.getMaxY()) - 1), kRed, 0));
    EXPECT_TRUE(near(pixel(int(r.getMaxX()) + 1, int(r.getMidY())), kBlack, 0));
    EXPECT_TRUE(near(pixel(int(r.getMinX()) - 1, int(r.getMidY())), kBlack, 0));
    // Without this the widget would still be drawn in later cases: the plain one, (20..50) x
    // (10..30), would turn the last case's black check at (39, 15) red.
    parent->removeFromParent();
  }
}

TEST_F(WidgetClipTest, UnclippedAndHiddenWidgetsLeaveTheScissorAlone) {
  std::vector<ScissorState> inside;
  QZWidget* plain = QZWidget::create(Point(10, 10), Size(10, 10));
  plain->addChild(flood(Color4B(0, 255, 0, 255)));
  plain->addChild(probe(&inside));
  QZWidget* hidden = clipped(Rect(0, 0, 5, 5));
  hidden->setVisible(false);
  hidden->addChild(probe(&inside));
  scene()->addChild(plain);
  scene()->addChild(hidden);
  frame();
  // Both probes write to the same vector, so a single entry shows that the hidden widget's child
  // was not drawn.
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_FALSE(inside[0].enabled);
  // Far outside the plain widget's (10..20) box: the flood gets there because nothing clips it.
  EXPECT_TRUE(near(pixel(100, 80), kGreen, 0));
}
