// TTF labels (fixed metrics for exact layout numbers, FreeType for real
// glyphs) and bitmap-font labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/engine/Node.h"
#include "platform/render/BMFontConfiguration.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/LabelBMFont.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/TextureCache.h"

using namespace engine;
using rendertest::near;
using rendertest::pixelAt;
using rendertest::RGBA;

namespace {

const RGBA kWhite{255, 255, 255, 255}, kNone{0, 0, 0, 0};

class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rendertest::useView(64, 64);
    FontRenderer::setFixedMetrics(true);
  }
  void TearDown() override {
    FontRenderer::setFixedMetrics(false);
    rendertest::drainPool();
    TextureCache::sharedTextureCache()->removeAllTextures();
  }
};

int coveredPixels(int w, int h) {
  std::vector<uint8_t> frame = rendertest::readFrame(w, h);
  int n = 0;
  for (size_t i = 0; i < frame.size(); i += 4)
    if (frame[i] + frame[i + 1] + frame[i + 2] > 0) ++n;
  return n;
}

}  // namespace

TEST_F(LabelTest, FixedMetricsGiveExactSizes) {
  struct Case {
    const char* text;
    float fontSize, boxW, boxH, wantW, wantH;
  } cases[] = {
      {"abc", 20, 0, 0, 30, 20},
      {"\xE4\xB8\xAD\xE6\x96\x87", 20, 0, 0, 40, 20},  // two Chinese characters
      {"a\xE4\xB8\xAD", 20, 0, 0, 30, 20},
      {"a\nbcd", 20, 0, 0, 30, 40},
      {"aa bb cc", 20, 40, 0, 40, 60},  // wraps at the spaces
      {"abcdef", 20, 40, 0, 40, 40},    // a word longer than the line is cut
      {"abc", 20, 100, 50, 100, 50},
      // Spaces that end a line or the text take their advance; only a wrap
      // drops the spaces at its break.
      {" and ", 20, 0, 0, 50, 20},
      {"ab  ", 20, 0, 0, 40, 20},
      {"   ", 20, 0, 0, 30, 20},
      {"ab \ncd", 20, 0, 0, 30, 40},
      {"aa   bb", 20, 40, 0, 40, 40},
      {"", 20, 0, 0, 0, 0},
      {"", 20, 30, 10, 30, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LabelTTF* label =
        LabelTTF::create(c.text, "Arial", c.fontSize, Size(c.boxW, c.boxH), kTextAlignmentLeft);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, c.wantW);
    EXPECT_FLOAT_EQ(label->getContentSize().height, c.wantH);
    EXPECT_STREQ(label->getString(), c.text);
  }
  // Boxes beyond 4096 and sizes that are no size are refused.
  EXPECT_EQ(LabelTTF::create("a", "Arial", 20, Size(5000, 10), kTextAlignmentLeft), nullptr);
  EXPECT_EQ(LabelTTF::create("a", "Arial", 0), nullptr);
  EXPECT_EQ(LabelTTF::create("a", "Arial", -3), nullptr);
}

TEST_F(LabelTest, AlignmentPlacesTheTextInItsBox) {
  LabelTTF* label = LabelTTF::create("ab", "Arial", 20, Size(60, 60), kTextAlignmentCenter,
                                     kVerticalTextAlignmentTop);
  label->setAnchorPoint(Point(0, 0));
  rendertest::drawNode(label);
  // Centre: the 20-wide line starts at 20; each character is a block one
  // pixel inside its 10 x 20 cell; top: the line's rows are 40..59.
  EXPECT_TRUE(near(pixelAt(22, 50), kWhite, 0));
  EXPECT_TRUE(near(pixelAt(15, 50), kNone, 0));
  EXPECT_TRUE(near(pixelAt(22, 30), kNone, 0));
  label->setHorizontalAlignment(kTextAlignmentRight);
  label->setVerticalAlignment(kVerticalTextAlignmentBottom);
  EXPECT_EQ(label->getHorizontalAlignment(), kTextAlignmentRight);
  rendertest::drawNode(label);
  EXPECT_TRUE(near(pixelAt(52, 10), kWhite, 0));
  EXPECT_TRUE(near(pixelAt(35, 10), kNone, 0));
  EXPECT_TRUE(near(pixelAt(52, 50), kNone, 0));
  label->setVerticalAlignment(kVerticalTextAlignmentCenter);
  rendertest::drawNode(label);
  EXPECT_TRUE(near(pixelAt(52, 30), kWhite, 0));
  // Colour and opacity are the sprite's.
  label->setColor(Color3B(255, 0, 0));
  rendertest::drawNode(label);
  EXPECT_TRUE(near(pixelAt(52, 30), RGBA{255, 0, 0, 255}, 0));
  label->setOpacity(0);
  rendertest::drawNode(label);
  EXPECT_TRUE(near(pixelAt(52, 30), kNone, 0));
}

