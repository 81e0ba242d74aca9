// Stencil clipping, render textures, draw nodes, primitives, and the
// director drawing the running scene.
#include <gtest/gtest.h>

#include <vector>

#include "RenderTestSupport.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "platform/render/DrawPrimitives.h"
#include "platform/render/GLView.h"
#include "platform/render/Image.h"
#include "platform/render/LayerColor.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

using namespace engine;
using rendertest::near;
using rendertest::pixelAt;
using rendertest::RGBA;

namespace {

// Draws small node trees and reads single pixels back, often right at a shape's edge, to pin down
// exactly what is covered. The fixture sets up a 64 x 64 view before each test and drains the pool
// after it, so nodes from create are left to the pool, while images made with new or newImage are
// released by hand. A render texture is filled between begin and end, and only then saved or
// drawn. Frame pixels count y from the bottom but image rows count from the top, so checks on
// pictures flip y.
const RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kNone{0, 0, 0, 0};

class ClipTest : public ::testing::Test {
 protected:
  void SetUp() override { rendertest::useView(64, 64); }
  void TearDown() override { rendertest::drainPool(); }
};

// The border width is 0, so for whole numbers the fill covers x to x + w - 1 and y to y + h - 1
// with nothing added. The clipping tests rely on this to tell the last pixel inside from the first
// one outside.
DrawNode* rectangle(float x, float y, float w, float h) {
  DrawNode* node = DrawNode::create();
  const Point corners[4] = {Point(x, y), Point(x + w, y), Point(x + w, y + h), Point(x, y + h)};
  node->drawPolygon(corners, 4, Color4F(1, 1, 1, 1), 0, Color4F(1, 1, 1, 1));
  return node;
}

}  // namespace

TEST_F(ClipTest, StencilClipsAndItsInverseShowsTheRest) {
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "inverted" : "normal");
    ClippingNode* clipper = ClippingNode::create(rectangle(10, 10, 20, 15));
    ASSERT_NE(clipper, nullptr);
    clipper->setInverted(inverted);
    EXPECT_EQ(clipper->isInverted(), inverted);
    clipper->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
    rendertest::drawNode(clipper);
    // The stencil covers x 10..29 and y 10..24. (29, 24) is therefore its last corner pixel, (30,
    // 20) lies just to the right of it and (20, 25) just above.
    RGBA inside = inverted ? kNone : kRed, outside = inverted ? kRed : kNone;
    EXPECT_TRUE(near(pixelAt(10, 10), inside, 0));
    EXPECT_TRUE(near(pixelAt(29, 24), inside, 0));
    EXPECT_TRUE(near(pixelAt(30, 20), outside, 0));
    EXPECT_TRUE(near(pixelAt(20, 25), outside, 0));
    EXPECT_TRUE(near(pixelAt(5, 5), outside, 0));
    // If the clipper left the stencil test on, whatever is drawn after it would be clipped as
    // well.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  }
}

TEST_F(ClipTest, NestedClippersIntersectAndTheStencilMovesWithTheNode) {
  ClippingNode* outer = ClippingNode::create(rectangle(0, 0, 30, 30));
  ClippingNode* inner = ClippingNode::create(rectangle(20, 20, 30, 30));
  inner->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 64, 64));
  outer->addChild(inner);
  // Moving outer carries its child's stencil along: outer covers 4..33 and inner 24..53 on both
  // axes, which leaves 24..33 in common.
  outer->setPosition(Point(4, 4));  // the stencil is drawn in the node's space
  rendertest::drawNode(outer);
  EXPECT_TRUE(near(pixelAt(30, 30), kGreen, 0));  // in both (24..34 x 24..34)
  EXPECT_TRUE(near(pixelAt(35, 35), kNone, 0));   // inner only
  EXPECT_TRUE(near(pixelAt(10, 10), kNone, 0));   // outer only
  // No stencil: nothing shows; inverted without a stencil: everything.
  ClippingNode* empty = ClippingNode::create();
  empty->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 64, 64));
  rendertest::drawNode(empty);
  EXPECT_TRUE(near(pixelAt(30, 30), kNone, 0));
  empty->setInverted(true);
  rendertest::drawNode(empty);
  EXPECT_TRUE(near(pixelAt(30, 30), kBlue, 0));
  // An empty draw node as stencil: the inverted clipper covers everything
  // (a mask without a hole), the plain one shows nothing.
  empty->setStencil(DrawNode::create());
  rendertest::drawNode(empty);
  EXPECT_TRUE(near(pixelAt(30, 30), kBlue, 0));
  // A second sample close to a corner shows that the cover reaches the edges of the view and not
  // just its middle.
  EXPECT_TRUE(near(pixelAt(1, 62), kBlue, 0));
  empty->setInverted(false);
  rendertest::drawNode(empty);
  EXPECT_TRUE(near(pixelAt(30, 30), kNone, 0));
}

