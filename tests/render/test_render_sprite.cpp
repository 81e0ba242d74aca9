// Sprites, frames, batches, nine-slice sprites, progress timers and colour
// layers, checked by the pixels they draw.
#include <gtest/gtest.h>

#include <vector>

#include "RenderTestSupport.h"
#include "platform/engine/Array.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/LayerColor.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/Scale9Sprite.h"
#include "platform/render/ShaderCache.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteBatchNode.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureAtlas.h"
#include "platform/render/TextureCache.h"

using namespace engine;
using rendertest::near;
using rendertest::pixelAt;
using rendertest::RGBA;

namespace {

// kNone is what an undrawn pixel holds when drawNode is given no clear colour.
const RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kNone{0, 0, 0, 0};

// w x h pixels: red top-left, green top-right, blue bottom-left, white
// bottom-right quadrants.
std::vector<uint8_t> quadrants(int w, int h) {
  // Rows run from the top of the picture down, four bytes a pixel. At 4 x 4 the pixel x = 2, y = 1
  // is right but not bottom, so green. With an odd size the middle column and row count as right
  // and bottom.
  std::vector<uint8_t> p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool right = x >= w / 2, bottom = y >= h / 2;
      RGBA c = !bottom ? (right ? kGreen : kRed) : (right ? kWhite : kBlue);
      p.insert(p.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                         static_cast<uint8_t>(c.b), 255});
    }
  return p;
}

// Unlike quadrants, this keeps the alpha of c, and writes colour bytes not multiplied by it; the
// blending test depends on both.
std::vector<uint8_t> solid(int w, int h, RGBA c) {
  std::vector<uint8_t> p;
  for (int i = 0; i < w * h; ++i)
    p.insert(p.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                       static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.a)});
  return p;
}

// Each test gets a 64 x 64 view in which one unit is one pixel, with y counted upwards from the
// bottom.
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override { rendertest::useView(64, 64); }
  void TearDown() override {
    // The pool goes first, so that autoreleased sprites and frames let go of their textures before
    // the caches are emptied. Both caches are shared by the tests, and one test below expects
    // exact texture counts.
    rendertest::drainPool();
    TextureCache::sharedTextureCache()->removeAllTextures();
    SpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
  }
};

}  // namespace

TEST_F(SpriteTest, PngSpriteLandsOnThePixelsOfPositionAnchorAndScale) {
  std::string path = rendertest::writePng("quadrants.png", 4, 4, quadrants(4, 4));
  Sprite* sprite = Sprite::create(path.c_str());
  ASSERT_NE(sprite, nullptr);
  // Nearest-texel sampling keeps the enlarged texels sharp, so the pixels can be compared with a
  // tolerance of 0.
  sprite->getTexture()->setAliasTexParameters();
  EXPECT_FLOAT_EQ(sprite->getContentSize().width, 4);
  // Anchor at the centre, scale 3: the 12 x 12 square is centred on (20, 30).
  sprite->setPosition(Point(20, 30));
  sprite->setScale(3);
  rendertest::drawNode(sprite);
  // The square covers x 14 to 25 and y 24 to 35, three pixels a texel. As y counts upwards, the
  // picture's top row is at y = 35. The kNone checks sit one pixel outside each side.
  EXPECT_TRUE(near(pixelAt(14, 35), kRed, 0));    // top-left corner pixel
  EXPECT_TRUE(near(pixelAt(25, 35), kGreen, 0));  // top-right
  EXPECT_TRUE(near(pixelAt(14, 24), kBlue, 0));   // bottom-left
  EXPECT_TRUE(near(pixelAt(25, 24), kWhite, 0));  // bottom-right
  EXPECT_TRUE(near(pixelAt(13, 30), kNone, 0));
  EXPECT_TRUE(near(pixelAt(26, 30), kNone, 0));
  EXPECT_TRUE(near(pixelAt(20, 36), kNone, 0));
  EXPECT_TRUE(near(pixelAt(20, 23), kNone, 0));
  // Anchor (0, 0), scale 1: the lower-left corner at the position.
  sprite->setAnchorPoint(Point(0, 0));
  sprite->setScale(1);
  sprite->setPosition(Point(40, 10));
  rendertest::drawNode(sprite);
  EXPECT_TRUE(near(pixelAt(40, 10), kBlue, 0));
  EXPECT_TRUE(near(pixelAt(43, 13), kGreen, 0));
  EXPECT_TRUE(near(pixelAt(39, 10), kNone, 0));
  // Flipped: left and right change places.
  sprite->setFlipX(true);
  rendertest::drawNode(sprite);
  EXPECT_TRUE(near(pixelAt(40, 10), kWhite, 0));
  EXPECT_TRUE(near(pixelAt(43, 13), kRed, 0));
  // The same path gives the cached texture.
  EXPECT_EQ(TextureCache::sharedTextureCache()->addImage(path.c_str()), sprite->getTexture());
  // A bare name is found through the file utilities' search paths.
  FileUtils* files = FileUtils::sharedFileUtils();
  // The search paths are shared state. They are put back before the assertion, which would
  // otherwise leave the added directory behind if it ended the test.
  std::vector<std::string> saved = files->getSearchPaths();
  files->addSearchPath(path.substr(0, path.find_last_of('/') + 1));
  Sprite* found = Sprite::create("quadrants.png");
  files->setSearchPaths(saved);
  ASSERT_NE(found, nullptr);
  EXPECT_FLOAT_EQ(found->getContentSize().height, 4);
}

