// The GL view: design resolution policies, visible area, scissor in points.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/GLView.h"
#include "platform/render/Image.h"

#include <algorithm>

using engine::GLView;
using rendertest::pixelAt;
using rendertest::RGBA;

// No-border takes the larger of the two frame to design ratios, show-all the smaller, and
// exact-fit keeps one for each axis. For 1024 x 768 over 800 x 480 the ratios are 1.28 and 1.6.
// No-border scales by 1.6, so 1024 / 1.6 = 640 points of the width stay visible, and the cropped
// 160 are shared by both sides, which puts the origin at 80.
TEST(GLViewTest, DesignResolutionPoliciesGiveScaleVisibleSizeAndOrigin) {
  struct Case {
    float frameW, frameH, designW, designH;
    int policy;
    float scaleX, scaleY, visibleW, visibleH, originX, originY;
  } cases[] = {
      // The game's own choice: cover the frame, crop what overflows.
      {1280, 720, 1280.0f * 480 / 720, 512, engine::kResolutionNoBorder, 1.5f, 1.5f,
       1280.0f * 480 / 720, 480, 0, 16},
      {800, 480, 800, 480, engine::kResolutionNoBorder, 1, 1, 800, 480, 0, 0},
      {1024, 768, 800, 480, engine::kResolutionNoBorder, 1.6f, 1.6f, 640, 480, 80, 0},
      {1024, 768, 800, 480, engine::kResolutionShowAll, 1.28f, 1.28f, 800, 480, 0, 0},
      {1024, 768, 800, 480, engine::kResolutionExactFit, 1.28f, 1.6f, 800, 480, 0, 0},
  };
  GLView* view = GLView::sharedOpenGLView();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frameW << "x" << c.frameH << " policy " << c.policy);
    // The view is shared and keeps its sizes between cases, so each case sets both, the frame
    // first because the scale is worked out from the two together.
    ASSERT_TRUE(view->setFrameSize(c.frameW, c.frameH));
    view->setDesignResolutionSize(c.designW, c.designH, c.policy);
    EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
    // The first design width is 853.33, which a float cannot hold exactly, hence the small
    // tolerance on sizes and origins.
    EXPECT_NEAR(view->getVisibleSize().width, c.visibleW, 1e-3);
    EXPECT_NEAR(view->getVisibleSize().height, c.visibleH, 1e-3);
    EXPECT_NEAR(view->getVisibleOrigin().x, c.originX, 1e-3);
    EXPECT_NEAR(view->getVisibleOrigin().y, c.originY, 1e-3);
    EXPECT_FLOAT_EQ(view->getFrameSize().width, c.frameW);
  }
}

TEST(GLViewTest, RefusesBadDesignResolution) {
  GLView* view = GLView::sharedOpenGLView();
  ASSERT_TRUE(view->setFrameSize(64, 64));
  // A good setting goes in first. The setter's result is not looked at here, so a refusal shows
  // only in these values staying as they are: width 0 would change the width, policy 7 the policy.
  view->setDesignResolutionSize(32, 32, engine::kResolutionExactFit);
  view->setDesignResolutionSize(0, 32, engine::kResolutionExactFit);
  view->setDesignResolutionSize(32, 32, 7);
  EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 32);
  EXPECT_EQ(view->getResolutionPolicy(), engine::kResolutionExactFit);
  EXPECT_FALSE(view->setFrameSize(0, 10));
}

TEST(GLViewTest, ScissorInPointsClipsAndReadsBackInPoints) {
  rendertest::useView(64, 64);
  GLView* view = GLView::sharedOpenGLView();
  // Design 32 x 32 on a 64 x 64 frame: one point is two pixels.
  view->setDesignResolutionSize(32, 32, engine::kResolutionExactFit);
  EXPECT_FALSE(view->isScissorEnabled());
  // The switch is thrown by a plain GL call, not through the view, and the view must still report
  // it.
  glEnable(GL_SCISSOR_TEST);
  // In pixels the box starts at (8, 16) and is 20 x 12, so it covers x 8 to 27 and y 16 to 27.
  view->setScissorInPoints(4, 8, 10, 6);
  EXPECT_TRUE(view->isScissorEnabled());
  engine::Rect box = view->getScissorRect();
  EXPECT_FLOAT_EQ(box.origin.x, 4);
  EXPECT_FLOAT_EQ(box.origin.y, 8);
  EXPECT_FLOAT_EQ(box.size.width, 10);
  EXPECT_FLOAT_EQ(box.size.height, 6);
  glClearColor(1, 0, 0, 1);
  // A clear obeys the scissor box, so it paints exactly the pixels that a clipped draw could
  // reach.
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  EXPECT_FALSE(view->isScissorEnabled());
  EXPECT_TRUE(rendertest::near(pixelAt(8, 16), RGBA{255, 0, 0, 255}, 0));   // first pixel inside
  EXPECT_TRUE(rendertest::near(pixelAt(27, 27), RGBA{255, 0, 0, 255}, 0));  // last pixel inside
  // These three lie one pixel outside the left, right and top edges, so a box rounded outwards
  // would show.
  EXPECT_TRUE(rendertest::near(pixelAt(7, 16), RGBA{0, 0, 0, 0}, 0));
  EXPECT_TRUE(rendertest::near(pixelAt(28, 20), RGBA{0, 0, 0, 0}, 0));
  EXPECT_TRUE(rendertest::near(pixelAt(10, 28), RGBA{0, 0, 0, 0}, 0));
}