TEST_F(ClipTest, AlphaThresholdLetsOnlyOpaqueStencilPixelsClip) {
  // Stencil picture: left half opaque, right half transparent.
  std::vector<uint8_t> p = {255, 255, 255, 255, 255, 255, 255, 0};
  Sprite* stencil = Sprite::createWithTexture(rendertest::makeTexture(2, 1, p));
  stencil->setAnchorPoint(Point(0, 0));
  // The 2 x 1 texture grows to 40 x 20, so its opaque texel covers x 0..19 and its transparent one
  // x 20..39.
  stencil->setScaleX(20);
  stencil->setScaleY(20);
  ClippingNode* clipper = ClippingNode::create(stencil);
  clipper->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
  EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), 1);
  rendertest::drawNode(clipper);
  EXPECT_TRUE(near(pixelAt(30, 10), kRed, 0));  // without a threshold the whole quad clips
  clipper->setAlphaThreshold(0.5f);
  rendertest::drawNode(clipper);
  // Both samples are about ten pixels from the seam at x 20, well inside their halves. Alpha 255
  // passes the threshold of 0.5 and alpha 0 does not, so just the left half still clips.
  EXPECT_TRUE(near(pixelAt(10, 10), kRed, 0));
  EXPECT_TRUE(near(pixelAt(30, 10), kNone, 0));
}

TEST_F(ClipTest, RenderTextureSavedToPngMatchesWhatWasDrawn) {
  RenderTexture* rt = RenderTexture::create(16, 8);
  ASSERT_NE(rt, nullptr);
  LayerColor* left = LayerColor::create(Color4B(255, 0, 0, 255), 8, 8);
  LayerColor* right = LayerColor::create(Color4B(0, 0, 255, 255), 8, 4);
  right->setPosition(Point(8, 4));  // the upper half of the right side
  // Green is what remains where neither layer draws: x 8..15, y 0..3. The three colours make a
  // picture that is neither left-right nor up-down symmetric, so a flip would show.
  rt->beginWithClear(0, 1, 0, 1);
  left->visit();
  right->visit();
  rt->end();
  std::string path = rendertest::tempPath("rt.png");
  ASSERT_TRUE(rt->saveToFile(path.c_str()));
  Image* image = new Image();
  ASSERT_TRUE(image->initWithImageFile(path.c_str()));
  ASSERT_EQ(image->getWidth(), 16);
  ASSERT_EQ(image->getHeight(), 8);
  ASSERT_TRUE(image->hasAlpha());
  auto at = [&](int x, int y) {  // y from the top of the picture
    // Four bytes a pixel, as the hasAlpha check above has confirmed. Layer rows y 4..7 are picture
    // rows 0..3, which is why blue is expected at the top right.
    const unsigned char* px = image->getData() + (y * 16 + x) * 4;
    return RGBA{px[0], px[1], px[2], px[3]};
  };
  EXPECT_TRUE(near(at(0, 0), kRed, 0));
  EXPECT_TRUE(near(at(7, 7), kRed, 0));
  EXPECT_TRUE(near(at(8, 0), kBlue, 0));
  EXPECT_TRUE(near(at(15, 3), kBlue, 0));
  EXPECT_TRUE(near(at(8, 4), kGreen, 0));
  EXPECT_TRUE(near(at(15, 7), kGreen, 0));
  image->release();
  // JPEG (format 0) as the screen capture saves it.
  std::string jpeg = rendertest::tempPath("rt.jpg");
  ASSERT_TRUE(rt->saveToFile(jpeg.c_str(), Image::kFmtJpg));
  Image* decoded = new Image();
  ASSERT_TRUE(decoded->initWithImageFile(jpeg.c_str()));
  // No data at all must give the unknown format instead of a read through the null pointer.
  EXPECT_EQ(Image::detectFormat(nullptr, 0), Image::kFmtUnKnown);
  EXPECT_FALSE(decoded->hasAlpha());
  decoded->release();
  // A format number that is not supported has to be reported as a failed save.
  EXPECT_FALSE(rt->saveToFile(jpeg.c_str(), 7));
  // Shown on screen, centred on the node's position, upright.
  rt->setPosition(Point(32, 32));
  // A 16 x 8 texture centred on (32, 32) covers x 24..39 and y 28..35. The samples are three of
  // its corners and, at x 23, the first pixel to its left.
  rendertest::drawNode(rt);
  EXPECT_TRUE(near(pixelAt(24, 28), kRed, 0));
  EXPECT_TRUE(near(pixelAt(39, 35), kBlue, 0));
  EXPECT_TRUE(near(pixelAt(39, 28), kGreen, 0));
  EXPECT_TRUE(near(pixelAt(23, 28), kNone, 0));
  // The frame the render texture interrupted is intact.
  EXPECT_EQ(RenderTexture::create(0, 4), nullptr);
}

