// Quad batching draws every pixel as drawing each node alone does: the same
// scenes (sprites of every kind with other nodes between them, the widget
// demo's screen, a crowd of 300 fighting actors) are captured with batching
// on and off and compared byte for byte; batching makes far fewer calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "platform/render/GLView.h"
#include "platform/render/Image.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/LayerColor.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/QuadBatch.h"
#include "platform/render/RenderStatistics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Scale9Sprite.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteBatchNode.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "tests/render/ActorCrowd.h"
#include "tools/qzhost/WidgetDemoApplication.h"

using namespace engine;

namespace {

struct Capture {
  std::vector<uint8_t> pixels;
  RenderStatistics stats;
};

// Draws the frame once to settle (textures made on first draw), then
// again counted, and reads it back.
Capture capture(bool batching, const std::function<void()>& drawFrame) {
  QuadBatch::setEnabled(batching);
  drawFrame();
  RenderCounters::reset();
  drawFrame();
  Capture c;
  c.stats = RenderCounters::current();
  Image* image = GLView::sharedOpenGLView()->captureFrame();
  EXPECT_NE(image, nullptr);
  if (image) {
    c.pixels.assign(image->getData(), image->getData() + image->getDataLen());
    image->release();
  }
  QuadBatch::setEnabled(true);
  return c;
}

// Every byte the same; the first that differs is named.
::testing::AssertionResult samePixels(const Capture& a, const Capture& b, int width) {
  if (a.pixels.size() != b.pixels.size())
    return ::testing::AssertionFailure() << "sizes " << a.pixels.size() << " / " << b.pixels.size();
  for (size_t i = 0; i < a.pixels.size(); ++i)
    if (a.pixels[i] != b.pixels[i]) {
      size_t pixel = i / 4;
      return ::testing::AssertionFailure()
             << "pixel (" << pixel % width << ", " << pixel / width << ") channel " << i % 4 << ": "
             << int(a.pixels[i]) << " / " << int(b.pixels[i]);
    }
  return ::testing::AssertionSuccess();
}

bool drewSomething(const Capture& c) {
  for (size_t i = 0; i < c.pixels.size(); i += 4)
    if (c.pixels[i] || c.pixels[i + 1] || c.pixels[i + 2]) return true;
  return false;
}

std::vector<uint8_t> pattern(int w, int h, uint8_t alpha, int seed) {
  std::vector<uint8_t> p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.insert(p.end(), {static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h),
                         static_cast<uint8_t>((seed * 97 + x * y) & 255), alpha});
  return p;
}

void drawRoot(Node* root) {
  rendertest::drawNode(root, 0.1f, 0.2f, 0.3f, 1);
}