TEST_F(SpriteTest, OpacityAndTintBlendAsExpected) {
  Sprite* sprite = Sprite::createWithTexture(rendertest::makeTexture(4, 4, solid(4, 4, kWhite)));
  ASSERT_NE(sprite, nullptr);
  sprite->setAnchorPoint(Point(0, 0));
  sprite->setScale(8);
  sprite->setColor(Color3B(255, 0, 0));
  // The last four arguments are the clear colour, here opaque blue. The tint multiplies the white
  // texel down to red, and at full opacity none of the blue remains.
  rendertest::drawNode(sprite, 0, 0, 1, 1);
  EXPECT_TRUE(near(pixelAt(10, 10), kRed, 0));
  // Half opacity over blue: 0.5 red + 0.5 blue (alpha blends the same
  // way: 0.5 * 0.5 + 1 * 0.5).
  sprite->setOpacity(128);
  rendertest::drawNode(sprite, 0, 0, 1, 1);
  EXPECT_TRUE(near(pixelAt(10, 10), RGBA{128, 0, 127, 191}, 2));
  // A half-transparent texel at full opacity blends the same way, tinted.
  Sprite* half = Sprite::createWithTexture(
      rendertest::makeTexture(1, 1, solid(1, 1, RGBA{255, 255, 255, 64})));
  half->setAnchorPoint(Point(0, 0));
  half->setScale(16);
  half->setColor(Color3B(0, 255, 0));
  rendertest::drawNode(half, 1, 0, 0, 1);
  // The texel's alpha is 64 / 255, about 0.25. Green gets 0.25 * 255 = 64, the red background
  // keeps 0.75 * 255 = 191, and alpha comes to 16 + 191 = 207.
  EXPECT_TRUE(near(pixelAt(5, 5), RGBA{191, 64, 0, 207}, 2));
  EXPECT_EQ(half->getBlendFunc().src, kBlendSrcAlpha);
}

