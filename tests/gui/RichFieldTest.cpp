// The rich-text field over time and in input mode: fade-out and the cursor
// on a stepped UI clock, deleting backwards, the line limit and the render
// pool, removals, and hostile markup.
#include <string>

#include "qzgui/base/QZTextFormat.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/richtext/QZRichRegex.h"
#include "tests/gui/RichTextDump.h"
#include "tests/gui/support/QZGuiTest.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using namespace QZGUI;

namespace {

class RichFieldTest : public guitest::QZGuiTest {
 protected:
  QZCustomRichTextField* makeField(float width = 75) {
    QZCustomRichTextField* field = QZCustomRichTextField::create();
    field->setPosition(Point(0, 0));
    field->setContentSize(Size(width, kHeight));
    scene()->addChild(field);
    return field;
  }
  static QZCustomRichLine* lineAt(QZCustomRichTextField* field, int i) {
    return static_cast<QZCustomRichLine*>(field->getLines()->objectAtIndex(i));
  }
  static int opacityOf(QZCustomRichLine* line) {
    auto* e = static_cast<QZCustomTextElement*>(line->getElements()->objectAtIndex(0));
    return e->getLabel()->getOpacity();
  }
};

TEST_F(RichFieldTest, LinesFadeThroughTheWindowAndGoAfterIt) {
  QZCustomRichTextField* field = makeField();
  field->appendRichText("old");  // fade-out off: tick 0
  field->setFadeOutEnabled(true);
  const uint32_t t = 5000;
  setClock(t);
  field->appendRichText("new");
  EXPECT_EQ(lineAt(field, 1)->getFlushTick(), t);
  EXPECT_EQ(lineAt(field, 0)->getFlushTick(), 0u);

  // "old" is 14950 ms old at t + 9950: past keep + fade, removed at the
  // first step; "new" is still fully opaque.
  setClock(t + 9900);
  frame(50);
  ASSERT_EQ(field->getLineCount(), 1);
  EXPECT_EQ(opacityOf(lineAt(field, 0)), 255);
  // Through the window: 255 - floor(255 * (age - keep) / fade).
  setClock(t + 11500);
  frame(50);
  EXPECT_EQ(opacityOf(lineAt(field, 0)), 255 - (255 * 1550) / 3000);
  setClock(t + 12950);
  frame(50);
  ASSERT_EQ(field->getLineCount(), 1);
  EXPECT_EQ(opacityOf(lineAt(field, 0)), 0);
  frame(50);
  EXPECT_EQ(field->getLineCount(), 0);
  EXPECT_EQ(field->getRichHeight(), 0);

  // A fade time of 0: lines past the keep time go at once, nothing divides.
  field->setLineFadeOutTime(0);
  setClock(t + 20000);
  field->appendRichText("a<br>b");
  setClock(t + 30000);
  frame(50);
  EXPECT_EQ(field->getLineCount(), 0);

  // Off: nothing ages any more.
  field->setFadeOutEnabled(false);
  field->appendRichText("c");
  setClock(t + 90000);
  frame(50);
  EXPECT_EQ(field->getLineCount(), 1);
}

TEST_F(RichFieldTest, CursorBlinksAfterTheLastLine) {
  QZCustomRichTextField* field = makeField(kWidth);
  field->appendRichText("ab");  // render at y 82, 14 wide: caret at x 15, y 82..95
  field->setIsOpenCursorShow(true);
  EXPECT_FALSE(field->getCursorVisible());
  frame(16);
  auto caret = [&] {
    return guitest::near(pixel(15, 88), guitest::kWhite) ||
           guitest::near(pixel(14, 88), guitest::kWhite);
  };
  EXPECT_FALSE(caret());
  for (int i = 0; i < 40 && !field->getCursorVisible(); ++i) frame(16);
  ASSERT_TRUE(field->getCursorVisible());
  frame(16);
  EXPECT_TRUE(caret());
  EXPECT_FALSE(guitest::near(pixel(15, 80), guitest::kWhite));
  for (int i = 0; i < 40 && field->getCursorVisible(); ++i) frame(16);
  EXPECT_FALSE(field->getCursorVisible());
  frame(16);
  EXPECT_FALSE(caret());

  // Without a line the caret stands at x 1 from the top less the font size.
  field->clear();
  for (int i = 0; i < 40 && !field->getCursorVisible(); ++i) frame(16);
  frame(16);
  EXPECT_TRUE(guitest::near(pixel(1, 88), guitest::kWhite) ||
              guitest::near(pixel(0, 88), guitest::kWhite));
  field->setIsOpenCursorShow(false);
}

TEST_F(RichFieldTest, DeleteLastTagRemovesElementsAndCharacters) {
  struct {
    const char* content;
    const char* after;
  } rows[] = {
      {"ab<img imgfile='x'/>", "ab"},
      {"<FONT a>x</FONT><FONT b>y</FONT>", ""},  // the leftmost match
      {"a<font size='20'>b</font>", "a"},
      {"a<b>", "a"},
      {"ab>", "ab"},
      {"a\xc3\xa9", "a"},
      {"a\xe4\xb8\xad", "a"},
      {"a\xe4\xb8", "a"},                    // a lead byte short of its sequence
      {"\xfc\x80", ""},                      // six claimed, two there
      {"a\x80\x80", "a\x80"},                // no lead byte: one byte
      {"ab\xc3\xa9\x80\x80", "ab\xc3\xa9"},  // the lead's two bytes from the end
      {"x", ""},
  };
  QZCustomRichTextField* field = makeField();
  field->setIsInputText(true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.content);
    field->richText(row.content);
    field->deleteLastTag();
    ASSERT_NE(field->getContent(), nullptr);
    EXPECT_EQ(field->getContent()->getString(), row.after);
  }
  // What is left is shown again.
  field->richText("<font color='ff0000'>ab</font>c");
  field->deleteLastTag();
  EXPECT_EQ(guitest::dumpField(field), "[a0 w14 h14] T'ab'@0,0 s14 #ff0000");
  field->richText("");
  field->deleteLastTag();
  EXPECT_EQ(field->getContent()->getString(), "");
}