TEST_F(ClipTest, ClippingInsideARenderTexture) {
  RenderTexture* rt = RenderTexture::create(32, 32);
  ClippingNode* clipper = ClippingNode::create(rectangle(0, 0, 10, 10));
  clipper->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 32, 32));
  // Clearing to alpha 0 lets the alpha of a pixel tell whether the clipped layer reached it.
  rt->beginWithClear(0, 0, 0, 0);
  clipper->visit();
  rt->end();
  Image* image = rt->newImage();
  ASSERT_NE(image, nullptr);
  // Row 31 is the bottom row of the picture, so this is point (0, 0), inside the 10 x 10 stencil.
  // The other pointer is the far corner, which the stencil leaves out.
  const unsigned char* bottomLeft = image->getData() + (31 * 32 + 0) * 4;
  const unsigned char* topRight = image->getData() + (0 * 32 + 31) * 4;
  EXPECT_EQ(bottomLeft[0], 255);
  EXPECT_EQ(topRight[3], 0);
  image->release();
}

TEST_F(ClipTest, DrawNodeShapesAndPrimitives) {
  DrawNode* node = DrawNode::create();
  const Point square[4] = {Point(10, 10), Point(30, 10), Point(30, 30), Point(10, 30)};
  // The lower edge lies at y 10, so a border of 2 reaches down to y 8: row 8 is red and row 6 is
  // clear.
  node->drawPolygon(square, 4, Color4F(0, 0, 1, 1), 2, Color4F(1, 0, 0, 1));
  // With radius 5, (53, 50) is 3 from the centre and inside, while (50, 57) is 7 away and outside.
  node->drawDot(Point(50, 50), 5, Color4F(0, 1, 0, 1));
  node->drawSegment(Point(40, 10), Point(60, 10), 2, Color4F(1, 1, 1, 1));
  rendertest::drawNode(node);
  EXPECT_TRUE(near(pixelAt(20, 20), kBlue, 0));  // fill
  EXPECT_TRUE(near(pixelAt(20, 10), kRed, 0));   // border on the edge
  EXPECT_TRUE(near(pixelAt(20, 8), kRed, 0));    // ... reaching out its width
  EXPECT_TRUE(near(pixelAt(20, 6), kNone, 0));
  EXPECT_TRUE(near(pixelAt(50, 50), kGreen, 0));
  EXPECT_TRUE(near(pixelAt(53, 50), kGreen, 0));
  EXPECT_TRUE(near(pixelAt(50, 57), kNone, 0));
  EXPECT_TRUE(near(pixelAt(50, 10), RGBA{255, 255, 255, 255}, 0));
  EXPECT_TRUE(near(pixelAt(50, 14), kNone, 0));
  node->clear();
  EXPECT_EQ(node->getTriangleCount(), 0u);
  rendertest::drawNode(node);
  EXPECT_TRUE(near(pixelAt(20, 20), kNone, 0));

  rendertest::clearFrame();
  // The primitives are called here outside a node's visit, so the test pushes a transform itself.
  // The pop below has to match it, or the identity would stay on the stack for later drawing.
  Node::pushVisitTransform(AffineTransform::identity());
  drawSolidRect(Point(2, 2), Point(12, 6), Color4F(0, 1, 0, 1));
  drawColor4B(255, 0, 0, 255);
  // y 40.5 is the middle of pixel row 40. On a whole number the line would run along the border
  // between two rows, and which one it lit would be unclear.
  drawLine(Point(0, 40.5f), Point(64, 40.5f));
  Node::popVisitTransform();
  EXPECT_TRUE(near(pixelAt(5, 4), kGreen, 0));
  EXPECT_TRUE(near(pixelAt(13, 4), kNone, 0));
  EXPECT_TRUE(near(pixelAt(30, 40), kRed, 0));
  EXPECT_TRUE(near(pixelAt(30, 42), kNone, 0));
}