TEST_F(LabelTest, ChangesReLayOut) {
  LabelTTF* label = LabelTTF::create("ab", "Arial", 20);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 20);
  label->setString("abcd");
  EXPECT_FLOAT_EQ(label->getContentSize().width, 40);
  label->setFontSize(10);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 20);
  EXPECT_FLOAT_EQ(label->getFontSize(), 10);
  label->setDimensions(Size(10, 0));
  EXPECT_FLOAT_EQ(label->getContentSize().height, 20);  // two lines of 10
  label->setDimensions(Size(0, 0));
  EXPECT_FLOAT_EQ(label->getContentSize().height, 10);
  label->setString(nullptr);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 0);
  EXPECT_STREQ(label->getString(), "");
  LabelProtocol* text = label;
  text->setString("xyz");
  EXPECT_STREQ(text->getString(), "xyz");
}

TEST_F(LabelTest, TextThatCannotBeDrawnShowsNothing) {
  // A size the renderer refuses (0, as a layout without a font size gives)
  // or a box beyond the texture limit: no texture, the box's size or zero,
  // never the previous text.
  struct Case {
    float fontSize;
    Size box, want;
  } cases[] = {
      {0, Size(0, 0), Size(0, 0)},
      {-2, Size(30, 10), Size(30, 10)},
      {20, Size(5000, 10), Size(5000, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fontSize);
    LabelTTF* label = LabelTTF::create("ab", "Arial", 20);
    ASSERT_NE(label->getTexture(), nullptr);
    label->setDimensions(c.box);
    label->setFontSize(c.fontSize);
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, c.want.width);
    EXPECT_FLOAT_EQ(label->getContentSize().height, c.want.height);
    label->setAnchorPoint(Point(0, 0));
    rendertest::drawNode(label);
    EXPECT_EQ(coveredPixels(64, 64), 0);
  }
  // A drawable size again draws the text.
  LabelTTF* label = LabelTTF::create("ab", "Arial", 20);
  label->setFontSize(0);
  label->setFontSize(20);
  EXPECT_NE(label->getTexture(), nullptr);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 20);
}

