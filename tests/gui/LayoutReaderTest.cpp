// The JSON layout reader on real files on the search path: one fixture per
// class name checked through getChildWithName and the widgets' getters,
// children placed by the parent's anchor or appended to scroll boxes, the
// kinds that build nothing, and the design size per file.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GUIReader.h"
#include "platform/engine/String.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/Sprite.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZScale9Sprite.h"
#include "qzgui/base/QZStatusSprite.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/button/QZCustomCheckBox.h"
#include "qzgui/button/QZScale9Button.h"
#include "qzgui/label/QZLabel.h"
#include "qzgui/label/QZLabelBMFont.h"
#include "qzgui/label/QZLabelSprites.h"
#include "qzgui/panel/QZLayer.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "qzgui/scroll/QZScrollPageBox.h"
#include "qzgui/text/QZTextField.h"
#include "qzgui/text/QZTextInput.h"
#include "qzgui/value/QZProgressTimerBar.h"
#include "qzgui/value/QZSpriteSlider.h"
#include "tests/gui/LayoutTest.h"
#include "tests/support/PackageWriter.h"

using namespace engine;
using namespace QZGUI;
using controltest::controlFrame;
using layouttest::document;
using layouttest::image;
using layouttest::node;

namespace {

class LayoutReaderTest : public layouttest::QZLayoutTest {
 protected:
  // The root Panel holding the one node, found again by its name "w".
  QZWidget* readOne(const std::string& kindNode) {
    // The root has no size and no anchor keys, so its anchor adds nothing to the child's place: a
    // node with x 5 and y 6 is found at (5, 6).
    QZWidget* root = read("one.json", document(node("Panel", "\"name\":\"root\"", kindNode)));
    // gtest's ASSERT macros need a function returning void, so a failed read is noted with EXPECT
    // and handed on as null; the caller must check the result before using it.
    EXPECT_NE(root, nullptr);
    return root != nullptr ? root->getChildWithName("w") : nullptr;
  }
};

// Names an image of the control fixture's atlas for resource type 1. Such names reach the widget
// unchanged, whereas a type 0 path gets the layout folder put in front.
std::string atlas(const char* name) {
  return controlFrame(name);
}

}  // namespace

