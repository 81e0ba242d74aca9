// Labels cut from a picture strip: the batch of quads (QZLabelPNG) and the
// child sprites (QZLabelSprites), drawn from the control atlas's digits.
#include "platform/engine/Array.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextureAtlas.h"
#include "qzgui/label/QZLabelPNG.h"
#include "qzgui/label/QZLabelSprites.h"
#include "tests/gui/ControlTest.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using namespace QZGUI;
using controltest::controlFrame;
using controltest::digitColor;
using guitest::kBlack;
using guitest::near;

namespace {

// A character's place in this string is the number of its cell in the strip. The string's length
// also sets the cell width: 40 points over 10 characters make 4.
const char* const kDigits = "0123456789";

class StripLabelTest : public controltest::QZControlTest {};

// Returns a reference into the atlas's own array, so read it before the next text change rewrites
// the quads. The index must be below getTotalQuads().
const V3F_C4B_T2F_Quad& quad(QZLabelPNG* label, unsigned i) {
  return label->getTextureAtlas()->getQuads()[i];
}

}  // namespace

TEST_F(StripLabelTest, PNGLabelWritesOneQuadPerCharacterFromItsCell) {
  QZLabelPNG* label = QZLabelPNG::create("12", kDigits, controlFrame("digits").c_str(), 5,
                                         kQZTextAlignmentLeft, kQZVerticalTextAlignmentTop);
  ASSERT_NE(label, nullptr);
  EXPECT_FLOAT_EQ(label->getCellSize().width, 4);  // 40 / 10
  EXPECT_FLOAT_EQ(label->getCellSize().height, 6);
  EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 2u);
  EXPECT_EQ(label->getChildrenCount(), 0u);  // template sprites are no children

  // The first quad's bottom-left corner by alignment (advance 5, two
  // characters, cells 6 high, anchor (0, 1)).
  struct Case {
    QZTextAlignment h;
    QZVerticalTextAlignment v;
    // The text is 2 x 5 = 10 wide, so centring shifts it by -5 and right alignment by -10.
    // Vertically, the cell height of 6 gives -6 for top, -3 for centre and 0 for bottom.
    float x, y;
  } cases[] = {
      {kQZTextAlignmentLeft, kQZVerticalTextAlignmentTop, 0, -6},
      {kQZTextAlignmentCenter, kQZVerticalTextAlignmentCenter, -5, -3},
      {kQZTextAlignmentRight, kQZVerticalTextAlignmentBottom, -10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    // Setting an alignment rewrites the quads at once; the checks below need neither a new text
    // nor a frame.
    label->setHorizontalAlignment(c.h);
    label->setVerticalAlignment(c.v);
    EXPECT_FLOAT_EQ(quad(label, 0).bl.vertices.x, c.x);
    EXPECT_FLOAT_EQ(quad(label, 0).bl.vertices.y, c.y);
    // Characters step by the advance of 5, while each quad keeps the cell's width of 4. That
    // difference is the gap between them.
    EXPECT_FLOAT_EQ(quad(label, 1).bl.vertices.x, c.x + 5);
    EXPECT_FLOAT_EQ(quad(label, 0).tr.vertices.x, c.x + 4);
    EXPECT_FLOAT_EQ(quad(label, 0).tr.vertices.y, c.y + 6);
  }

  // Drawn: "1" at 20..23, "2" at 25..28, a one-point gap between.
  label->setHorizontalAlignment(kQZTextAlignmentLeft);
  label->setVerticalAlignment(kQZVerticalTextAlignmentBottom);
  label->setPosition(Point(20, 30));
  scene()->addChild(label);
  frame();
  EXPECT_TRUE(near(pixel(20, 30), digitColor(1), 0));
  // The top right pixel of the first cell: 20 + 4 - 1 = 23 and 30 + 6 - 1 = 35.
  EXPECT_TRUE(near(pixel(23, 35), digitColor(1), 0));
  EXPECT_TRUE(near(pixel(24, 32), kBlack, 0));
  EXPECT_TRUE(near(pixel(25, 32), digitColor(2), 0));
  EXPECT_TRUE(near(pixel(29, 32), kBlack, 0));

  // A longer text than the strip's capacity grows the atlas; a repeated
  // character copies one template sprite's quad.
  label->setString("999999999999");
  EXPECT_GE(label->getTextureAtlas()->getCapacity(), 12u);
  EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 12u);
  frame();
  // The twelfth character has index 11 and starts at 20 + 55 = 75. Its colour shows that the quads
  // added by the growth are drawn too.
  EXPECT_TRUE(near(pixel(20 + 11 * 5, 32), digitColor(9), 0));
  // An empty text leaves no quads. After a null one the text reads back as "", so callers of
  // getString need not expect null here.
  label->setString("");
  EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 0u);
  label->setString(nullptr);
  EXPECT_STREQ(label->getString(), "");
}