TEST_F(LabelTest, FreeTypeDrawsLatinAndChineseGlyphs) {
  FontRenderer::setFixedMetrics(false);
  LabelTTF* latin = LabelTTF::create("Hello", "Arial", 24);
  ASSERT_NE(latin, nullptr);
  EXPECT_GT(latin->getContentSize().width, 30);
  EXPECT_GE(latin->getContentSize().height, 24);
  latin->setAnchorPoint(Point(0, 0));
  rendertest::drawNode(latin);
  EXPECT_GT(coveredPixels(64, 64), 40);
  // Chinese comes from the fallback font.
  LabelTTF* chinese = LabelTTF::create("\xE4\xB8\xAD\xE6\x96\x87", "SimSun", 24);
  ASSERT_NE(chinese, nullptr);
  EXPECT_GT(chinese->getContentSize().width, 30);
  chinese->setAnchorPoint(Point(0, 0));
  rendertest::drawNode(chinese);
  EXPECT_GT(coveredPixels(64, 64), 40);
  // A font name maps to its file through the setting.
  FontRenderer::setFontFile("Mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  LabelTTF* mono = LabelTTF::create("iiii", "Mono", 20);
  LabelTTF* sans = LabelTTF::create("iiii", "Arial", 20);
  EXPECT_GT(mono->getContentSize().width, sans->getContentSize().width);
  // A trailing space widens the text by its advance.
  LabelTTF* spaced = LabelTTF::create("iiii ", "Arial", 20);
  EXPECT_GE(spaced->getContentSize().width, sans->getContentSize().width + 3);
  FontRenderer::setFontFile("Broken", rendertest::tempPath("no-font.ttf"));
  EXPECT_EQ(LabelTTF::create("x", "Broken", 20), nullptr);
}

TEST_F(LabelTest, OutlineStampedIntoARenderTextureSurroundsTheText) {
  // The name-label outline: the label drawn twelve times around its centre
  // in black with additive blending into a render texture, the text over it.
  LabelTTF* label = LabelTTF::create("ab", "Arial", 20);  // 20 x 20
  label->retain();
  const float s = 2;
  Size size = label->getContentSize();
  RenderTexture* outline = RenderTexture::create(static_cast<int>(size.width + 2.5f * s),
                                                 static_cast<int>(size.height + 2.5f * s));
  ASSERT_NE(outline, nullptr);
  BlendFunc saved = label->getBlendFunc();
  label->setColor(Color3B(255, 0, 0));  // red here, to see it on black
  label->setBlendFunc(BlendFunc{kBlendSrcAlpha, kBlendOne});
  Point centre(size.width * 0.5f + s, size.height * 0.5f + s);
  outline->begin();
  for (int degrees = 0; degrees < 360; degrees += 30) {
    float a = degrees * 0.017453292f;
    label->setPosition(Point(centre.x + std::sin(a) * s, centre.y + std::cos(a) * s));
    label->visit();
  }
  outline->end();
  label->setBlendFunc(saved);
  label->setColor(Color3B(255, 255, 255));
  EXPECT_EQ(outline->getTexture()->getPixelsWide(), 25u);
  Node* holder = Node::create();
  outline->setPosition(Point(30, 30));
  label->setPosition(Point(30, 30));
  holder->addChild(outline);
  holder->addChild(label);
  rendertest::drawNode(holder);
  // The text's block starts one pixel in; the outline reaches past it.
  EXPECT_TRUE(near(pixelAt(22, 30), kWhite, 0));
  RGBA rim = pixelAt(20, 30);
  EXPECT_GT(rim.r, 200);
  EXPECT_EQ(rim.g, 0);
  EXPECT_TRUE(near(pixelAt(12, 30), kNone, 0));
  label->release();
}

namespace {

// A font of two 4 x 6 glyphs ('A' white, 'B' white) and a space.
std::string writeFont(const char* name) {
  std::vector<uint8_t> page(16 * 8 * 4, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 4; ++c) page[(y * 16 + x) * 4 + c] = 255;
  rendertest::writePng("bmfont.png", 16, 8, page);
  std::string path = rendertest::tempPath(name);
  std::ofstream out(path);
  out << "info face=\"t\" size=8\n"
         "common lineHeight=8 base=6 scaleW=16 scaleH=8 pages=1\n"
         "page id=0 file=\"bmfont.png\"\n"
         "chars count=3\n"
         "char id=65 x=0 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=5 page=0 chnl=0\n"
         "char id=66 x=4 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=5 page=0 chnl=0\n"
         "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=0\n"
         "kerning first=65 second=66 amount=-1\n";
  return path;
}

}  // namespace

TEST_F(LabelTest, BitmapFontLaysOutWrapsAndAligns) {
  std::string fnt = writeFont("test.fnt");
  LabelBMFont* label = LabelBMFont::create("AB", fnt.c_str());
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label->getFntFile(), fnt.c_str());
  EXPECT_FLOAT_EQ(label->getContentSize().width, 9);  // 5 + 5 - 1 kerning
  EXPECT_FLOAT_EQ(label->getContentSize().height, 8);
  label->setAnchorPoint(Point(0, 0));
  label->setPosition(Point(10, 10));
  rendertest::drawNode(label);
  // 'A' covers x 10..13 and y 11..16 (one below the line's top at 18).
  EXPECT_TRUE(near(pixelAt(10, 11), kWhite, 0));
  EXPECT_TRUE(near(pixelAt(13, 16), kWhite, 0));
  EXPECT_TRUE(near(pixelAt(10, 17), kNone, 0));
  EXPECT_TRUE(near(pixelAt(14, 12), kWhite, 0));  // 'B' starts at 4 (kerned)
  EXPECT_TRUE(near(pixelAt(18, 12), kNone, 0));

  struct Case {
    const char* text;
    float width;
    bool anywhere;
    int lines;
    float wantW;
  } cases[] = {
      {"AA BB", 0, false, 1, 23}, {"AA BB", 12, false, 2, 12},
      {"AAAA", 12, false, 2, 12},  // a word longer than the line is cut
      {"AAAA", 12, true, 2, 12},  {"A\nB", 0, false, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    label->setLineBreakWithoutSpace(c.anywhere);
    label->setWidth(c.width);
    label->setString(c.text);
    EXPECT_EQ(label->getLineCount(), c.lines);
    EXPECT_FLOAT_EQ(label->getContentSize().width, c.wantW);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 8.0f * c.lines);
  }
  // Right alignment in a width of 20, colour and opacity on every glyph.
  label->setLineBreakWithoutSpace(false);
  label->setString("A");
  label->setWidth(20);
  label->setAlignment(kTextAlignmentRight);
  label->setColor(Color3B(255, 0, 0));
  rendertest::drawNode(label);
  EXPECT_TRUE(near(pixelAt(25, 12), RGBA{255, 0, 0, 255}, 0));
  EXPECT_TRUE(near(pixelAt(11, 12), kNone, 0));
  label->setOpacity(0);
  rendertest::drawNode(label);
  EXPECT_TRUE(near(pixelAt(25, 12), kNone, 0));
  EXPECT_EQ(label->getOpacity(), 0);
  EXPECT_EQ(LabelBMFont::create("A", rendertest::tempPath("none.fnt").c_str()), nullptr);
  LabelBMFont* empty = LabelBMFont::create();
  ASSERT_NE(empty, nullptr);
  empty->setString("A");
  EXPECT_FLOAT_EQ(empty->getContentSize().width, 0);
  EXPECT_TRUE(empty->setFntFile(fnt.c_str()));
  EXPECT_FLOAT_EQ(empty->getContentSize().width, 5);
}

