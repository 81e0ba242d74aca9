// The overlays over actors on the headless GL view: both bars (labels,
// clamping, the colour bar's lost segment frame by frame, the image bar's
// fill in pixels, the bar without its atlas), the outlined name label, and
// the digit label's quads.
#include <gtest/gtest.h>

#include <cmath>

#include "../render/RenderTestSupport.h"
#include "ActorFixtures.h"
#include "platform/engine/Director.h"
#include "platform/render/DrawNode.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureAtlas.h"
#include "platform/render/TextureCache.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/overlay/QZEffectLabel.h"
#include "qzgame/overlay/QZProgressColorBar.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using engine::Color3B;
using engine::Color4F;
using engine::Size;
using rendertest::near;
using rendertest::pixelAt;
using rendertest::RGBA;

namespace {

RGBA rgba(const actortest::Rgb& c) {
  return RGBA{c.r, c.g, c.b, 255};
}

void step(int frames = 1) {
  for (int i = 0; i < frames; ++i) engine::Director::sharedDirector()->mainLoop(0.01f);
}

class Overlays : public ::testing::Test {
 protected:
  void SetUp() override {
    rendertest::useView(128, 64);
    engine::FontRenderer::setFixedMetrics(true);
  }
  void TearDown() override {
    engine::FontRenderer::setFixedMetrics(false);
    rendertest::drainPool();
    actortest::dropUIAtlases();
    engine::TextureCache::sharedTextureCache()->removeAllTextures();
  }
  QZTempDir m_dir{"qzgame_overlay"};
};

// Runs the node as if in the running scene (schedules and actions live),
// stopped again when the guard goes.
struct Running {
  explicit Running(engine::Node* n) : node(n) {
    node->retain();
    node->enterScene();
  }
  ~Running() {
    node->exitScene();
    node->cleanup();
    node->release();
  }
  engine::Node* node;
};

TEST_F(Overlays, BarLabelsAndPercentages) {
  QZProgressColorBar* color =
      QZProgressColorBar::create(Size(100, 10), 1, Color4F(1, 0, 0, 1), Color4F(0, 0, 1, 1), true);
  actortest::loadUIAtlases(m_dir);
  QZProgressHPMPBar* image =
      QZProgressHPMPBar::create("ui/common_x_new/actorborder.png", "ui/common_x_new/actorbar.png",
                                "ui/common_x_new/actorbar1.png", true);
  ASSERT_NE(color, nullptr);
  ASSERT_NE(image, nullptr);
  struct Case {
    float value, max;
    const char* label;
  } cases[] = {{50, 100, "50/100"}, {100, 100, ""}, {37.9f, 100.6f, "37/100"}, {-3, 5, "-3/5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    color->setProgress(c.value, c.max);
    image->setProgress(c.value, c.max);
    EXPECT_STREQ(color->getLabel()->getString(), c.label);
    EXPECT_STREQ(image->getLabel()->getString(), c.label);
  }
  // setPercent takes the size of the percentage, capped at 100.
  color->setProgress(60, 120);
  color->setPercent(-30);
  EXPECT_FLOAT_EQ(color->getValue(), 36);
  color->setPercent(250);
  EXPECT_FLOAT_EQ(color->getValue(), 120);
  color->setProgress(30, 120);
  EXPECT_FLOAT_EQ(color->getPercent(), 0.25f);
  image->setProgress(-30, 120);
  EXPECT_FLOAT_EQ(image->getPercent(), 0.25f);
  // A maximum of 0 gives ratio 0 everywhere.
  color->setProgress(40, 0);
  image->setProgress(40, 0);
  EXPECT_EQ(color->getPercent(), 0);
  EXPECT_EQ(image->getPercent(), 0);
  EXPECT_EQ(image->getBar()->getPercentage(), 0);
  // Hidden bars drop value changes; the old numbers stay.
  color->setVisible(false);
  color->setProgress(7, 9);
  color->setValue(1);
  color->setMax(2);
  color->setVisible(true);
  EXPECT_FLOAT_EQ(color->getValue(), 40);
  EXPECT_FLOAT_EQ(color->getMax(), 0);
  // A hidden label keeps its last text.
  color->setLabelVisible(false);
  color->setProgress(1, 2);
  EXPECT_STREQ(color->getLabel()->getString(), "40/0");
}

TEST_F(Overlays, ColorBarLostSegmentShrinksAndEnds) {
  QZProgressColorBar* bar =
      QZProgressColorBar::create(Size(100, 10), 1, Color4F(1, 0, 0, 1), Color4F(0, 0, 1, 1), false);
  Running run(bar);
  bar->setProgress(100, 100);
  EXPECT_FALSE(bar->isAnimating());
  bar->setValue(40);
  ASSERT_TRUE(bar->isAnimating());
  EXPECT_FLOAT_EQ(bar->getLostValue(), 100);
  // One update per 0.01 s frame: each draws and shrinks by 0.96 until the
  // 24th finds 39.1, below 40, and stops.
  int draws = 0;
  float expect = 100;
  for (int frame = 0; frame < 200 && bar->isAnimating(); ++frame) {
    step();
    if (!bar->isAnimating()) break;
    ++draws;
    expect *= 0.96f;
    EXPECT_FLOAT_EQ(bar->getLostValue(), expect) << frame;
    EXPECT_GT(bar->getLostNode()->getTriangleCount(), 0u);
  }
  EXPECT_EQ(draws, 23);
  EXPECT_FALSE(bar->isAnimating());
  EXPECT_EQ(bar->getLostNode()->getTriangleCount(), 0u);

  // The lost segment drawn in pixels: fill red to 40, the segment's pale
  // green inner 80 % beyond it, a blue border.
  bar->setValue(20);
  step();
  bar->setPosition(engine::Point(10, 10));
  rendertest::drawNode(bar);
  EXPECT_TRUE(near(pixelAt(20, 15), RGBA{255, 0, 0, 255}));
  EXPECT_TRUE(near(pixelAt(33, 15), RGBA{168, 207, 171, 255}));  // lost 38.4 x 0.8 of 100 px
  EXPECT_TRUE(near(pixelAt(90, 15), RGBA{0, 0, 0, 0}));
  EXPECT_TRUE(near(pixelAt(10, 15), RGBA{0, 0, 255, 255}));

  // Down to 0 and below 0 the segment ends once narrower than a pixel:
  // from 20 at 0.96 per frame that is under 1 of 100 px after 74 draws.
  struct Case {
    float to;
    int draws;
  } ends[] = {{0, 74}, {-10, 74}};
  for (const Case& c : ends) {
    bar->setProgress(20, 100);
    step(200);
    bar->setValue(c.to);
    int n = 0;
    for (int frame = 0; frame < 5000 && bar->isAnimating(); ++frame) {
      step();
      if (bar->isAnimating()) ++n;
    }
    EXPECT_FALSE(bar->isAnimating()) << c.to;
    EXPECT_EQ(n, c.draws) << c.to;
  }
  // Clean-up ends a running segment and the scheduler lets the bar go.
  bar->setProgress(90, 100);
  bar->setValue(10);
  ASSERT_TRUE(bar->isAnimating());
  unsigned held = bar->retainCount();
  bar->cleanup();
  EXPECT_FALSE(bar->isAnimating());
  EXPECT_EQ(bar->retainCount(), held - 1);
}

TEST_F(Overlays, ImageBarFillAndLostSegmentInPixels) {
  actortest::loadUIAtlases(m_dir);
  QZProgressHPMPBar* bar =
      QZProgressHPMPBar::create("ui/common_x_new/actorborder.png", "ui/common_x_new/actorbar.png",
                                "ui/common_x_new/actorbar1.png", false);
  ASSERT_NE(bar, nullptr);
  Running run(bar);
  EXPECT_EQ(bar->getContentSize().width, 64);
  EXPECT_EQ(bar->getContentSize().height, 10);
  EXPECT_FLOAT_EQ(bar->getLostOrigin(), 0);
  bar->setProgress(80, 100);
  EXPECT_FALSE(bar->getLostSprite()->isVisible());
  bar->setValue(50);
  engine::Sprite* lost = bar->getLostSprite();
  EXPECT_TRUE(lost->isVisible());
  EXPECT_NEAR(lost->getScaleX(), 0.3f, 1e-5);
  EXPECT_FLOAT_EQ(lost->getPositionX(), 30);
  EXPECT_FLOAT_EQ(bar->getBar()->getPercentage(), 50);

  // The node at (20, 20): the frame spans 20..84, the 60-pixel fill is
  // centred in it (22..82), half shown (22..52). The lost segment starts
  // where the new fill ends counted from the frame's edge (50) and is 18
  // wide; the fill hides its first 2 pixels.
  bar->setPosition(engine::Point(20, 20));
  bar->setAnchorPoint(engine::Point(0, 0));
  rendertest::drawNode(bar);
  int green = 0, yellow = 0;
  for (int x = 0; x < 128; ++x) {
    RGBA p = pixelAt(x, 25);
    if (near(p, rgba(actortest::kActorBarColor), 3)) ++green;
    if (near(p, rgba(actortest::kLostColor), 3)) ++yellow;
  }
  EXPECT_EQ(green, 30);
  EXPECT_EQ(yellow, 16);
  EXPECT_TRUE(near(pixelAt(21, 25), rgba(actortest::kBorderColor), 3));
  // The segment shrinks to nothing in 0.7 s; an increase hides it.
  step(75);
  EXPECT_NEAR(lost->getScaleX(), 0, 1e-5);
  bar->setValue(70);
  EXPECT_FALSE(lost->isVisible());
  EXPECT_FLOAT_EQ(bar->getBar()->getPercentage(), 70);
}

TEST_F(Overlays, ImageBarWithoutItsAtlasKeepsValuesAndLabel) {
  QZLogCapture log;
  QZProgressHPMPBar* bar =
      QZProgressHPMPBar::create("ui/common_x_new/actorborder.png", "ui/common_x_new/actorbar.png",
                                "ui/common_x_new/actorbar1.png", true);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getFrameSprite(), nullptr);
  EXPECT_EQ(bar->getBar(), nullptr);
  EXPECT_EQ(bar->getLostSprite(), nullptr);
  EXPECT_EQ(log.count("ANDROID_E", " ... QZProgressHPMPBar no frame"), 3);
  bar->setProgress(80, 100);
  bar->setValue(50);
  bar->setPercent(10);
  EXPECT_FLOAT_EQ(bar->getValue(), 10);
  EXPECT_STREQ(bar->getLabel()->getString(), "10/100");
  rendertest::drawNode(bar);
}

TEST_F(Overlays, NameLabelOutlineTexture) {
  CNameLabel* name = CNameLabel::create("abcde", "SimSun", 16, 0);  // 40 x 16
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getStrokeTexture(), nullptr);
  EXPECT_EQ(name->getContentSize().width, 40);
  struct Case {
    const char* text;
    float stroke;
    int w, h;  // 0: no outline
  } cases[] = {{"abcde", 2, 45, 21}, {"abcde", 0, 0, 0},   {"", 2, 0, 0},
               {"ab", 4, 26, 26},    {"abcde", -20, 0, 0}, {"abcde", -2, 35, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.stroke));
    name->setString(c.text);
    name->setStroks(c.stroke);
    engine::RenderTexture* t = name->getStrokeTexture();
    if (c.w == 0) {
      EXPECT_EQ(t, nullptr);
    } else {
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(int(t->getTexture()->getPixelsWide()), c.w);
      EXPECT_EQ(int(t->getTexture()->getPixelsHigh()), c.h);
    }
    EXPECT_EQ(name->getLabel()->getParent(), name);  // the text stays
    EXPECT_EQ(name->getChildrenCount(), t ? 2u : 1u);
    EXPECT_EQ(name->getContentSize().width, name->getLabel()->getContentSize().width);
  }
  EXPECT_STREQ(CNameLabel::create("", "SimSun", 16, 0)->getString(), "");
}