TEST_F(StripLabelTest, PNGLabelLeavesAGapAndALinePerMissingCharacter) {
  QZLabelPNG* label = QZLabelPNG::create(nullptr, kDigits, controlFrame("digits").c_str(), 5,
                                         kQZTextAlignmentLeft, kQZVerticalTextAlignmentTop);
  // The capture starts after creation, so it counts the lines of the setString below and nothing
  // earlier.
  QZLogCapture log;
  label->setString("1x2x");
  EXPECT_EQ(log.count("", "qzLabelPNG ERROR:can't find char 'x'."), 2);
  // Quads reach up to the last character found: "1", the gap and "2" make 3. The trailing 'x' is
  // logged but adds no quad.
  EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 3u);
  const V3F_C4B_T2F_Quad& gap = quad(label, 1);
  EXPECT_FLOAT_EQ(gap.bl.vertices.x, 0);
  EXPECT_FLOAT_EQ(gap.tr.vertices.x, 0);  // an empty quad draws nothing
  // The missing character still takes its advance, so "2" stands at 2 x 5 = 10 and not at 5.
  EXPECT_FLOAT_EQ(quad(label, 2).bl.vertices.x, 10);

  // Colour goes to the template sprites and shows in the next quads.
  label->setColor(Color3B(255, 0, 255));
  label->setString("9");
  label->setPosition(Point(10, 20));
  scene()->addChild(label);
  frame();
  // The tint multiplies each channel: green becomes 0, while red and blue keep the digit's own 255
  // and 180. With top alignment the cell hangs below y = 20, covering 14..19, so row 17 is inside
  // it.
  EXPECT_TRUE(near(pixel(11, 17), guitest::RGBA{255, 0, 180, 255}, 1));
}

// A null or empty character list gives no cell count to divide the strip by, and a missing frame
// gives no strip. Each case returns null and logs one line, which makes the 3 counted at the end.
TEST_F(StripLabelTest, PNGLabelRefusesAStripItCannotCut) {
  QZLogCapture log;
  EXPECT_EQ(QZLabelPNG::create("1", nullptr, controlFrame("digits").c_str(), 5,
                               kQZTextAlignmentLeft, kQZVerticalTextAlignmentTop),
            nullptr);
  EXPECT_EQ(QZLabelPNG::create("1", "", controlFrame("digits").c_str(), 5, kQZTextAlignmentLeft,
                               kQZVerticalTextAlignmentTop),
            nullptr);
  EXPECT_EQ(QZLabelPNG::create("1", kDigits, controlFrame("missing").c_str(), 5,
                               kQZTextAlignmentLeft, kQZVerticalTextAlignmentTop),
            nullptr);
  EXPECT_EQ(log.count("", "qzLabelPNG"), 3);
}