TEST_F(SpriteTest, RotatedFrameShowsUpright) {
  // The 2 x 4 picture (left column red, right column green, bottom row
  // blue) stored turned a quarter clockwise in a 4 x 2 texture.
  std::vector<uint8_t> texture;
  // Turning clockwise takes the left column, read from the bottom up, to the top row: blue, red,
  // red, red. The right column becomes the lower row the same way.
  const RGBA rows[2][4] = {{kBlue, kRed, kRed, kRed}, {kBlue, kGreen, kGreen, kGreen}};
  for (auto& row : rows)
    for (const RGBA& c : row)
      texture.insert(texture.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                     static_cast<uint8_t>(c.b), 255});
  // The rectangle gives the upright size, 2 x 4, although the region in the texture is 4 x 2; the
  // true flag says the sides are swapped.
  SpriteFrame* frame = SpriteFrame::createWithTexture(
      rendertest::makeTexture(4, 2, texture), Rect(0, 0, 2, 4), true, Point(0, 0), Size(2, 4));
  SpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frame, "turned.png");
  Sprite* sprite = Sprite::createWithSpriteFrameName("turned.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->isTextureRectRotated());
  EXPECT_TRUE(sprite->isFrameDisplayed(frame));
  sprite->setAnchorPoint(Point(0, 0));
  sprite->setScale(4);
  rendertest::drawNode(sprite);
  EXPECT_FLOAT_EQ(sprite->getContentSize().width, 2);
  EXPECT_TRUE(near(pixelAt(1, 14), kRed, 0));    // top of the left column
  EXPECT_TRUE(near(pixelAt(6, 14), kGreen, 0));  // top of the right column
  EXPECT_TRUE(near(pixelAt(1, 1), kBlue, 0));    // bottom row
  EXPECT_TRUE(near(pixelAt(6, 1), kBlue, 0));
  EXPECT_EQ(Sprite::createWithSpriteFrameName("missing.png"), nullptr);
  // Remove-unused keeps the frames someone else holds.
  SpriteFrameCache* frames = SpriteFrameCache::sharedSpriteFrameCache();
  frames->addSpriteFrame(SpriteFrame::createWithTexture(sprite->getTexture(), Rect(0, 0, 1, 1)),
                         "loose.png");
  // The drain destroys the sprite and drops the pool's references. After it loose.png is held by
  // the cache alone, while this retain gives turned.png a second holder. Without it both frames
  // would be removed.
  frame->retain();
  rendertest::drainPool();
  frames->removeUnusedSpriteFrames();
  EXPECT_EQ(frames->spriteFrameByName("turned.png"), frame);
  EXPECT_EQ(frames->spriteFrameByName("loose.png"), nullptr);
  frame->release();
}

TEST_F(SpriteTest, TrimmedFrameKeepsItsOffsetInTheOriginalSize) {
  Texture2D* texture = rendertest::makeTexture(2, 2, solid(2, 2, kRed));
  // A 2 x 2 picture trimmed out of a 10 x 10 one, 3 right and 2 down of centre.
  SpriteFrame* frame =
      SpriteFrame::createWithTexture(texture, Rect(0, 0, 2, 2), false, Point(3, -2), Size(10, 10));
  Sprite* sprite = Sprite::createWithSpriteFrame(frame);
  EXPECT_FLOAT_EQ(sprite->getContentSize().width, 10);
  // The frame gives its offset from the centre, with y upwards; the sprite turns it into the
  // lower-left corner of the trimmed picture inside the full 10 x 10.
  EXPECT_FLOAT_EQ(sprite->getOffsetPosition().x, 7);  // 3 + (10 - 2) / 2
  EXPECT_FLOAT_EQ(sprite->getOffsetPosition().y, 2);  // -2 + 4
  sprite->setAnchorPoint(Point(0, 0));
  rendertest::drawNode(sprite);
  EXPECT_TRUE(near(pixelAt(7, 2), kRed, 0));
  EXPECT_TRUE(near(pixelAt(8, 3), kRed, 0));
  EXPECT_TRUE(near(pixelAt(6, 2), kNone, 0));
  // displayFrame gives back the frame's own terms: the untrimmed size of 10 and the offset 3 from
  // the centre, not the 7 used for drawing.
  SpriteFrame* shown = sprite->displayFrame();
  ASSERT_NE(shown, nullptr);
  EXPECT_FLOAT_EQ(shown->getOriginalSize().width, 10);
  EXPECT_FLOAT_EQ(shown->getOffset().x, 3);
  // Without a texture the sprite shows nothing and uses the colour program.
  sprite->setTexture(nullptr);
  sprite->setTextureRect(Rect(0, 0, 0, 0));
  EXPECT_EQ(sprite->getShaderProgram(),
            ShaderCache::sharedShaderCache()->programForKey(kShader_PositionColor));
  rendertest::drawNode(sprite);
  EXPECT_TRUE(near(pixelAt(7, 2), kNone, 0));
}