TEST_F(Overlays, NameLabelDrawsABlackRingAroundWhiteText) {
  CNameLabel* name = CNameLabel::create("ab", "SimSun", 20, 2);  // 20 x 20
  name->setColor(Color3B(255, 255, 255));
  name->setAnchorPoint(engine::Point(0.5f, 0.5f));
  name->setPosition(engine::Point(40, 30));
  rendertest::drawNode(name, 0.5f, 0.5f, 0.5f, 1);
  const RGBA kGrey{128, 128, 128, 255}, kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
  // The label spans 30..50 x 20..40; the glyph blocks of the fixed metrics
  // are white one pixel in from their boxes (31..38 and 41..48, rows
  // 21..38). The outline lies black just outside them, on every side, and
  // fades out within the stroke; beyond it the background.
  EXPECT_TRUE(near(pixelAt(35, 30), kWhite, 2));
  EXPECT_TRUE(near(pixelAt(45, 30), kWhite, 2));
  for (auto p : {std::make_pair(30, 30), std::make_pair(49, 30), std::make_pair(35, 20),
                 std::make_pair(35, 39), std::make_pair(40, 30)})
    EXPECT_TRUE(near(pixelAt(p.first, p.second), kBlack, 2)) << p.first << "," << p.second;
  for (auto p : {std::make_pair(26, 30), std::make_pair(53, 30), std::make_pair(35, 16),
                 std::make_pair(35, 43)})
    EXPECT_TRUE(near(pixelAt(p.first, p.second), kGrey, 2)) << p.first << "," << p.second;
}