// Runs a table of nodes through one loop: each is wrapped in a root panel, read back from a file,
// and given to its own check. A new kind needs a row here, plus its files in the block before the
// loop if it loads any.
TEST_F(LayoutReaderTest, EveryKindIsBuiltWithItsOptions) {
  struct Case {
    const char* kind;
    std::string options;
    // Gets the widget as the base type and must cast it itself, since the class that comes out is
    // part of what is tested. An ASSERT inside leaves only this function, so the loop goes on with
    // the next row.
    std::function<void(QZWidget*)> check;
  };
  // Ends in a comma, so the options of a row may not be empty: the comma would then stand before
  // the closing brace and the file would not be JSON.
  const std::string common = "\"name\":\"w\",";
  const std::vector<Case> cases = {
      {"Panel",
       "\"width\":40,\"height\":30,\"tag\":7,\"touchAble\":true,\"x\":5,\"y\":6,\"scaleX\":2,"
       "\"scaleY\":0.5,\"rotation\":90,\"visible\":false,\"ZOrder\":3,\"anchorPointX\":0.5,"
       "\"anchorPointY\":1",
       [](QZWidget* w) {
         ASSERT_NE(dynamic_cast<QZLayer*>(w), nullptr);
         EXPECT_EQ(w->getContentSize(), Size(40, 30));
         EXPECT_EQ(w->getTag(), 7);
         EXPECT_TRUE(w->isTouchEnabled());
         // The panel's own anchor of (0.5, 1) and its scale do not enter into its position; only
         // the parent's anchor could shift it.
         EXPECT_EQ(w->getPosition(), Point(5, 6));
         EXPECT_FLOAT_EQ(w->getScaleX(), 2);
         EXPECT_FLOAT_EQ(w->getScaleY(), 0.5f);
         EXPECT_FLOAT_EQ(w->getRotation(), 90);
         EXPECT_FALSE(w->isVisible());
         EXPECT_EQ(w->getZOrder(), 3);
         EXPECT_EQ(w->getAnchorPoint(), Point(0.5f, 1));
       }},
      {"Button",
       image("normalData", 1, atlas("button")) + "," + image("pressedData", 0, "") + "," +
           image("disabledData", 1, atlas("pressed")) +
           ",\"scale9Enable\":true,\"capInsetsX\":2,\"capInsetsY\":3,\"capInsetsWidth\":4,"
           "\"capInsetsHeight\":5,\"scale9Width\":60,\"scale9Height\":20,\"text\":\"OK\","
           "\"fontName\":\"Arial\",\"fontSize\":12,\"colorR\":10,\"colorG\":20,\"colorB\":300",
       [](QZWidget* w) {
         QZScale9Button* b = dynamic_cast<QZScale9Button*>(w);
         ASSERT_NE(b, nullptr);
         // The size comes from scale9Width and scale9Height, as the row gives no plain width or
         // height.
         EXPECT_EQ(b->getContentSize(), Size(60, 20));
         EXPECT_STREQ(b->getString(), "OK");
         QZTextFormat* f = b->getLabelTextFormat();
         EXPECT_STREQ(f->getFontNameText(), "Arial");
         EXPECT_EQ(f->m_nFontSize, 12);
         // Red 10 is 0x0A and green 20 is 0x14; blue 300 keeps its low eight bits, 300 - 256 = 44,
         // which is 0x2C.
         EXPECT_EQ(f->m_nColor, 0x0A142C);  // 300 cut to a byte
         EXPECT_EQ(f->m_fStrokeSize, 0);
         QZStatusSprite* looks = b->getStatusSprite();
         ASSERT_NE(looks->getNormalSprite(), nullptr);
         // The pressed look without a path is the normal image; selected is pressed.
         ASSERT_NE(looks->getDownSprite(), nullptr);
         ASSERT_NE(looks->getSelectedSprite(), nullptr);
         ASSERT_NE(looks->getDisabledSprite(), nullptr);
         // The borrowed image is stretched to the nine-slice size too, so the button does not
         // change size when pressed.
         EXPECT_EQ(looks->getDownSprite()->getContentSize(), Size(60, 20));
       }},
      {"CheckBox",
       image("backGroundBoxData", 1, atlas("check_box")) + "," +
           image("frontCrossData", 1, atlas("check_mark")),
       [](QZWidget* w) {
         QZCustomCheckBox* c = dynamic_cast<QZCustomCheckBox*>(w);
         ASSERT_NE(c, nullptr);
         ASSERT_NE(c->getBoxImage(), nullptr);
         ASSERT_NE(c->getCheckImage(), nullptr);
         EXPECT_EQ(c->getBoxImage()->getContentSize(), Size(24, 24));
       }},
      {"Label",
       "\"text\":\"hi\",\"fontName\":\"Arial\",\"fontSize\":12,\"colorG\":0,\"touchAble\":true,"
       "\"hAlignment\":2,\"vAlignment\":1",
       [](QZWidget* w) {
         QZLabel* l = dynamic_cast<QZLabel*>(w);
         ASSERT_NE(l, nullptr);
         EXPECT_STREQ(l->getString(), "hi");
         EXPECT_EQ(l->getLabelTextFormat()->m_nFontSize, 12);
         // Only green is given, as 0. The missing red and blue count as 255, which makes 0xFF00FF.
         EXPECT_EQ(l->getLabelTextFormat()->m_nColor, 0xFF00FF);
         // The outline comes from "touchAble" being true; the next row leaves that key out and
         // gets 0.
         EXPECT_EQ(l->getLabelTextFormat()->m_fStrokeSize, 1);
         // The alignment numbers count from zero: 2 is right here, and 1 is the centre in the
         // vertical check below.
         EXPECT_EQ(l->getHorizontalAlignment(), kQZTextAlignmentRight);
         EXPECT_EQ(l->getVerticalAlignment(), kQZVerticalTextAlignmentCenter);
       }},
      // "TextArea" is a "Label"; without "fontSize" the size is 0, without
      // "touchAble" no outline; an alignment out of range is left out.
      {"TextArea", "\"text\":\"hi\",\"hAlignment\":9",
       [](QZWidget* w) {
         QZLabel* l = dynamic_cast<QZLabel*>(w);
         ASSERT_NE(l, nullptr);
         EXPECT_EQ(l->getLabelTextFormat()->m_nFontSize, 0);
         EXPECT_EQ(l->getLabelTextFormat()->m_nColor, 0xFFFFFF);
         EXPECT_EQ(l->getLabelTextFormat()->m_fStrokeSize, 0);
         // The 9 names no alignment, so the label stays centred instead of taking on a value
         // outside the enum.
         EXPECT_EQ(l->getHorizontalAlignment(), kQZTextAlignmentCenter);
       }},
      {"LabelAtlas",
       "\"stringValue\":\"305\",\"charMapFile\":\"x\",\"itemWidth\":4,\"itemHeight\":6,"
       "\"startCharMap\":\"0123456789\"," +
           image("charMapFileData", 0, atlas("digits")),
       [](QZWidget* w) {
         QZLabelSprites* l = dynamic_cast<QZLabelSprites*>(w);
         ASSERT_NE(l, nullptr);
         EXPECT_STREQ(l->getString(), "305");
         // One sprite for each character of "305", each looked up in the ten digits of
         // startCharMap.
         EXPECT_EQ(l->getSprites().size(), 3u);
       }},
      {"LabelBMFont", image("fileNameData", 0, "bm.fnt") + ",\"text\":\"AB\"",
       [this](QZWidget* w) {
         QZLabelBMFont* l = dynamic_cast<QZLabelBMFont*>(w);
         ASSERT_NE(l, nullptr);
         // Resource type 0 makes the path relative to the layout's folder, so the label holds the
         // full path of the font file written below.
         EXPECT_EQ(std::string(l->getFntFile()), layoutFolder() + "bm.fnt");
         EXPECT_STREQ(l->getString(), "AB");
       }},
      {"LoadingBar", image("textureData", 1, atlas("button")) + ",\"percent\":40",
       [](QZWidget* w) {
         QZProgressTimerBar* b = dynamic_cast<QZProgressTimerBar*>(w);
         ASSERT_NE(b, nullptr);
         EXPECT_NE(b->getBarDisplay(), nullptr);
         // The bar counts from the percentage itself, so 40 is stored as 40 of 100; the slider row
         // differs, turning its percent into a fraction.
         EXPECT_DOUBLE_EQ(b->getMax(), 100);
         EXPECT_DOUBLE_EQ(b->getCurPosition(), 40);
         ASSERT_NE(b->getProgressTimer(), nullptr);
         EXPECT_FLOAT_EQ(b->getProgressTimer()->getPercentage(), 40);  // shown at once
       }},
      {"Slider",
       "\"barFileName\":\"b\"," + image("barFileNameData", 1, atlas("button")) + "," +
           image("progressBarData", 1, atlas("pressed")) + "," +
           image("ballNormalData", 1, atlas("selected")) + ",\"percent\":50",
       [](QZWidget* w) {
         QZSpriteSlider* s = dynamic_cast<QZSpriteSlider*>(w);
         ASSERT_NE(s, nullptr);
         ASSERT_NE(s->getBackgroundSprite(), nullptr);
         EXPECT_EQ(s->getBackgroundSprite()->getContentSize(), Size(120, 40));
         EXPECT_FLOAT_EQ(s->getMaximumValue(), 1.0f);
         // 50 percent of a maximum of 1 gives 0.5.
         EXPECT_FLOAT_EQ(s->getValue(), 0.5f);
       }},
      {"TextField",
       "\"touchAble\":true,\"placeHolder\":\"who\",\"fontName\":\"Arial\",\"colorB\":0,"
       "\"width\":50,\"height\":16,\"maxLengthEnable\":true,\"maxLength\":3,"
       "\"passwordEnable\":true,\"text\":\"abcdef\"",
       [](QZWidget* w) {
         QZTextInput* t = dynamic_cast<QZTextInput*>(w);
         ASSERT_NE(t, nullptr);
         // The six letters are cut to the maxLength of 3. The password setting does not alter what
         // getString gives: the real letters come back.
         EXPECT_STREQ(t->getString(), "abc");
         EXPECT_STREQ(t->getTextField()->getPlaceHolder(), "who");
         EXPECT_EQ(t->getFontSize(), 18.f);  // the default
         EXPECT_STREQ(t->getFontName(), "Arial");
         // Blue is given as 0, while the missing red and green stay at 255.
         EXPECT_EQ(t->getColor(), Color3B(255, 255, 0));
         EXPECT_EQ(t->getContentSize(), Size(50, 16));
         // The size must reach the inner text field as well as the input around it, so both are
         // checked.
         EXPECT_EQ(t->getTextField()->getContentSize(), Size(50, 16));
         EXPECT_TRUE(t->getIsPasswordType());
       }},
      // Without "touchAble" a rich-text field, font size 18 by default, outlined.
      {"TextField", "\"text\":\"<FONT color='#ff0000'>red</FONT> x\",\"width\":70,\"height\":30",
       [](QZWidget* w) {
         QZCustomRichTextField* r = dynamic_cast<QZCustomRichTextField*>(w);
         ASSERT_NE(r, nullptr);
         EXPECT_EQ(r->getDefaultTextFormat()->m_nFontSize, 18);
         EXPECT_EQ(r->getDefaultTextFormat()->m_fStrokeSize, 1);
         EXPECT_EQ(r->getContentSize(), Size(70, 30));
         EXPECT_EQ(r->getLineCount(), 1);
         // The tags take no width: "red" and " x" leave five characters, and 5 * 9 = 45.
         EXPECT_EQ(r->getRichWidth(), 45);  // five characters of 9
       }},
      {"ImageView",
       image("fileNameData", 1, atlas("button")) +
           ",\"scale9Enable\":true,\"capInsetsX\":1,\"capInsetsY\":2,\"capInsetsWidth\":3,"
           "\"capInsetsHeight\":4,\"scale9Width\":30,\"scale9Height\":10",
       [](QZWidget* w) {
         QZScale9Sprite* s = dynamic_cast<QZScale9Sprite*>(w);
         ASSERT_NE(s, nullptr);
         ASSERT_NE(s->getNineSpriteInfo(), nullptr);
         EXPECT_STREQ(s->getNineSpriteInfo()->getTextureName()->getCString(),
                      controlFrame("button").c_str());
         // Four different numbers, so that insets read in the wrong order would show up.
         EXPECT_EQ(s->getNineSpriteInfo()->getCapInsets(), Rect(1, 2, 3, 4));
         // The rectangle starts at (0, 0) and takes the nine-slice size of 30 by 10, not the
         // insets.
         EXPECT_EQ(s->getNineSpriteInfo()->getTextureRect(), Rect(0, 0, 30, 10));
         EXPECT_EQ(s->getContentSize(), Size(30, 10));
       }},
      // Without the nine-slice size an image view ends at (0, 0); a
      // resource-type-0 image is a file of the layout's folder.
      {"ImageView", "\"width\":30,\"height\":10," + image("fileNameData", 0, "a.png"),
       [this](QZWidget* w) {
         QZScale9Sprite* s = dynamic_cast<QZScale9Sprite*>(w);
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->getContentSize(), Size(0, 0));
         EXPECT_EQ(std::string(s->getNineSpriteInfo()->getTextureName()->getCString()),
                   layoutFolder() + "a.png");
       }},
      {"ScrollView", "\"direction\":1.9,\"width\":50,\"height\":40",
       [](QZWidget* w) {
         QZScrollBox* s = dynamic_cast<QZScrollBox*>(w);
         ASSERT_NE(s, nullptr);
         // A plain scroll view must not come out as the paging class, which is what "PageView"
         // builds further down.
         EXPECT_EQ(dynamic_cast<QZScrollPageBox*>(w), nullptr);
         // The direction 1.9 is cut to 1, not rounded to 2; 2 would be horizontal, as the next row
         // shows.
         EXPECT_EQ(s->getDirection(), kQZScrollBoxDirectionVertical);
         EXPECT_EQ(s->getViewSize(), Size(50, 40));
       }},
      {"DragPanel", "\"direction\":2",
       [](QZWidget* w) {
         QZScrollBox* s = dynamic_cast<QZScrollBox*>(w);
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->getDirection(), kQZScrollBoxDirectionHorizontal);
       }},
      {"PageView", "\"direction\":1,\"innerWidth\":300,\"innerHeight\":200",
       [](QZWidget* w) {
         QZScrollPageBox* s = dynamic_cast<QZScrollPageBox*>(w);
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->getDirection(), kQZScrollBoxDirectionVertical);
       }},
  };
  {
    // A white, opaque page of 16 by 8 pixels with four bytes each, 512 in all. It matches scaleW
    // and scaleH in the font file, which names it as bm.png, and both must be on disk before the
    // loop reads the LabelBMFont row.
    std::vector<uint8_t> page(16 * 8 * 4, 255);
    write("bm.png", QZPackageWriter::png(16, 8, page, true));
    write("bm.fnt",
          "info face=\"t\" size=8\ncommon lineHeight=8 base=6 scaleW=16 scaleH=8 pages=1\n"
          "page id=0 file=\"bm.png\"\nchars count=2\n"
          "char id=65 x=0 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=5 page=0 chnl=0\n"
          "char id=66 x=4 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=5 page=0 chnl=0\n");
  }
  for (const Case& c : cases) {
    // The options are in the trace because TextField and ImageView have two rows each, and the
    // kind alone would not tell which one failed.
    SCOPED_TRACE(std::string(c.kind) + " " + c.options);
    // Every row is written under the same name, one.json, so this also relies on the reader taking
    // the file's present text on each call.
    QZWidget* w = readOne(node(c.kind, common + c.options));
    // Unlike an ASSERT inside a check, this one ends the whole test, and the rows after it are not
    // run.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getName(), "w");
    c.check(w);
  }
}