TEST(GLViewTest, NestedScissorKeepsTheIntersectionAndRestoresTheOuter) {
  rendertest::useView(64, 64);
  GLView* view = GLView::sharedOpenGLView();
  // Outer clip (10, 10, 30, 30), inner wants (30, 20, 30, 10): the widget
  // rule intersects them and restores the outer rectangle afterwards.
  glEnable(GL_SCISSOR_TEST);
  view->setScissorInPoints(10, 10, 30, 30);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(view->isScissorEnabled());
  // Read before the inner box is set: GL holds one scissor box, so this copy is all there is to
  // restore from.
  engine::Rect outer = view->getScissorRect();
  // The edges come out as left 30, bottom 20, right 40 and top 30, a box of 10 x 10. Without the
  // intersection the inner box would reach x 60 and paint pixel (45, 25), which the outer clip
  // excludes.
  float left = std::max(outer.getMinX(), 30.0f), bottom = std::max(outer.getMinY(), 20.0f);
  float right = std::min(outer.getMaxX(), 60.0f), top = std::min(outer.getMaxY(), 30.0f);
  view->setScissorInPoints(left, bottom, right - left, top - bottom);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  view->setScissorInPoints(outer.origin.x, outer.origin.y, outer.size.width, outer.size.height);
  EXPECT_FLOAT_EQ(view->getScissorRect().origin.x, 10);
  glDisable(GL_SCISSOR_TEST);
  EXPECT_TRUE(rendertest::near(pixelAt(35, 25), RGBA{0, 255, 0, 255}, 0));  // in both
  EXPECT_TRUE(rendertest::near(pixelAt(45, 25), RGBA{0, 0, 0, 0}, 0));      // inner only: clipped
  EXPECT_TRUE(rendertest::near(pixelAt(15, 15), RGBA{0, 0, 255, 255}, 0));  // outer only
}

TEST(GLViewTest, KeyboardSwitchIsRecorded) {
  GLView* view = GLView::sharedOpenGLView();
  // The count belongs to the shared view and may already be above zero, so the test compares
  // against it; showing and hiding add one each.
  int before = view->getKeyboardSwitchCount();
  view->setIMEKeyboardState(true);
  EXPECT_TRUE(view->isKeyboardShown());
  view->setIMEKeyboardState(false);
  EXPECT_FALSE(view->isKeyboardShown());
  EXPECT_EQ(view->getKeyboardSwitchCount(), before + 2);
}

TEST(GLViewTest, CaptureFrameReadsTopRowFirstAndSavesPng) {
  rendertest::useView(8, 4);
  glEnable(GL_SCISSOR_TEST);
  // This is a raw GL box in pixels, with y counted from the bottom, so row 3 of 4 is the top one.
  glScissor(0, 3, 8, 1);  // the top row of the frame
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  GLView* view = GLView::sharedOpenGLView();
  engine::Image* image = view->captureFrame();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), 8);
  EXPECT_EQ(image->getHeight(), 4);
  // Yellow has red 255 and blue 0, so finding it at the very start of the data shows that the top
  // row comes first.
  EXPECT_EQ(image->getData()[0], 255);
  EXPECT_EQ(image->getData()[2], 0);
  // Three rows of 8 pixels at 4 bytes each put the bottom row at byte 96, outside the cleared
  // strip.
  EXPECT_EQ(image->getData()[8 * 4 * 3 + 0], 0);  // bottom row
  // The caller owns the captured image and must release it. Saving below needs only the view.
  image->release();
  std::string path = rendertest::tempPath("capture.png");
  ASSERT_TRUE(view->saveFrameToFile(path));
  engine::Image* loaded = new engine::Image();
  ASSERT_TRUE(loaded->initWithImageFile(path.c_str()));
  EXPECT_EQ(loaded->getWidth(), 8);
  // Green of the first pixel, so the top row is still first after the trip through the file.
  EXPECT_EQ(loaded->getData()[1], 255);
  loaded->release();
}