TEST_F(RichFieldTest, LimitPoolAndRemovals) {
  QZCustomRichTextField* field = makeField();
  for (int i = 0; i < 150; ++i) field->appendRichText(std::to_string(i).c_str());
  EXPECT_EQ(field->getLineCount(), 100);
  EXPECT_LE(field->getRenderPoolSize(), 101u);
  EXPECT_EQ(guitest::dumpLine(lineAt(field, 0)), "[a0 w14 h14] T'50'@0,0 s14 #ffffff");
  EXPECT_EQ(field->getRichHeight(), 100 * 18);

  field->setLineCountLimit(3);
  EXPECT_EQ(field->getLineCount(), 3);
  EXPECT_EQ(field->getRichHeight(), 3 * 18);
  // The rebuild leaves the renders at running positions from 0 down; the
  // next append places them from the top.
  EXPECT_FLOAT_EQ(field->getLineNumberRender(0)->getPositionY(), 0);
  EXPECT_FLOAT_EQ(field->getLineNumberRender(2)->getPositionY(), -36);
  field->appendRichText("new");
  EXPECT_EQ(field->getLineCount(), 3);
  EXPECT_FLOAT_EQ(field->getLineNumberRender(0)->getPositionY(), kHeight - 14);
  EXPECT_FLOAT_EQ(field->getLineNumberRender(2)->getPositionY(), kHeight - 14 - 36);

  field->removeLineAt(-1, true);
  field->removeLineAt(3, true);
  EXPECT_EQ(field->getLineCount(), 3);
  QZCustomRichLineRender* first = field->getLineNumberRender(0);
  field->removeLineAt(0, false);
  EXPECT_EQ(first->getLine(), nullptr);  // left its render at once
  EXPECT_EQ(first->getParent(), nullptr);
  frame();
  EXPECT_EQ(field->getLineCount(), 2);
  EXPECT_EQ(field->getRichHeight(), 2 * 18);
  field->removeLine(lineAt(field, 1));
  EXPECT_EQ(field->getLineCount(), 1);
  EXPECT_EQ(field->getLastRender()->getLine(), lineAt(field, 0));

  // A new width moves the lines but does not wrap them again.
  field->richText("abcdefghijk");
  EXPECT_EQ(field->getLineCount(), 2);
  field->setContentSize(Size(20, 40));
  EXPECT_EQ(field->getLineCount(), 2);
  EXPECT_FLOAT_EQ(field->getLineNumberRender(0)->getPositionY(), 40 - 14);
  field->clear();
  EXPECT_EQ(field->getLineCount(), 0);
  EXPECT_EQ(field->getRichWidth(), 0);
  EXPECT_EQ(field->getLastRender(), nullptr);
}