TEST_F(SpriteTest, BatchNodeDrawsItsChildrenFromTheAtlas) {
  Texture2D* texture = rendertest::makeTexture(4, 4, quadrants(4, 4));
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 2);
  ASSERT_NE(batch, nullptr);
  const Rect cells[3] = {Rect(0, 0, 2, 2), Rect(2, 0, 2, 2), Rect(0, 2, 2, 2)};  // red, green, blue
  Sprite* sprites[3];
  for (int i = 0; i < 3; ++i) {
    sprites[i] = Sprite::createWithTexture(texture, cells[i]);
    sprites[i]->setAnchorPoint(Point(0, 0));
    sprites[i]->setScale(4);
    sprites[i]->setPosition(Point(10.0f * i, 0));
    batch->addChild(sprites[i]);
    EXPECT_EQ(sprites[i]->getBatchNode(), batch);
  }
  batch->setPosition(Point(4, 20));
  rendertest::drawNode(batch);
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3u);
  EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 3u);
  // Child positions add to the batch's (4, 20). Each child is 8 pixels square, so they start at x
  // = 4, 14 and 24 and cover y 20 to 27.
  EXPECT_TRUE(near(pixelAt(5, 21), kRed, 0));
  EXPECT_TRUE(near(pixelAt(15, 21), kGreen, 0));
  EXPECT_TRUE(near(pixelAt(25, 27), kBlue, 0));
  // Moving, hiding and removing children update the atlas.
  sprites[0]->setPosition(Point(0, 20));
  sprites[1]->setVisible(false);
  batch->removeChild(sprites[2], true);
  rendertest::drawNode(batch);
  // A hidden child keeps its quad in the atlas and draws nothing, while a removed one gives its
  // quad up, so 3 becomes 2.
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2u);
  EXPECT_TRUE(near(pixelAt(5, 41), kRed, 0));
  EXPECT_TRUE(near(pixelAt(5, 21), kNone, 0));
  EXPECT_TRUE(near(pixelAt(15, 21), kNone, 0));
  EXPECT_TRUE(near(pixelAt(25, 27), kNone, 0));
  // A sprite of another texture is refused.
  Sprite* stranger = Sprite::createWithTexture(rendertest::makeTexture(1, 1, solid(1, 1, kRed)));
  // The children are drawn through one atlas with a single texture, so a sprite of another cannot
  // join.
  batch->addChild(stranger);
  EXPECT_EQ(stranger->getParent(), nullptr);
}

TEST_F(SpriteTest, TemplateSpritesWriteQuadsIntoAChildlessBatch) {
  // The way labels cut from a strip draw: one template sprite per glyph,
  // never a child, its quad copied to each index.
  Texture2D* texture = rendertest::makeTexture(4, 4, quadrants(4, 4));
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 1);
  TextureAtlas* atlas = batch->getTextureAtlas();
  Sprite* glyph = Sprite::createWithTexture(texture, Rect(2, 0, 2, 2));
  glyph->setAnchorPoint(Point(0, 0));
  atlas->removeAllQuads();
  if (atlas->getCapacity() < 3) atlas->resizeCapacity(3);
  EXPECT_EQ(atlas->getCapacity(), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    if (i == 1) continue;  // a missing glyph leaves its slot empty
    // Position, batch and index are set before updateTransform, which works the quad out from
    // them; setDirty makes it do so again for the moved glyph. updateQuad then copies the result,
    // as the next turn overwrites the template's quad.
    glyph->setPosition(Point(3.0f * i, 0));
    glyph->setBatchNode(batch);
    glyph->setAtlasIndex(i);
    glyph->setDirty(true);
    glyph->updateTransform();
    atlas->updateQuad(&glyph->getQuad(), i);
  }
  // The count is the highest slot written plus one, so the skipped slot 1 is included.
  EXPECT_EQ(atlas->getTotalQuads(), 3u);
  batch->setScale(2);
  batch->setAnchorPoint(Point(0, 0));
  rendertest::drawNode(batch);
  // Glyphs are 2 units wide and 3 apart. Doubled, slots 0 and 2 cover x 0 to 3 and 12 to 15; slot
  // 1 would have covered 6 to 9.
  EXPECT_TRUE(near(pixelAt(1, 1), kGreen, 0));
  EXPECT_TRUE(near(pixelAt(7, 1), kNone, 0));  // slot 1 is empty
  EXPECT_TRUE(near(pixelAt(13, 1), kGreen, 0));
  // Quads insert, remove and resize.
  V3F_C4B_T2F_Quad quad = glyph->getQuad();
  // This fourth quad goes past the capacity of 3, so insertQuad has to enlarge the atlas itself.
  atlas->insertQuad(&quad, 0);
  EXPECT_EQ(atlas->getTotalQuads(), 4u);
  EXPECT_GE(atlas->getCapacity(), 4u);
  atlas->removeQuadAtIndex(0);
  EXPECT_EQ(atlas->getTotalQuads(), 3u);
  // Shrinking below the count drops the quads that no longer fit, so 3 become 2. A capacity of 0
  // is refused and the call returns false.
  atlas->resizeCapacity(2);
  EXPECT_EQ(atlas->getTotalQuads(), 2u);
  EXPECT_FALSE(atlas->resizeCapacity(0));
  atlas->removeAllQuads();
  EXPECT_EQ(atlas->getTotalQuads(), 0u);
}

