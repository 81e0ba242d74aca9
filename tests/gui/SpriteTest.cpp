// The grey program and grey mode by pixels, nine-slice widgets from the UI
// atlas, grey sprites.
#include "platform/render/GLHeaders.h"
#include "platform/render/Scale9Sprite.h"
#include "platform/render/ShaderCache.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZGraySprite.h"
#include "qzgui/base/QZScale9Sprite.h"
#include "qzgui/base/QZWidgetLibrary.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using guitest::atlasFrame;
using guitest::frameName;
using guitest::kBlack;
using guitest::kBlue;
using guitest::kRed;
using guitest::near;
using guitest::RGBA;
using QZGUI::QZ9SpriteInfo;
using QZGUI::QZGraySprite;
using QZGUI::QZScale9Sprite;

namespace {

// NTSC luma of an 8-bit colour.
int luma(int r, int g, int b) {
  return int(0.299 * r + 0.587 * g + 0.114 * b + 0.5);
}

RGBA grey(int r, int g, int b, int a = 255) {
  int y = luma(r, g, b);
  return RGBA{y, y, y, a};
}

class SpriteTest : public guitest::QZGuiTest {
 protected:
  // A grey sprite of an atlas frame at (10, 10), 32 x 32, drawing its
  // fragments as they are (no blending) unless asked otherwise.
  QZGraySprite* greySprite(const char* name, bool raw = true) {
    QZGraySprite* s = QZGraySprite::create(frameName(name).c_str());
    EXPECT_NE(s, nullptr);
    if (!s) return nullptr;
    s->setAnchorPoint(Point(0, 0));
    s->setPosition(Point(10, 10));
    s->setScale(4);
    if (raw) s->setBlendFunc(BlendFunc{GL_ONE, GL_ZERO});
    scene()->addChild(s);
    return s;
  }
  ShaderProgram* greyProgram() {
    return ShaderCache::sharedShaderCache()->programForKey(kShader_PositionTextureColorGray);
  }
};

}  // namespace

TEST_F(SpriteTest, GreyDrawsTheLumaWithTheTexelsOwnAlpha) {
  struct Case {
    const char* frame;
    RGBA want;
  } cases[] = {
      {"red", grey(255, 0, 0)},       {"green", grey(0, 255, 0)},        {"blue", grey(0, 0, 255)},
      {"white", grey(255, 255, 255)}, {"tint", grey(200, 100, 50, 128)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    QZGraySprite* s = greySprite(c.frame);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->getGray());
    EXPECT_EQ(s->getShaderProgram(), greyProgram());
    frame();
    EXPECT_TRUE(near(pixel(20, 20), c.want));
    // Neither the node's colour nor its opacity reaches the fragments.
    s->setColor(Color3B(255, 0, 0));
    s->setOpacity(128);
    frame();
    EXPECT_TRUE(near(pixel(20, 20), c.want));
    s->removeFromParent();
  }
}

TEST_F(SpriteTest, AGreySpriteAtHalfOpacityBlendsByItsTextureAlphaOnly) {
  QZGraySprite* opaque = greySprite("white", false);
  opaque->setOpacity(128);
  frame();
  EXPECT_TRUE(near(pixel(20, 20), RGBA{255, 255, 255, 255}));
  // The same frame in colour at half opacity is half bright: opacity works
  // on ordinary sprites.
  opaque->setGray(false);
  frame();
  EXPECT_LT(pixel(20, 20).r, 140);
}

TEST_F(SpriteTest, GreyStaysThroughANewTextureOrFrame) {
  Sprite* plain = guitest::atlasSprite("green");
  plain->setScale(4);
  plain->setBlendFunc(BlendFunc{GL_ONE, GL_ZERO});
  plain->setGray(true);
  scene()->addChild(plain);
  plain->setDisplayFrame(atlasFrame("red"));
  EXPECT_EQ(plain->getShaderProgram(), greyProgram());
  frame();
  EXPECT_TRUE(near(pixel(16, 16), grey(255, 0, 0)));
  plain->setTexture(atlasFrame("blue")->getTexture());
  EXPECT_EQ(plain->getShaderProgram(), greyProgram());
  plain->setGray(false);
  EXPECT_NE(plain->getShaderProgram(), greyProgram());
}

