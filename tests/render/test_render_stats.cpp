// The director's frame statistics: a known scene run through the frame loop
// gives known draw calls, vertices, texture binds and program switches.
#include <gtest/gtest.h>

#include <vector>

#include "RenderTestSupport.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "platform/render/GLView.h"
#include "platform/render/Image.h"
#include "platform/render/GLState.h"
#include "platform/render/LayerColor.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/QuadBatch.h"
#include "platform/render/Scale9Sprite.h"
#include "platform/render/ShaderCache.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteBatchNode.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"

using namespace engine;

namespace {

std::vector<uint8_t> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> p;
  for (int i = 0; i < w * h; ++i) p.insert(p.end(), {r, g, b, 255});
  return p;
}

class StatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rendertest::useView(64, 64);
    director = Director::sharedDirector();
    director->setOpenGLView(GLView::sharedOpenGLView());
  }
  void TearDown() override {
    director->end();
    director->mainLoop(0);
    rendertest::drainPool();
  }
  // Runs the scene for three frames; the second and third must agree (the
  // counters start again each frame), and the second is returned.
  RenderStatistics steadyFrame(Scene* scene) {
    director->runWithScene(scene);
    director->mainLoop(0);
    director->mainLoop(0);
    RenderStatistics second = director->getFrameStatistics();
    director->mainLoop(0);
    const RenderStatistics& third = director->getFrameStatistics();
    EXPECT_EQ(second.drawCalls, third.drawCalls);
    EXPECT_EQ(second.vertices, third.vertices);
    EXPECT_EQ(second.textureBinds, third.textureBinds);
    EXPECT_EQ(second.programSwitches, third.programSwitches);
    EXPECT_EQ(second.distinctTextures, third.distinctTextures);
    return second;
  }

  Director* director = nullptr;
};

Sprite* spriteAt(Texture2D* texture, float x, float y) {
  Sprite* sprite = Sprite::createWithTexture(texture);
  sprite->setPosition(Point(x, y));
  return sprite;
}

// A colour layer, five sprites of two textures (A A B A B), a draw node with
// one triangle and a batch node of three sprites of texture A.
Scene* knownScene() {
  Texture2D* a = rendertest::makeTexture(4, 4, solid(4, 4, 255, 0, 0));
  Texture2D* b = rendertest::makeTexture(4, 4, solid(4, 4, 0, 0, 255));
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(10, 20, 30, 255), 64, 64));
  Texture2D* order[5] = {a, a, b, a, b};
  for (int i = 0; i < 5; ++i) scene->addChild(spriteAt(order[i], 6.f + 10.f * i, 10));
  DrawNode* shape = DrawNode::create();
  const Point triangle[3] = {Point(0, 30), Point(20, 30), Point(10, 40)};
  shape->drawPolygon(triangle, 3, Color4F(1, 1, 1, 1), 0, Color4F(0, 0, 0, 0));
  scene->addChild(shape);
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(a, 4);
  for (int i = 0; i < 3; ++i) batch->addChild(spriteAt(a, 6.f + 10.f * i, 50));
  scene->addChild(batch);
  return scene;
}

}  // namespace

TEST_F(StatisticsTest, KnownSceneGivesKnownCounts) {
  struct Case {
    bool batching;
    unsigned drawCalls, vertices;
  };
  // Each node alone: layer, five sprites, draw node, batch (strips of 4).
  // Batched: the first two sprites (both A) are one indexed draw, every
  // sprite quad is 6 indices.
  const Case cases[] = {{false, 8, 4 + 5 * 4 + 3 + 3 * 6}, {true, 7, 4 + 5 * 6 + 3 + 3 * 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batching ? "batching" : "no batching");
    QuadBatch::setEnabled(c.batching);
    RenderStatistics s = steadyFrame(knownScene());
    EXPECT_EQ(s.drawCalls, c.drawCalls);
    EXPECT_EQ(s.vertices, c.vertices);
    // B, A, B, then A for the batch; the first sprite finds A still bound
    // from the batch of the frame before.
    EXPECT_EQ(s.textureBinds, 4u);
    EXPECT_EQ(s.distinctTextures, 2u);
    // colour, textured, colour (draw node), textured (batch)
    EXPECT_EQ(s.programSwitches, 4u);
  }
  QuadBatch::setEnabled(true);
}