TEST_F(SpriteTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
  // 6 x 6: a 2-pixel red border around a green centre.
  std::vector<uint8_t> p;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      bool border = x < 2 || x > 3 || y < 2 || y > 3;
      p.insert(p.end(), {static_cast<uint8_t>(border ? 255 : 0),
                         static_cast<uint8_t>(border ? 0 : 255), 0, 255});
    }
  SpriteFrame* frame =
      SpriteFrame::createWithTexture(rendertest::makeTexture(6, 6, p), Rect(0, 0, 6, 6));
  // The rectangle is the part that stretches, in the frame's pixels; (2, 2, 2, 2) leaves a border
  // of 2 on each side.
  Scale9Sprite* nine = Scale9Sprite::createWithSpriteFrame(frame, Rect(2, 2, 2, 2));
  ASSERT_NE(nine, nullptr);
  nine->setAnchorPoint(Point(0, 0));
  nine->setPosition(Point(10, 10));
  nine->setPreferredSize(Size(30, 20));
  EXPECT_FLOAT_EQ(nine->getContentSize().width, 30);
  ASSERT_NE(nine->getBatchNode(), nullptr);
  EXPECT_EQ(nine->getBatchNode()->getChildrenCount(), 9u);
  EXPECT_FLOAT_EQ(nine->getCentre()->getScaleX(), 13);  // (30 - 4) / 2
  EXPECT_FLOAT_EQ(nine->getCentre()->getScaleY(), 8);   // (20 - 4) / 2
  rendertest::drawNode(nine);
  // The sprite covers x 10 to 39 and y 10 to 29. Corners stay 2 pixels wide, so red ends at 11 and
  // starts again at 38 across and 28 up.
  EXPECT_TRUE(near(pixelAt(11, 11), kRed, 0));    // corner
  EXPECT_TRUE(near(pixelAt(38, 28), kRed, 0));    // opposite corner
  EXPECT_TRUE(near(pixelAt(12, 12), kGreen, 0));  // the centre starts 2 in
  EXPECT_TRUE(near(pixelAt(37, 27), kGreen, 0));
  EXPECT_TRUE(near(pixelAt(25, 11), kRed, 0));  // bottom edge keeps its height
  EXPECT_TRUE(near(pixelAt(40, 20), kNone, 0));
  // Zero insets cut the frame in thirds.
  Scale9Sprite* thirds = Scale9Sprite::createWithSpriteFrame(frame);
  EXPECT_FLOAT_EQ(thirds->getTopLeft()->getContentSize().width, 2);
  EXPECT_FLOAT_EQ(thirds->getCentre()->getContentSize().height, 2);
  EXPECT_FLOAT_EQ(thirds->getPreferredSize().width, 6);
  // Grey mode goes to the batch when all nine parts exist.
  thirds->setGray(true);
  EXPECT_TRUE(thirds->getGray());
  EXPECT_TRUE(thirds->getBatchNode()->getGray());
  nine->setColor(Color3B(0, 0, 255));
  EXPECT_EQ(nine->getBottomRight()->getColor(), Color3B(0, 0, 255));
}