TEST_F(SpriteTest, TheGreyProgramIsRebuiltWhenTheCacheReloads) {
  QZGraySprite* s = greySprite("tint");
  ShaderProgram* before = greyProgram();
  ASSERT_NE(before, nullptr);
  ShaderCache::sharedShaderCache()->reloadDefaultShaders();
  EXPECT_EQ(greyProgram(), before);  // rebuilt in place: holders keep it
  EXPECT_NE(before->getProgram(), 0u);
  EXPECT_EQ(s->getShaderProgram(), before);
  frame();
  EXPECT_TRUE(near(pixel(20, 20), grey(200, 100, 50, 128)));
  EXPECT_TRUE(QZGUI::initWidgetLibrary());  // again: nothing new
  EXPECT_EQ(greyProgram(), before);
}

TEST_F(SpriteTest, GreySpriteCreatorsRefuseWhatIsMissing) {
  EXPECT_EQ(QZGraySprite::create(frameName("none").c_str()), nullptr);
  EXPECT_EQ(QZGraySprite::create(nullptr), nullptr);
  EXPECT_EQ(QZGraySprite::createWithSpriteFrame(nullptr), nullptr);
  EXPECT_EQ(QZGraySprite::createWithTexture(nullptr), nullptr);
  QZGraySprite* whole = QZGraySprite::createWithTexture(atlasFrame("red")->getTexture());
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->getGray());
  EXPECT_FLOAT_EQ(whole->getContentSize().width, 64);  // the whole atlas picture
}

TEST_F(SpriteTest, NineSliceStretchesTheFrameByItsCapInsets) {
  // "box": a 4-point blue border around a red centre, stretched to 40 x 30.
  QZScale9Sprite* box = QZScale9Sprite::create(
      QZ9SpriteInfo::create(frameName("box").c_str(), Rect(), Rect(4, 4, 4, 4)));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->getScale9Sprite(), nullptr);
  EXPECT_FLOAT_EQ(box->getScale9Sprite()->getPreferredSize().width, kWidth);  // window size
  box->setPosition(Point(10, 10));
  box->setContentSize(Size(40, 30));
  scene()->addChild(box);
  frame();
  EXPECT_TRUE(near(pixel(11, 11), kBlue, 0));  // corner
  EXPECT_TRUE(near(pixel(30, 11), kBlue, 0));  // bottom edge
  EXPECT_TRUE(near(pixel(11, 25), kBlue, 0));  // left edge
  EXPECT_TRUE(near(pixel(48, 38), kBlue, 0));  // top-right corner
  EXPECT_TRUE(near(pixel(30, 25), kRed, 0));   // centre, stretched
  EXPECT_TRUE(near(pixel(15, 25), kRed, 0));
  EXPECT_TRUE(near(pixel(51, 25), kBlack, 0));  // outside

  box->setGray(true);
  EXPECT_TRUE(box->getGray());
  frame();
  EXPECT_TRUE(near(pixel(30, 25), grey(255, 0, 0)));

  // The held info again and null are ignored; a new one replaces the sprite.
  Scale9Sprite* inner = box->getScale9Sprite();
  box->setNineSpriteInfo(box->getNineSpriteInfo());
  box->setNineSpriteInfo(nullptr);
  EXPECT_EQ(box->getScale9Sprite(), inner);
  QZ9SpriteInfo* red = QZ9SpriteInfo::create(frameName("red").c_str());
  box->setNineSpriteInfo(red);
  EXPECT_NE(box->getScale9Sprite(), inner);
  EXPECT_EQ(box->getNineSpriteInfo(), red);
  EXPECT_EQ(box->getChildrenCount(), 1u);
  frame();
  EXPECT_TRUE(near(pixel(11, 11), kRed, 0));
}

TEST_F(SpriteTest, AMissingFrameDrawsNothingAndRefusesLooks) {
  QZScale9Sprite* empty = QZScale9Sprite::create(QZ9SpriteInfo::create(frameName("none").c_str()));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getScale9Sprite(), nullptr);
  EXPECT_NE(empty->getNineSpriteInfo(), nullptr);
  empty->setOpacity(10);
  empty->setColor(Color3B(1, 2, 3));
  empty->setGray(true);
  EXPECT_FALSE(empty->getGray());
  scene()->addChild(empty);
  frame();
  EXPECT_TRUE(near(pixel(60, 40), kBlack, 0));
  EXPECT_NE(QZScale9Sprite::create(), nullptr);

  // The engine's nine-slice sprite refuses grey while a part is missing.
  Scale9Sprite* partless = new Scale9Sprite();
  partless->setGray(true);
  EXPECT_FALSE(partless->getGray());
  partless->release();
}