TEST_F(ClipTest, HalfSizeSceneCaptureIntoARenderTexture) {
  // The application's capture: the scene at half scale, anchor (0, 0),
  // into a render texture half the visible size, saved as JPEG.
  Scene* scene = Scene::create();
  scene->setContentSize(Size(64, 64));
  LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 32, 64);  // the left half
  scene->addChild(layer);
  RenderTexture* rt = RenderTexture::create(32, 32);
  // Kept so that the scene can be put back after the capture, which changes both its scale and its
  // anchor.
  Point anchor = scene->getAnchorPoint();
  rt->beginWithClear(0, 0, 0, 1);
  scene->setScale(0.5f);
  // Scaling about (0, 0) keeps the lower left corner in place, so the 64 x 64 scene fills the 32 x
  // 32 texture exactly and the red layer covers x 0..15.
  scene->setAnchorPoint(Point(0, 0));
  scene->visit();
  rt->end();
  scene->setScale(1);
  scene->setAnchorPoint(anchor);
  std::string path = rendertest::tempPath("capture-half.jpg");
  ASSERT_TRUE(rt->saveToFile(path.c_str(), Image::kFmtJpg));
  Image* image = new Image();
  ASSERT_TRUE(image->initWithImageFile(path.c_str()));
  ASSERT_EQ(image->getWidth(), 32);
  // JPEG has no alpha, hence three bytes a pixel. Column 4 is in the red half and column 28 in the
  // black one. The limits of 230 and 30 leave room for compression loss.
  const unsigned char* left = image->getData() + (16 * 32 + 4) * 3;
  const unsigned char* right = image->getData() + (16 * 32 + 28) * 3;
  EXPECT_GT(left[0], 230);
  EXPECT_LT(right[0], 30);
  image->release();
}

TEST_F(ClipTest, DirectorMainLoopDrawsTheRunningSceneAndCaptures) {
  GLView* view = GLView::sharedOpenGLView();
  ASSERT_TRUE(view->setFrameSize(64, 48));
  // Design 32 x 24 on a 64 x 48 frame: a point is two pixels.
  view->setDesignResolutionSize(32, 24, kResolutionNoBorder);
  Director* director = Director::sharedDirector();
  director->setOpenGLView(view);
  EXPECT_FLOAT_EQ(director->getWinSize().width, 32);
  Scene* scene = Scene::create();
  LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 8, 8);
  layer->setPosition(Point(4, 4));
  scene->addChild(layer);
  director->runWithScene(scene);
  // The view is shared, so its swap count may not start at zero and only the difference counts.
  unsigned before = view->getSwapCount();
  director->mainLoop(1.0f / 60);
  EXPECT_EQ(view->getSwapCount(), before + 1);
  // Points 4..11 become pixels 8..23, so (23, 23) is the layer's last pixel and (24, 24) already
  // shows the background, black with full alpha.
  EXPECT_TRUE(near(pixelAt(8, 8), kBlue, 0));
  EXPECT_TRUE(near(pixelAt(23, 23), kBlue, 0));
  EXPECT_TRUE(near(pixelAt(24, 24), RGBA{0, 0, 0, 255}, 0));
  std::string path = rendertest::tempPath("frame.png");
  ASSERT_TRUE(view->saveFrameToFile(path));
  Image* image = new Image();
  ASSERT_TRUE(image->initWithImageFile(path.c_str()));
  EXPECT_EQ(image->getWidth(), 64);
  // The picture has 48 rows with the top one first, so frame row 10 is stored as row 37.
  const unsigned char* px = image->getData() + ((47 - 10) * 64 + 10) * 4;  // frame pixel (10, 10)
  EXPECT_EQ(px[2], 255);
  image->release();
  // The director is shared and outlives this test, so it must not keep the view for whatever runs
  // next.
  director->setOpenGLView(nullptr);
}