// Reads one tree with both sorts of parent. Under a panel, a child is moved by the parent's size
// times its anchor; under a scroll box, the place in the file gives way to the stacking order.
TEST_F(LayoutReaderTest, PlainChildrenMoveByTheAnchorAndScrollChildrenAreAppendedInOrder) {
  const std::string label = "\"text\":\"x\",\"fontSize\":10";
  QZWidget* root = read(
      "tree.json",
      document(node(
          "Panel",
          "\"name\":\"root\",\"width\":100,\"height\":80,\"anchorPointX\":0.5,\"anchorPointY\":0.5",
          node("Label", "\"name\":\"child\",\"x\":10,\"y\":20," + label) + "," +
              node("TextButton", "\"name\":\"tb\"") + "," + node("ListView", "\"name\":\"lv\"") +
              "," + node("Sprocket", "\"name\":\"sp\"") + "," +
              node("Panel", "\"name\":\"plain\",\"x\":3,\"y\":4") + "," +
              node("ScrollView", "\"name\":\"list\",\"width\":60,\"height\":40,\"direction\":1",
                   node("Label", "\"name\":\"a\",\"x\":99,\"y\":99," + label) + "," +
                       node("Label", "\"name\":\"b\"," + label) + "," +
                       node("Label", "\"name\":\"c\"," + label)))));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getName(), "root");
  QZWidget* child = root->getChildWithName("child");
  ASSERT_NE(child, nullptr);
  // The root's anchor point lies at (100 * 0.5, 80 * 0.5) = (50, 40), and the child's (10, 20) is
  // added to it. The same shift takes "plain" from (3, 4) to (53, 44).
  EXPECT_EQ(child->getPosition(), Point(60, 60));
  EXPECT_EQ(child->getAnchorPoint(), Point(0, 0));  // anchor keys missing: (0, 0)
  // TextButton, ListView and the unknown Sprocket build nothing, yet the siblings after them are
  // still read.
  EXPECT_EQ(root->getChildWithName("tb"), nullptr);
  EXPECT_EQ(root->getChildWithName("lv"), nullptr);
  EXPECT_EQ(root->getChildWithName("sp"), nullptr);
  EXPECT_EQ(root->getChildWithName("plain")->getPosition(), Point(53, 44));
  // Six nodes stand in the file and three build nothing, which leaves "child", "plain" and "list".
  EXPECT_EQ(root->getChildrenCount(), 3u);

  QZScrollBox* list = dynamic_cast<QZScrollBox*>(root->getChildWithName("list"));
  ASSERT_NE(list, nullptr);
  // Items are counted and fetched through the scroll box's own list, in file order.
  ASSERT_EQ(list->getCount(), 3u);
  const char* names[] = {"a", "b", "c"};
  float y = 0;
  for (int i = 0; i < 3; ++i) {
    QZWidget* item = dynamic_cast<QZWidget*>(list->getNodeByIndex(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getName(), names[i]);
    // The item must name the scroll box itself as its parent widget.
    EXPECT_EQ(item->getParentWidget(), list);
    // Subtract before comparing: an item sits its own height below the end of the one before. With
    // heights of 10 the three would be at -10, -20 and -30, so the 99 given for "a" has no effect.
    y -= item->getContentSize().height;
    EXPECT_FLOAT_EQ(item->getPositionY(), y);  // where the scroll box stacks it
  }
}