TEST_F(StatisticsTest, QuadsOfOneTextureAreOneDrawUntilSomethingElseDraws) {
  Texture2D* a = rendertest::makeTexture(4, 4, solid(4, 4, 255, 0, 0));
  Texture2D* b = rendertest::makeTexture(4, 4, solid(4, 4, 0, 255, 0));
  Scene* scene = Scene::create();
  // 100 sprites, a batch node and a nine-slice sprite of A: one draw.
  for (int i = 0; i < 100; ++i) scene->addChild(spriteAt(a, float(i % 60), float(i / 10)));
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(a, 4);
  batch->addChild(spriteAt(a, 30, 30));
  scene->addChild(batch);
  Scale9Sprite* nine =
      Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(a, Rect(0, 0, 4, 4)));
  nine->setPreferredSize(Size(20, 10));
  nine->setPosition(Point(40, 40));
  scene->addChild(nine);
  // A draw node ends the batch; then B, then A again under another blend.
  DrawNode* shape = DrawNode::create();
  const Point triangle[3] = {Point(0, 30), Point(20, 30), Point(10, 40)};
  shape->drawPolygon(triangle, 3, Color4F(1, 1, 1, 1), 0, Color4F(0, 0, 0, 0));
  scene->addChild(shape);
  scene->addChild(spriteAt(b, 50, 50));
  Sprite* added = spriteAt(a, 52, 52);
  added->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE});
  scene->addChild(added);
  RenderStatistics s = steadyFrame(scene);
  EXPECT_EQ(s.drawCalls, 4u);
  EXPECT_EQ(s.vertices, (100 + 1 + 9) * 6u + 3 + 6 + 6);
}

TEST_F(StatisticsTest, EmptySceneCountsNothing) {
  RenderStatistics s = steadyFrame(Scene::create());
  EXPECT_EQ(s.drawCalls, 0u);
  EXPECT_EQ(s.vertices, 0u);
  EXPECT_EQ(s.textureBinds, 0u);
  EXPECT_EQ(s.distinctTextures, 0u);
}

// ---- the GL state cache ----

namespace {

class StateCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rendertest::useView(64, 64);
    red = rendertest::makeTexture(8, 8, solid(8, 8, 255, 0, 0));
    blue = rendertest::makeTexture(8, 8, solid(8, 8, 0, 0, 255));
    sprite = spriteAt(red, 32, 32);
    sprite->retain();
  }
  void TearDown() override {
    GLState::setCacheEnabled(true);
    sprite->release();
    rendertest::drainPool();
  }
  RenderStatistics drawCounted() {
    RenderCounters::reset();
    rendertest::drawNode(sprite);
    return RenderCounters::current();
  }
  rendertest::RGBA centre() { return rendertest::pixelAt(32, 32); }

  Texture2D* red = nullptr;
  Texture2D* blue = nullptr;
  Sprite* sprite = nullptr;
};

const rendertest::RGBA kRed{255, 0, 0, 255}, kGreenPixel{0, 255, 0, 255}, kBlackPixel{0, 0, 0, 255},
    kNone{0, 0, 0, 0};

}  // namespace

TEST_F(StateCacheTest, CallsThatChangeNothingAreNotMade) {
  drawCounted();
  RenderStatistics again = drawCounted();
  EXPECT_EQ(again.drawCalls, 1u);
  EXPECT_EQ(again.programSwitches, 0u);
  EXPECT_EQ(again.textureBinds, 0u);
  // Without the cache every frame makes them again.
  GLState::setCacheEnabled(false);
  RenderStatistics uncached = drawCounted();
  EXPECT_EQ(uncached.programSwitches, 1u);
  EXPECT_EQ(uncached.textureBinds, 1u);
  EXPECT_TRUE(rendertest::near(centre(), kRed));
}

TEST_F(StateCacheTest, UniformsAlreadySetAreNotSetAgainUntilTheCacheIsForgotten) {
  drawCounted();
  ASSERT_TRUE(rendertest::near(centre(), kRed));
  // A matrix set behind the cache's back: the cache still believes the
  // program holds the sprite's, so nothing corrects it ...
  ShaderProgram* program = sprite->getShaderProgram();
  const GLfloat zeros[16] = {};
  program->use();
  glUniformMatrix4fv(program->getMVPLocation(), 1, GL_FALSE, zeros);
  drawCounted();
  EXPECT_TRUE(rendertest::near(centre(), kNone));
  // ... until the cache is forgotten.
  GLState::invalidate();
  drawCounted();
  EXPECT_TRUE(rendertest::near(centre(), kRed));
}

