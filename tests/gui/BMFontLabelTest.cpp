// The bitmap-font label widget: auto size, the line width outside it and
// the vertical alignment of its own, over a small .fnt fixture.
#include <fstream>
#include <vector>

#include "platform/render/LabelBMFont.h"
#include "qzgui/label/QZLabelBMFont.h"
#include "tests/gui/ControlTest.h"
#include "tests/support/PackageWriter.h"

using namespace engine;
using namespace QZGUI;

namespace {

class BMFontLabelTest : public controltest::QZControlTest {
 protected:
  // 'A' and 'B' 4 x 6 with an advance of 5, a space of 3; lines 8 high.
  std::string writeFont() {
    // Four bytes per pixel, all 255. The tests measure layout and not pixels, so the glyphs need
    // no shapes.
    std::vector<uint8_t> page(16 * 8 * 4, 255);
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before a label reads them.
    std::ofstream(folder() + "/bm.png", std::ios::binary)
        << QZPackageWriter::png(16, 8, page, true);
    std::string path = folder() + "/bm.fnt";
    std::ofstream(path) << "info face=\"t\" size=8\n"
                           "common lineHeight=8 base=6 scaleW=16 scaleH=8 pages=1\n"
                           "page id=0 file=\"bm.png\"\n"
                           "chars count=3\n"
                           "char id=65 x=0 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=5 "
                           "page=0 chnl=0\n"
                           "char id=66 x=4 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=5 "
                           "page=0 chnl=0\n"
                           "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 "
                           "page=0 chnl=0\n";
    return path;
  }
};

}  // namespace

TEST_F(BMFontLabelTest, AutoSizeFollowsTheTextAndIgnoresOuterSizing) {
  std::string fnt = writeFont();
  QZLabelBMFont* label = QZLabelBMFont::create("AB", fnt.c_str());
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isAutoSize());
  // Two advances of 5; the height is one line of 8. The inner label sits at the middle of that,
  // (5, 4).
  EXPECT_FLOAT_EQ(label->getContentSize().width, 10);
  EXPECT_FLOAT_EQ(label->getContentSize().height, 8);
  EXPECT_FLOAT_EQ(label->getBMFont()->getPositionX(), 5);
  EXPECT_FLOAT_EQ(label->getBMFont()->getPositionY(), 4);
  label->setString("AAAA B");
  // Five letters and a space: 5 * 5 + 3 = 28.
  EXPECT_FLOAT_EQ(label->getContentSize().width, 28);
  // Under auto size neither this size nor the alignment below is taken: the width stays 28 and the
  // alignment still reads as centre.
  label->setContentSize(Size(50, 50));
  label->setVerticalAlignment(kQZVerticalTextAlignmentTop);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 28);
  EXPECT_FLOAT_EQ(label->getBMFont()->getPositionY(), 4);
  EXPECT_EQ(label->getVerticalAlignment(), kQZVerticalTextAlignmentCenter);

  // A font file that cannot be found fails the creation, while create() without arguments gives a
  // usable label that can take its font later.
  EXPECT_EQ(QZLabelBMFont::create("A", (folder() + "/none.fnt").c_str()), nullptr);
  QZLabelBMFont* empty = QZLabelBMFont::create();
  ASSERT_NE(empty, nullptr);
  EXPECT_FLOAT_EQ(empty->getContentSize().width, 0);  // the empty label's size
  EXPECT_TRUE(empty->setFntFile(fnt.c_str()));
  empty->setString("B");
  EXPECT_FLOAT_EQ(empty->getContentSize().width, 5);
}

TEST_F(BMFontLabelTest, OutsideAutoSizeTheTextWrapsAndAlignsInTheBox) {
  std::string fnt = writeFont();
  QZLabelBMFont* label = QZLabelBMFont::create("AA BB", fnt.c_str());
  ASSERT_NE(label, nullptr);
  label->setAutoSize(false);
  // "AA BB" needs 10 + 3 + 10 = 23 and the box offers 12, so it breaks at the space into two
  // lines, 16 high. The widget itself keeps the 40 it was given.
  label->setContentSize(Size(12, 40));
  EXPECT_FLOAT_EQ(label->getBMFont()->getWidth(), 12);
  EXPECT_EQ(label->getBMFont()->getLineCount(), 2);
  EXPECT_FLOAT_EQ(label->getContentSize().height, 40);
  EXPECT_FLOAT_EQ(label->getBMFont()->getContentSize().height, 16);
  struct Case {
    QZVerticalTextAlignment alignment;
    // Expected centre of the 16-high text in the 40-high box: 32 at the top, 40 / 2 = 20 in the
    // middle, 16 / 2 = 8 at the bottom. Bottom comes last because the check after the loop relies
    // on it.
    float y;
  } cases[] = {
      {kQZVerticalTextAlignmentTop, 32},  // 40 - 16 / 2
      {kQZVerticalTextAlignmentCenter, 20},
      {kQZVerticalTextAlignmentBottom, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    label->setVerticalAlignment(c.alignment);
    // Half the box width of 12, whatever the vertical alignment.
    EXPECT_FLOAT_EQ(label->getBMFont()->getPositionX(), 6);
    EXPECT_FLOAT_EQ(label->getBMFont()->getPositionY(), c.y);
  }
  // The vertical alignment holds through a new text; the horizontal one is
  // the bitmap label's.
  label->setString("A");
  EXPECT_FLOAT_EQ(label->getBMFont()->getPositionY(), 4);  // 8 / 2, bottom
  // The widget has its own alignment enum, so this also checks the mapping to the bitmap label's
  // value.
  label->setAlignment(kQZTextAlignmentRight);
  EXPECT_EQ(label->getBMFont()->getAlignment(), kTextAlignmentRight);
  // Back to auto size: no wrapping, the label's size.
  label->setString("AA BB");
  // The text was set while wrapping was still on, so the switch itself has to lay it out again.
  label->setAutoSize(true);
  // A width of 0 means no wrapping, which puts the text back on one line of 23.
  EXPECT_FLOAT_EQ(label->getBMFont()->getWidth(), 0);
  EXPECT_EQ(label->getBMFont()->getLineCount(), 1);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 23);
}