TEST_F(Overlays, EffectLabelQuadsWidthAndMissingGlyphs) {
  actortest::loadUIAtlases(m_dir);
  const char* strip = "ui/number_x_new/battlenum1.png";
  QZEffectLabel* digits = QZEffectLabel::create("+120", actortest::kDigitGlyphs, strip, 0);
  ASSERT_NE(digits, nullptr);
  EXPECT_EQ(digits->getGlyphSize().width, 10);
  EXPECT_EQ(digits->getContentSize().width, 40);
  EXPECT_EQ(digits->getContentSize().height, 12);
  EXPECT_EQ(digits->getTextureAtlas()->getTotalQuads(), 4u);
  EXPECT_STREQ(digits->getString(), "+120");

  // Each glyph drawn where its index puts it, in its own colour.
  digits->setAnchorPoint(engine::Point(0, 0));
  digits->setPosition(engine::Point(4, 4));
  rendertest::drawNode(digits);
  const int glyphOf[4] = {0, 2, 3, 1};  // '+', '1', '2', '0'
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(near(pixelAt(4 + 10 * k + 5, 10), rgba(actortest::glyphColor(glyphOf[k])), 2)) << k;

  // A missing glyph: one line per occurrence and a gap of its advance.
  QZLogCapture log;
  QZEffectLabel* gap = QZEffectLabel::create("1x2x", actortest::kDigitGlyphs, strip, 6);
  ASSERT_NE(gap, nullptr);
  EXPECT_EQ(log.count("ANDROID_E", " ... QZEffectLabel ERROR:can't find char 'x'."), 2);
  EXPECT_EQ(gap->getContentSize().width, 40);
  gap->setAnchorPoint(engine::Point(0, 0));
  gap->setPosition(engine::Point(4, 4));
  rendertest::drawNode(gap);
  EXPECT_TRUE(near(pixelAt(4 + 5, 10), rgba(actortest::glyphColor(2)), 2));
  EXPECT_TRUE(near(pixelAt(4 + 13, 10), RGBA{0, 0, 0, 0}, 0));  // the 6-pixel gap
  EXPECT_TRUE(near(pixelAt(4 + 16 + 5, 10), rgba(actortest::glyphColor(3)), 2));

  // A shorter text drops the old quads.
  digits->setString("7");
  EXPECT_EQ(digits->getTextureAtlas()->getTotalQuads(), 1u);
  EXPECT_EQ(digits->getContentSize().width, 10);
  digits->setString("");
  EXPECT_EQ(digits->getTextureAtlas()->getTotalQuads(), 0u);

  // No strip frame or no glyphs: no label, a line.
  log.clear();
  EXPECT_EQ(QZEffectLabel::create("1", actortest::kDigitGlyphs, "ui/number_x_new/none.png", 0),
            nullptr);
  EXPECT_EQ(QZEffectLabel::create("1", "", strip, 0), nullptr);
  EXPECT_EQ(QZEffectLabel::create("1", nullptr, strip, 0), nullptr);
  EXPECT_EQ(log.count("ANDROID_E", " ... QZEffectLabel init failed"), 3);
}

}  // namespace