// Sprites of two textures with rotation, scale, skew, flips, colour and
// opacity under three blends, untextured quads, a batch node, nine-slice
// sprites, a text label, bars, a draw node and a colour layer between
// them, a clipped group and a render texture's sprite.
Node* spriteScene() {
  Texture2D* a = rendertest::makeTexture(16, 16, pattern(16, 16, 255, 1));
  Texture2D* b = rendertest::makeTexture(16, 8, pattern(16, 8, 160, 2));
  a->setAntiAliasTexParameters();
  Node* root = Node::create();
  for (int i = 0; i < 60; ++i) {
    Sprite* s = Sprite::createWithTexture(i % 7 == 3 ? b : a);
    s->setPosition(Point(10.f + float(i % 10) * 23.7f, 12.f + float(i / 10) * 19.3f));
    s->setRotation(float(i * 13));
    s->setScaleX(0.5f + float(i % 4) * 0.4f);
    s->setScaleY(i % 5 == 0 ? -1.2f : 0.9f);
    if (i % 6 == 1) s->setSkewX(15);
    s->setFlipX(i % 3 == 0);
    s->setFlipY(i % 4 == 1);
    s->setColor(Color3B(static_cast<uint8_t>(255 - i * 3), 200, static_cast<uint8_t>(i * 4)));
    s->setOpacity(static_cast<uint8_t>(120 + i * 2));
    if (i % 9 == 4) s->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE});
    if (i % 11 == 5) s->setBlendFunc(kBlendFuncAlphaNonPremultiplied);
    root->addChild(s, i % 3 - 1);
  }
  Sprite* plain = Sprite::create();
  plain->setTextureRect(Rect(0, 0, 30, 12));
  plain->setColor(Color3B(255, 128, 0));
  plain->setPosition(Point(200, 40));
  root->addChild(plain);
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(a, 8);
  for (int i = 0; i < 5; ++i) {
    Sprite* s = Sprite::createWithTexture(a);
    s->setPosition(Point(30.f + float(i) * 17.f, 150));
    s->setRotation(float(i * 20));
    batch->addChild(s);
  }
  batch->setPosition(Point(3.5f, -2.25f));
  root->addChild(batch);
  for (int i = 0; i < 3; ++i) {
    Scale9Sprite* nine = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(a, Rect(0, 0, 16, 16)), Rect(4, 4, 8, 8));
    nine->setPreferredSize(Size(40.f + float(i) * 13, 22));
    nine->setPosition(Point(170.f + float(i) * 20, 170.f - float(i) * 30));
    nine->setOpacity(200);
    root->addChild(nine);
  }
  LabelTTF* text = LabelTTF::create("Batched 123", "", 14);
  text->setPosition(Point(120, 200));
  text->setColor(Color3B(255, 255, 0));
  root->addChild(text);
  ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(b));
  bar->setType(kProgressTimerTypeBar);
  bar->setMidpoint(Point(0, 0));
  bar->setBarChangeRate(Point(1, 0));
  bar->setPercentage(70);
  bar->setPosition(Point(60, 220));
  root->addChild(bar);
  ProgressTimer* radial = ProgressTimer::create(Sprite::createWithTexture(a));
  radial->setPercentage(35);
  radial->setPosition(Point(90, 220));
  root->addChild(radial);
  DrawNode* shape = DrawNode::create();
  shape->drawDot(Point(140, 100), 9, Color4F(0, 1, 0, 0.5f));
  root->addChild(shape, 0);
  LayerColor* tint = LayerColor::create(Color4B(255, 0, 0, 60), 50, 40);
  tint->setPosition(Point(100, 60));
  root->addChild(tint, 0);
  Sprite* stencil = Sprite::createWithTexture(a);
  stencil->setScale(3);
  stencil->setPosition(Point(220, 220));
  ClippingNode* clip = ClippingNode::create(stencil);
  for (int i = 0; i < 4; ++i) {
    Sprite* s = Sprite::createWithTexture(i % 2 ? b : a);
    s->setPosition(Point(205.f + float(i) * 10, 210.f + float(i) * 7));
    s->setScale(2);
    clip->addChild(s);
  }
  root->addChild(clip);
  RenderTexture* target = RenderTexture::create(32, 32, kTexture2DPixelFormat_RGBA8888);
  target->beginWithClear(0, 0, 1, 0.5f);
  Sprite* inside = Sprite::createWithTexture(b);
  inside->setPosition(Point(16, 16));
  inside->visit();
  target->end();
  target->setPosition(Point(40, 240));
  root->addChild(target);
  return root;
}

}  // namespace

TEST(QuadBatching, SpritesOfEveryKindDrawTheSamePixels) {
  rendertest::useView(256, 256);
  Node* root = spriteScene();
  Capture alone = capture(false, [&] { drawRoot(root); });
  Capture batched = capture(true, [&] { drawRoot(root); });
  EXPECT_TRUE(drewSomething(alone));
  EXPECT_TRUE(samePixels(alone, batched, 256));
  EXPECT_LT(batched.stats.drawCalls, alone.stats.drawCalls);
  rendertest::drainPool();
}

TEST(QuadBatching, TheCrowdOfFightingActorsDrawsTheSamePixels) {
  rendertest::useView(512, 512);
  rendertest::ActorCrowd world;
  Node* crowd = world.crowd(false, true);
  Capture alone = capture(false, [&] { drawRoot(crowd); });
  Capture batched = capture(true, [&] { drawRoot(crowd); });
  EXPECT_TRUE(drewSomething(alone));
  EXPECT_TRUE(samePixels(alone, batched, 512));
  // Each actor's quads change texture from one to the next (atlas, body
  // frames, its own name textures), so what batching merges here is little;
  // what draws nothing makes no call. Within three draws per distinct
  // texture bound.
  EXPECT_LE(batched.stats.drawCalls, 3 * batched.stats.distinctTextures);
  EXPECT_LE(batched.stats.drawCalls, alone.stats.drawCalls);
  crowd->removeAllChildrenWithCleanup(true);
  crowd->release();
}