TEST_F(SpriteTest, NineSliceOfARotatedFrame) {
  // The 4 x 6 picture (top row red, bottom row blue, green between) stored
  // turned a quarter clockwise: a 6 x 4 region whose right column is the
  // picture's top row.
  std::vector<uint8_t> p;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      RGBA c = x == 5 ? kRed : x == 0 ? kBlue : kGreen;
      p.insert(p.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                         static_cast<uint8_t>(c.b), 255});
    }
  SpriteFrame* frame = SpriteFrame::createWithTexture(
      rendertest::makeTexture(6, 4, p), Rect(0, 0, 4, 6), true, Point(0, 0), Size(4, 6));
  // The insets are in the upright picture's coordinates, not the stored ones: a border of 1 around
  // a 2 x 4 centre.
  Scale9Sprite* nine = Scale9Sprite::createWithSpriteFrame(frame, Rect(1, 1, 2, 4));
  ASSERT_NE(nine, nullptr);
  EXPECT_FLOAT_EQ(nine->getOriginalSize().height, 6);
  nine->setAnchorPoint(Point(0, 0));
  // Of 8 x 20, the borders keep 1 pixel each, so the centre stretches to 6 x 18. Red fills just y
  // = 19 and blue just y = 0.
  nine->setPreferredSize(Size(8, 20));
  rendertest::drawNode(nine);
  for (int x : {0, 4, 7}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(near(pixelAt(x, 19), kRed, 0));
    EXPECT_TRUE(near(pixelAt(x, 10), kGreen, 0));
    EXPECT_TRUE(near(pixelAt(x, 0), kBlue, 0));
  }
  EXPECT_TRUE(near(pixelAt(8, 10), kNone, 0));
  EXPECT_TRUE(near(pixelAt(4, 20), kNone, 0));
}