// Reads one file with a usable design size and two without. A bad size does not stop the widgets
// from being built; it only changes the size that is stored.
TEST_F(LayoutReaderTest, DesignSizeIsStoredPerFileWithTheWindowAsFallback) {
  GUIReader* reader = GUIReader::shareReader();
  ASSERT_NE(read("big.json", document(node("Panel", ""), 960, 640)), nullptr);
  // The reader keeps the full folder of the file it read, with the closing slash, not the short
  // "layouts/" it was called with.
  EXPECT_EQ(reader->getFilePath(), layoutFolder());
  testing::internal::CaptureStdout();
  ASSERT_NE(read("nosize.json", document(node("Panel", ""), 0, 640)), nullptr);
  ASSERT_NE(read("negative.json", document(node("Panel", ""), 960, -1)), nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  // The output of both reads is searched as one text, so this proves that the message appeared,
  // not that it appeared for each file.
  EXPECT_NE(out.find("Read design size error!"), std::string::npos) << out;
  // Looked up by the name given to the reader, and still there after two more files were read.
  EXPECT_EQ(reader->getFileDesignSize("layouts/big.json"), Size(960, 640));
  // One bad number drops the pair: the good height of 640 is not kept beside the window's width,
  // and likewise the 960 of negative.json below.
  EXPECT_EQ(reader->getFileDesignSize("layouts/nosize.json"), Size(kWidth, kHeight));
  EXPECT_EQ(reader->getFileDesignSize("layouts/negative.json"), Size(kWidth, kHeight));
  // Another name of the same file is another entry.
  EXPECT_EQ(reader->getFileDesignSize("big.json"), Size(0, 0));
}