TEST_F(RichFieldTest, ElementsByTagFormatsAndRichWidth) {
  QZCustomRichTextField* field = makeField(100);
  field->appendRichText("ab<a href='u' tag='5'>cd</a><br><font align='2'>x</font>");
  Node* link = field->getElementById(5);
  ASSERT_NE(link, nullptr);
  Rect r = field->getElementDisplayRect(5);
  EXPECT_FLOAT_EQ(r.origin.x, 14);
  EXPECT_FLOAT_EQ(r.size.width, 14);
  EXPECT_FLOAT_EQ(r.size.height, 14);
  EXPECT_FLOAT_EQ(field->getElementDisplayRect(6).size.width, 0);
  EXPECT_EQ(field->getRichWidth(), 28);
  // Removing the widest line takes the largest align width of the rest.
  field->removeLineAt(0, true);
  EXPECT_EQ(field->getRichWidth(), 7);
  EXPECT_STREQ(field->getCurrentTextFormat()->getFontNameText(), "Arial");

  // A new default format renders stored content again.
  field->setIsInputText(true);
  field->richText("ab");
  field->setDefaultTextFormat(QZTextFormat::create("Arial", 20, 0x00ff00, 0, 0, 0));
  EXPECT_EQ(guitest::dumpField(field), "[a0 w20 h20] T'ab'@0,0 s20 #00ff00");
  field->setDefaultTextFormat(nullptr);
  EXPECT_EQ(field->getDefaultTextFormat()->m_nFontSize, 20);
}

// Two links around a spaced word: the word's spaces keep the links apart on
// screen ("News and help", not "News andhelp").
TEST_F(RichFieldTest, SpacesAroundAWordBetweenLinksTakeTheirWidth) {
  QZCustomRichTextField* field = makeField(kWidth);
  field->appendRichText("<A href='news:1'>News</A> and <A href='help:1'>help</A>");
  // 7 points a character: News 0..28, " and " 28..63, help 63..91.
  EXPECT_EQ(guitest::dumpField(field),
            "[a0 w91 h14] L'News'@0,0 s14 #ffffff u'news:1' t0 T' and '@28,0 s14 #ffffff "
            "L'help'@63,0 s14 #ffffff u'help:1' t0");
  frame();
  const int y = kHeight - 7;  // the middle of the line
  struct Column {
    int x;
    bool ink;
  } columns[] = {
      {3, true},                // N
      {30, false},              // the space after the first link
      {37, true},               // a of "and"
      {52, true},               // d
      {58, false},              // the space after "and"
      {61, false}, {65, true},  // h of the second link
  };
  for (const Column& c : columns) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(guitest::near(pixel(c.x, y), guitest::kWhite), c.ink);
  }
}

// Markup from other players: every case ends cleanly and leaves a sound field.
TEST_F(RichFieldTest, HostileMarkup) {
  QZCustomRichTextField* field = makeField();
  QZLogCapture log;
  std::string lt;
  while (lt.size() < 16 * 1024) lt += "<a";
  field->appendRichText(lt.c_str());  // no tag in it: all text
  EXPECT_EQ(field->getLineCount(), 100);
}

TEST_F(RichFieldTest, HostileOpenTags) {
  QZCustomRichTextField* field = makeField();
  // Open tags past 64 are dropped; formats do not pile up.
  for (int i = 0; i < 2000; ++i) field->appendRichText("<b><font size='20'>");
  field->appendRichText("<font size='30'>x");
  EXPECT_EQ(guitest::dumpLine(lineAt(field, field->getLineCount() - 1)),
            "[a0 w10 h20] T'x'@0,0 s20 #ffffff");
  field->clear();
  field->appendRichText("x");
  EXPECT_EQ(guitest::dumpField(field), "[a0 w7 h14] T'x'@0,0 s14 #ffffff");
}

TEST_F(RichFieldTest, HostileLengths) {
  QZCustomRichTextField* field = makeField();
  QZLogCapture log;
  // One call reads 64 KiB, cut at a character boundary (one run without
  // wrapping here: a label that long is refused and left out).
  field->setNoSize(true);
  field->setIsInputText(true);
  std::string big = std::string(QZCustomRichTextField::kMaxMarkupBytes - 1, 'x') + "\xe4\xb8\xad";
  field->appendRichText(big.c_str());
  EXPECT_EQ(field->getContent()->length(), QZCustomRichTextField::kMaxMarkupBytes - 1);
  EXPECT_TRUE(log.contains("", "markup of 65538 bytes"));

  // An unclosed element at the end of a long text, deleted backwards.
  field->setNoSize(false);
  std::string tail;
  while (tail.size() < 8 * 1024) tail += "<b>x";
  tail += "<a href='u'>y</a>";
  field->richText(tail.c_str());
  field->deleteLastTag();
  EXPECT_EQ(field->getContent()->length(), tail.size() - 17);
  field->deleteLastTag();
  EXPECT_EQ(field->getContent()->length(), tail.size() - 18);
}

}  // namespace