TEST_F(StripLabelTest, SpritesLabelAddsAChildPerCharacter) {
  QZLabelSprites* label = QZLabelSprites::create("120", kDigits, controlFrame("digits").c_str(), 6);
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(label->getSprites().size(), 3u);
  EXPECT_EQ(label->getChildrenCount(), 3u);
  // Three advances of 6. The width includes the two-point gap after the last digit, so it is more
  // than the 16 points drawn.
  EXPECT_FLOAT_EQ(label->getContentSize().width, 18);
  EXPECT_FLOAT_EQ(label->getContentSize().height, 6);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(label->getSprites()[i]->getPositionX(), 6.0f * i);
    EXPECT_FLOAT_EQ(label->getSprites()[i]->getContentSize().width, 4);
  }
  label->setPosition(Point(30, 40));
  scene()->addChild(label);
  frame();
  // The cells start at x 30, 36 and 42 and are 4 wide, so x = 34 falls into the first gap. Rows
  // run from 40 to 45.
  EXPECT_TRUE(near(pixel(30, 40), digitColor(1), 0));
  EXPECT_TRUE(near(pixel(34, 42), kBlack, 0));
  EXPECT_TRUE(near(pixel(36, 45), digitColor(2), 0));
  EXPECT_TRUE(near(pixel(42, 42), digitColor(0), 0));

  // The same text changes nothing; a null one is logged and ignored.
  Sprite* first = label->getSprites()[0];
  QZLogCapture log;
  label->setString("120");
  // The same pointer shows that the children were kept, not rebuilt, so a caller may set an equal
  // text repeatedly at no cost in sprites.
  EXPECT_EQ(label->getSprites()[0], first);
  label->setString(nullptr);
  EXPECT_EQ(log.count("", "QZLabelSprites: set a null string."), 1);
  EXPECT_STREQ(label->getString(), "120");

  // Missing characters: logged, a gap, the height of the last cell found.
  label->setString("7-");
  EXPECT_EQ(log.count("", "QZLabelSprites ERROR: couldn't find char '-'."), 1);
  // Only "7" gets a child, yet both characters count for the width: 2 x 6 = 12. The number of
  // sprites can thus be less than the text's length.
  EXPECT_EQ(label->getChildrenCount(), 1u);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 12);
  EXPECT_FLOAT_EQ(label->getContentSize().height, 6);
  label->setString("--");
  EXPECT_EQ(label->getChildrenCount(), 0u);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 12);
  // No cell was found, so there is no height to take, while the width still counts two advances.
  EXPECT_FLOAT_EQ(label->getContentSize().height, 0);

  // Colour and opacity reach the current sprites only.
  label->setString("88");
  label->setColor(Color3B(0, 255, 0));
  // The sprites get the low eight bits: 384 - 256 = 128.
  label->setOpacity(256 + 128);
  EXPECT_EQ(label->getSprites()[1]->getColor().r, 0);
  EXPECT_EQ(label->getSprites()[1]->getOpacity(), 128);
  label->setString("5");
  // A new text brings new sprites in their own colour, so the colour must be set again after each
  // change. QZLabelPNG differs: its template sprites carry the colour into later texts.
  EXPECT_EQ(label->getSprites()[0]->getColor().r, 255);
}

TEST_F(StripLabelTest, SpritesLabelWithoutPropertiesShowsNothingUntilGivenThem) {
  QZLabelSprites* label = QZLabelSprites::create();
  ASSERT_NE(label, nullptr);
  label->setString("12");
  EXPECT_EQ(label->getChildrenCount(), 0u);  // no strip: every character is missing
  QZLogCapture log;
  // An empty character list, a null frame name and an unknown frame each make creation fail as a
  // whole, unlike create() without arguments, which gives a usable empty label.
  EXPECT_EQ(QZLabelSprites::create("1", "", controlFrame("digits").c_str(), 6), nullptr);
  EXPECT_EQ(QZLabelSprites::create("1", kDigits, nullptr, 6), nullptr);
  EXPECT_EQ(QZLabelSprites::create("1", kDigits, controlFrame("missing").c_str(), 6), nullptr);
  // Text and strip arrive in one call and replace the earlier "12". Two characters at an advance
  // of 5 make the width 10.
  label->setProperty("34", kDigits, controlFrame("digits").c_str(), 5);
  EXPECT_EQ(label->getChildrenCount(), 2u);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 10);
  // The new text is refused along with the strip, so the label never holds a text its properties
  // do not match.
  label->setProperty("9", kDigits, controlFrame("missing").c_str(), 5);  // refused: unchanged
  EXPECT_STREQ(label->getString(), "34");
}