TEST(QuadBatching, TheWidgetDemoScreenDrawsTheSamePixels) {
  const char* binary = std::getenv("QZ_BINARY_DIR");
  ASSERT_NE(binary, nullptr);
  rendertest::useView(800, 480);
  Director* director = Director::sharedDirector();
  director->setOpenGLView(GLView::sharedOpenGLView());
  qzhost::WidgetDemoApplication demo(std::string(binary) + "/demo-assets/widgets");
  ASSERT_EQ(demo.run(), 0);
  Capture alone = capture(false, [&] { director->mainLoop(0); });
  Capture batched = capture(true, [&] { director->mainLoop(0); });
  EXPECT_TRUE(drewSomething(alone));
  EXPECT_TRUE(samePixels(alone, batched, 800));
  EXPECT_LT(batched.stats.drawCalls, alone.stats.drawCalls);
  director->end();
  director->mainLoop(0);
}

// Bars of progress timers go into the batch of the sprites around them:
// bars of every midpoint, change rate, percentage and direction, coloured,
// under rotated, scaled and skewed parents and two blends, each between two
// sprites of its texture, draw the pixels each bar draws alone, in one call
// per run of the same texture and blend.
TEST(QuadBatching, BarsOfProgressTimersJoinTheBatchOfTheirNeighbours) {
  rendertest::useView(256, 256);
  Texture2D* texture = rendertest::makeTexture(16, 8, pattern(16, 8, 200, 3));
  texture->setAntiAliasTexParameters();
  struct Bar {
    float midX, midY, rateX, rateY, percent;
    bool reverse;
  } bars[] = {{0, 0, 1, 0, 70, false},       {1, 0, 1, 0, 70, false},
              {0, 0, 0, 1, 33, false},       {0, 1, 0, 1, 33, false},
              {0.5f, 0.5f, 1, 1, 50, false}, {0, 0, 1, 0, 100, false},
              {0, 0, 1, 0, 0.5f, false},     {0, 0, 0.3f, 0.7f, 41, false},
              {0, 0, 1, 0, 25, true},        {0.2f, 0.8f, 1, 1, 12.5f, true}};
  Node* root = Node::create();
  int i = 0;
  for (const Bar& b : bars) {
    Node* group = Node::create();
    group->setPosition(Point(20.f + float(i % 5) * 47.3f, 30.f + float(i / 5) * 90.7f));
    group->setRotation(float(i * 17));
    group->setScaleX(1.5f + float(i % 3) * 0.7f);
    group->setScaleY(i % 4 == 1 ? -2.1f : 1.8f);
    if (i % 3 == 2) group->setSkewY(12);
    Sprite* before = Sprite::createWithTexture(texture);
    before->setPosition(Point(0, -12));
    group->addChild(before);
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(texture));
    bar->setType(kProgressTimerTypeBar);
    bar->setMidpoint(Point(b.midX, b.midY));
    bar->setBarChangeRate(Point(b.rateX, b.rateY));
    bar->setReverseProgress(b.reverse);
    bar->setPercentage(b.percent);
    bar->setColor(Color3B(255, static_cast<uint8_t>(120 + i * 10), 40));
    bar->setOpacity(static_cast<uint8_t>(150 + i * 10));
    if (i % 4 == 3) bar->getSprite()->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE});
    bar->setPosition(Point(0.25f, 0.5f));
    group->addChild(bar);
    Sprite* after = Sprite::createWithTexture(texture);
    after->setPosition(Point(3, 12));
    group->addChild(after);
    root->addChild(group);
    ++i;
  }
  Capture alone = capture(false, [&] { drawRoot(root); });
  Capture batched = capture(true, [&] { drawRoot(root); });
  EXPECT_TRUE(drewSomething(alone));
  EXPECT_TRUE(samePixels(alone, batched, 256));
  // Alone: three draws a group. Batched: the groups run together but for
  // the two additive bars, which split the run into five.
  EXPECT_EQ(alone.stats.drawCalls, 30u);
  EXPECT_EQ(batched.stats.drawCalls, 5u);
  rendertest::drainPool();
}