TEST(BMFontConfigurationTest, RefusesBrokenDescriptions) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
  } cases[] = {
      {"good",
       "common lineHeight=8 base=6\npage id=0 file=\"a.png\"\nchar id=65 x=0 y=0 width=4 height=6 "
       "xoffset=0 yoffset=1 xadvance=5\n",
       true},
      {"no common", "page id=0 file=\"a.png\"\n", false},
      {"no page", "common lineHeight=8 base=6\n", false},
      {"bad number", "common lineHeight=eight base=6\npage id=0 file=\"a.png\"\n", false},
      {"negative size",
       "common lineHeight=8 base=6\npage id=0 file=\"a.png\"\nchar id=65 x=0 y=0 width=-4 "
       "height=6 xoffset=0 yoffset=1 xadvance=5\n",
       false},
      {"unclosed quote", "common lineHeight=8 base=6\npage id=0 file=\"a.png\n", false},
      {"escaping page", "common lineHeight=8 base=6\npage id=0 file=\"../../etc/x.png\"\n", false},
      {"absolute page", "common lineHeight=8 base=6\npage id=0 file=\"/etc/x.png\"\n", false},
      {"two pages", "common lineHeight=8 base=6 pages=2\npage id=0 file=\"a.png\"\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BMFontConfiguration config;
    EXPECT_EQ(config.parse(c.text, std::strlen(c.text)), c.ok);
  }
  BMFontConfiguration config;
  const char* good = cases[0].text;
  ASSERT_TRUE(config.parse(good, std::strlen(good)));
  EXPECT_EQ(config.lineHeight(), 8);
  ASSERT_NE(config.charFor('A'), nullptr);
  EXPECT_EQ(config.charFor('A')->xAdvance, 5);
  EXPECT_EQ(config.charFor('B'), nullptr);
  EXPECT_EQ(config.pageFile(), "a.png");
}