TEST_F(SpriteTest, ProgressTimerRevealsBarAndRadialParts) {
  Sprite* sprite = Sprite::createWithTexture(rendertest::makeTexture(4, 4, solid(4, 4, kWhite)));
  ProgressTimer* timer = ProgressTimer::create(sprite);
  ASSERT_NE(timer, nullptr);
  timer->setAnchorPoint(Point(0, 0));
  timer->setScale(10);  // 40 x 40 at the origin
  timer->setType(kProgressTimerTypeBar);
  // The midpoint is the side that the bar grows from, and the change rate the axes it grows along.
  // With (0, 0) and (1, 0) the width alone follows the percentage: a quarter of 40 is x 0 to 9.
  timer->setMidpoint(Point(0, 0));
  timer->setBarChangeRate(Point(1, 0));
  timer->setPercentage(25);
  rendertest::drawNode(timer);
  EXPECT_TRUE(near(pixelAt(5, 20), kWhite, 0));
  EXPECT_TRUE(near(pixelAt(12, 20), kNone, 0));
  EXPECT_TRUE(near(pixelAt(5, 39), kWhite, 0));  // the whole height
  // Vertical from the top.
  timer->setMidpoint(Point(0, 1));
  timer->setBarChangeRate(Point(0, 1));
  timer->setPercentage(50);
  rendertest::drawNode(timer);
  EXPECT_TRUE(near(pixelAt(20, 30), kWhite, 0));
  EXPECT_TRUE(near(pixelAt(20, 10), kNone, 0));
  // Radial, a quarter: the top-right quadrant, clockwise from twelve.
  timer->setType(kProgressTimerTypeRadial);
  // In radial mode the midpoint is the pivot of the sweep, so it moves to the centre; a quarter
  // turn then fills exactly one quadrant.
  timer->setMidpoint(Point(0.5f, 0.5f));
  timer->setPercentage(25);
  rendertest::drawNode(timer);
  EXPECT_TRUE(near(pixelAt(30, 30), kWhite, 0));
  EXPECT_TRUE(near(pixelAt(10, 30), kNone, 0));
  EXPECT_TRUE(near(pixelAt(30, 10), kNone, 0));
  timer->setPercentage(150);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
  rendertest::drawNode(timer);
  EXPECT_TRUE(near(pixelAt(10, 10), kWhite, 0));
  timer->setColor(Color3B(255, 0, 0));
  rendertest::drawNode(timer);
  EXPECT_TRUE(near(pixelAt(10, 10), kRed, 0));
  EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(SpriteTest, ColourLayerFillsItsSize) {
  LayerColor* layer = LayerColor::create(Color4B(0, 255, 0, 255), 20, 10);
  ASSERT_NE(layer, nullptr);
  layer->setPosition(Point(5, 5));
  // The layer's lower-left corner is at its position, so it covers x 5 to 24 and y 5 to 14.
  rendertest::drawNode(layer);
  EXPECT_TRUE(near(pixelAt(5, 5), kGreen, 0));
  EXPECT_TRUE(near(pixelAt(24, 14), kGreen, 0));
  EXPECT_TRUE(near(pixelAt(25, 14), kNone, 0));
  layer->setOpacity(0);
  rendertest::drawNode(layer, 1, 0, 0, 1);
  EXPECT_TRUE(near(pixelAt(10, 10), kRed, 0));
}

TEST_F(SpriteTest, GreySpriteUsesTheGreyProgramAndKeepsItForANewTexture) {
  ShaderCache* cache = ShaderCache::sharedShaderCache();
  ShaderProgram* gray = new ShaderProgram();
  ASSERT_TRUE(gray->initWithVertexShaderByteArray(
      kShaderSource_PositionTextureColor_vert,
      "precision mediump float;\nvarying mediump vec2 v_texCoord;\nuniform sampler2D u_texture;\n"
      "void main() { vec4 c = texture2D(u_texture, v_texCoord);\n"
      "  float g = dot(c.rgb, vec3(0.299, 0.587, 0.114)); gl_FragColor = vec4(g, g, g, c.a); }\n"));
  gray->addStandardAttributes();
  ASSERT_TRUE(gray->link());
  gray->updateUniforms();
  // The program has to be in the cache under this key before setGray, which picks it up from
  // there. The cache keeps its own reference, so the local one can go.
  cache->addProgram(gray, kShader_PositionTextureColorGray);
  gray->release();

  Sprite* sprite = Sprite::createWithTexture(
      rendertest::makeTexture(1, 1, solid(1, 1, RGBA{200, 100, 50, 255})));
  sprite->setAnchorPoint(Point(0, 0));
  sprite->setScale(16);
  sprite->setGray(true);
  EXPECT_TRUE(sprite->getGray());
  rendertest::drawNode(sprite);
  EXPECT_TRUE(near(pixelAt(8, 8), RGBA{124, 124, 124, 255}, 1));
  // A new texture must not bring back the standard program while grey is on; turning grey off does
  // restore it.
  sprite->setTexture(rendertest::makeTexture(1, 1, solid(1, 1, kBlue)));
  EXPECT_EQ(sprite->getShaderProgram(), cache->programForKey(kShader_PositionTextureColorGray));
  sprite->setGray(false);
  EXPECT_EQ(sprite->getShaderProgram(), cache->programForKey(kShader_PositionTextureColor));
}

TEST_F(SpriteTest, TextureCacheDropsOnlyUnusedTextures) {
  TextureCache* cache = TextureCache::sharedTextureCache();
  std::string a = rendertest::writePng("cache-a.png", 2, 2, solid(2, 2, kRed));
  std::string b = rendertest::writePng("cache-b.png", 2, 2, solid(2, 2, kGreen));
  Texture2D* kept = cache->addImage(a.c_str());
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(cache->addImage(b.c_str()), nullptr);
  Sprite* user = Sprite::createWithTexture(kept);
  // The sprite holds the first texture, and the retain keeps the sprite beyond the pool. The
  // second texture has the cache as its sole holder, which is what removeUnusedTextures looks for.
  user->retain();
  EXPECT_EQ(cache->count(), 2u);
  cache->removeUnusedTextures();
  EXPECT_EQ(cache->count(), 1u);
  EXPECT_EQ(cache->textureForKey(a.c_str()), kept);
  EXPECT_EQ(cache->textureForKey(b.c_str()), nullptr);
  EXPECT_EQ(cache->addImage(rendertest::tempPath("no-such.png").c_str()), nullptr);
  // The sprite dies when both the test's and the pool's references are gone, and gives up its
  // texture with it. The second sweep has to come after that to bring the count to 0.
  user->release();
  rendertest::drainPool();
  cache->removeUnusedTextures();
  EXPECT_EQ(cache->count(), 0u);
}
