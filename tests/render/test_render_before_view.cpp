// Nodes made before the GL view exists (no context yet) draw once it does;
// uploads without a context fail instead of pretending.
#include <gtest/gtest.h>

#include <vector>

#include "RenderTestSupport.h"
#include "platform/render/ShaderCache.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

using namespace engine;

// Makes a texture and a sprite while there is no GL context, checks what they hold in that state,
// then calls useView and draws the same sprite. Everything above useView depends on there being no
// context, so the order of the two halves matters.
TEST(BeforeViewTest, SpriteMadeBeforeTheViewDrawsOnceItExists) {
  const std::vector<uint8_t> texel = {255, 0, 0, 255};
  Texture2D* texture = new Texture2D();
  EXPECT_FALSE(
      texture->initWithData(texel.data(), kTexture2DPixelFormat_RGBA8888, 1, 1, Size(1, 1)));
  EXPECT_EQ(texture->getName(), 0u);
  texture->release();
  EXPECT_EQ(ShaderCache::sharedShaderCache()->programForKey(kShader_PositionColor), nullptr);

  Sprite* sprite = Sprite::create();
  sprite->retain();
  sprite->setTextureRect(Rect(0, 0, 8, 8));
  sprite->setAnchorPoint(Point(0, 0));
  sprite->setColor(Color3B(0, 255, 0));
  EXPECT_EQ(sprite->getShaderProgram(), nullptr);

  rendertest::useView(16, 16);
  rendertest::drawNode(sprite);
  EXPECT_NE(sprite->getShaderProgram(), nullptr);
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(4, 4), rendertest::RGBA{0, 255, 0, 255}, 0));
  // With the anchor at (0, 0) the 8 x 8 rect covers pixels 0 to 7 on both axes, so (12, 12) stays
  // clear.
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(12, 12), rendertest::RGBA{0, 0, 0, 0}, 0));
  sprite->release();
  rendertest::drainPool();
}