TEST_F(StateCacheTest, TheShaderReloadPathForgetsTheCache) {
  drawCounted();
  ASSERT_TRUE(rendertest::near(centre(), kRed));
  // What a lost context leaves: another texture bound, another program.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, blue->getName());
  glUseProgram(0);
  ShaderCache::sharedShaderCache()->reloadDefaultShaders();
  RenderStatistics s = drawCounted();
  EXPECT_EQ(s.textureBinds, 1u);
  EXPECT_EQ(s.programSwitches, 1u);
  EXPECT_TRUE(rendertest::near(centre(), kRed));
}

TEST_F(StateCacheTest, EachTextureUnitIsRememberedApart) {
  RenderCounters::reset();
  GLState::bindTexture2DN(1, blue->getName());
  GLState::bindTexture2DN(0, red->getName());
  GLState::bindTexture2DN(1, blue->getName());
  GLState::bindTexture2DN(0, red->getName());
  EXPECT_EQ(RenderCounters::current().textureBinds, 2u);
  GLint bound = 0;
  glActiveTexture(GL_TEXTURE1);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), blue->getName());
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), red->getName());
}

// ---- nodes that draw nothing make no GL call ----

namespace {

// Nodes that put no pixel on the screen: an empty sprite (a body layer
// without a frame), a sprite scaled to nothing, a transparent sprite, a
// container colour layer, a layer of no size, a bar at 0 % and one of no
// size, a batch of hidden characters.
Scene* invisibleScene(Texture2D* texture) {
  Scene* scene = Scene::create();
  scene->addChild(Sprite::create());
  Sprite* flat = spriteAt(texture, 20, 20);
  flat->setScaleX(0);
  scene->addChild(flat);
  Sprite* clear = spriteAt(texture, 30, 30);
  clear->setOpacity(0);
  scene->addChild(clear);
  Sprite* clearStraight = spriteAt(texture, 34, 30);
  clearStraight->setBlendFunc(kBlendFuncAlphaNonPremultiplied);
  clearStraight->setOpacityModifyRGB(false);
  clearStraight->setOpacity(0);
  scene->addChild(clearStraight);
  scene->addChild(LayerColor::create());
  scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 0, 40));
  ProgressTimer* empty = ProgressTimer::create(spriteAt(texture, 0, 0));
  empty->setType(kProgressTimerTypeBar);
  empty->setPercentage(0);
  scene->addChild(empty);
  ProgressTimer* flatBar =
      ProgressTimer::create(Sprite::createWithTexture(texture, Rect(0, 0, 0, 4)));
  flatBar->setType(kProgressTimerTypeBar);
  flatBar->setPercentage(50);
  scene->addChild(flatBar);
  SpriteBatchNode* hidden = SpriteBatchNode::createWithTexture(texture, 4);
  Sprite* character = spriteAt(texture, 10, 10);
  character->setVisible(false);
  hidden->addChild(character);
  scene->addChild(hidden);
  return scene;
}

}  // namespace

TEST_F(StatisticsTest, NodesThatDrawNothingMakeNoCall) {
  Texture2D* texture = rendertest::makeTexture(4, 4, solid(4, 4, 200, 100, 50));
  RenderStatistics s = steadyFrame(invisibleScene(texture));
  EXPECT_EQ(s.drawCalls, 0u);
  EXPECT_EQ(s.textureBinds, 0u);
  // And nothing was lost: the frame is the clear colour.
  GLView* view = GLView::sharedOpenGLView();
  Image* frame = view->captureFrame();
  ASSERT_NE(frame, nullptr);
  const unsigned char* p = frame->getData();
  for (int i = 0; i < frame->getWidth() * frame->getHeight(); ++i)
    ASSERT_EQ(p[i * 4] + p[i * 4 + 1] + p[i * 4 + 2], 0) << "pixel " << i;
  frame->release();
}

TEST_F(StatisticsTest, ATransparentStencilStillClips) {
  // The stencil shapes the clip whatever its colour: it is drawn.
  Texture2D* texture = rendertest::makeTexture(8, 8, solid(8, 8, 0, 255, 0));
  Sprite* shape = spriteAt(texture, 16, 16);
  shape->setOpacity(0);
  ClippingNode* clip = ClippingNode::create(shape);
  Sprite* content = spriteAt(texture, 16, 16);
  content->setScale(4);
  clip->addChild(content);
  Scene* scene = Scene::create();
  scene->addChild(clip);
  RenderStatistics s = steadyFrame(scene);
  EXPECT_GE(s.drawCalls, 3u);  // the clear quad, the stencil, the content
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(16, 16), kGreenPixel));
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(28, 28), kBlackPixel));
}
