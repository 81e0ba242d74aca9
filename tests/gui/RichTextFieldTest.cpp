// Rich text fields and rich inputs typed into through the IME dispatcher:
// the newline rules, deleting through the markup, the caret of a field that
// loses the keyboard, and the scroll rules that keep the end of the text in
// view (fixed font metrics: "Arial" 14, an ASCII character 7 wide).
#include <string>

#include "platform/engine/IMEDispatcher.h"
#include "platform/engine/String.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "qzgui/text/QZRichTextField.h"
#include "qzgui/text/QZRichTextInput.h"
#include "qzgui/text/QZTextField.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using namespace QZGUI;

namespace {

// Tests here share one dispatcher that outlives them, so the fixture takes care that no field
// keeps the keyboard after its test.
class RichTextFieldTest : public guitest::QZGuiTest {
 protected:
  // Records a missing field with EXPECT, since a gtest ASSERT cannot be used in a function that
  // returns a value. The caller therefore has to check the result before using it.
  QZRichTextField* field(bool vertical, const Size& size) {
    QZRichTextField* f = QZRichTextField::create(vertical);
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return nullptr;
    f->setContentSize(size);
    scene()->addChild(f);
    return f;
  }
  static IMEDispatcher* ime() { return IMEDispatcher::sharedDispatcher(); }
  // Sends the byte length, not the character count, so a two-byte character goes out with length
  // 2. The text reaches whichever delegate is attached, so a field must attach first.
  static void type(const std::string& text) {
    ime()->dispatchInsertText(text.data(), static_cast<int>(text.size()));
  }
  static Point offset(QZRichTextField* f) {
    return f->getScrollBox()->getObjectNode()->getPosition();
  }
  // A delegate left attached would receive the text typed by the next test. It is detached before
  // the base class tears down.
  void TearDown() override {
    IMEDelegate* attached = ime()->getAttachedDelegate();
    if (attached != nullptr) attached->detachWithIME();
    guitest::QZGuiTest::TearDown();
  }
};

}  // namespace

TEST_F(RichTextFieldTest, NewlineAfterTextIsDroppedAndANewlineAloneEndsTheInput) {
  QZRichTextField* f = field(true, Size(80, 40));
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->attachWithIME());
  EXPECT_TRUE(f->getRichDisplay()->getIsOpenCursorShow());
  // The text before the newline is kept, the rest is dropped, and the field keeps the keyboard.
  type("ab\ncd");
  EXPECT_STREQ(f->getString(), "ab");
  EXPECT_EQ(ime()->getAttachedDelegate(), f);
  // One character in two UTF-8 bytes: the string is now four bytes long while the count is 3.
  type("\xC3\xA9");
  EXPECT_STREQ(f->getString(), "ab\xC3\xA9");
  EXPECT_EQ(f->getCharCount(), 3);
  ime()->dispatchDeleteBackward();  // the whole two-byte character
  EXPECT_STREQ(f->getString(), "ab");
  EXPECT_EQ(f->getCharCount(), 2);
  // With the newline first there is nothing to insert, so "xy" is lost too and the field gives up
  // the keyboard.
  type("\nxy");
  EXPECT_STREQ(f->getString(), "ab");
  EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
  EXPECT_FALSE(f->getRichDisplay()->getIsOpenCursorShow());
  // An empty insertion ends it too.
  ASSERT_TRUE(f->attachWithIME());
  f->insertText("", 0);
  EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
}

TEST_F(RichTextFieldTest, FieldLosingTheKeyboardSwitchesItsCaretOff) {
  QZRichTextField* rich = field(false, Size(60, 20));
  QZTextField* plain = QZTextField::create("", "Arial", 10);
  ASSERT_NE(rich, nullptr);
  ASSERT_NE(plain, nullptr);
  scene()->addChild(plain);
  ASSERT_TRUE(rich->attachWithIME());
  // Nothing detaches the rich field explicitly; attaching the plain one is what takes the keyboard
  // from it.
  ASSERT_TRUE(plain->attachWithIME());
  EXPECT_FALSE(rich->getRichDisplay()->getIsOpenCursorShow());
  ASSERT_TRUE(rich->attachWithIME());
  EXPECT_FALSE(plain->getIsInputing());
  EXPECT_TRUE(rich->getRichDisplay()->getIsOpenCursorShow());
}

TEST_F(RichTextFieldTest, VerticalDisplayGrowsWithTheTextAndShrinksNoLowerThanTheField) {
  QZRichTextField* f = field(true, Size(60, 30));
  ASSERT_NE(f, nullptr);
  QZCustomRichTextField* display = f->getRichDisplay();
  // The display is 2 narrower than the field, so 8 characters of 7 (56) fit in a line and a ninth
  // (63) does not.
  EXPECT_EQ(display->getContentSize(), Size(58, 30));
  ASSERT_TRUE(f->attachWithIME());
  type("aa");
  EXPECT_FLOAT_EQ(display->getContentSize().height, 30);
  EXPECT_EQ(offset(f), Point(0, 30));
  for (int i = 0; i < 6; ++i) type(" aaaaaa");  // several lines of 8 characters
  const float grown = static_cast<float>(display->getRichHeight());
  ASSERT_GT(grown, 30);
  EXPECT_FLOAT_EQ(display->getContentSize().height, grown);
  EXPECT_EQ(display->getContentSize().width, 58);
  // The content hangs below the container's origin, so a container at the height of the text puts
  // the last line at the field's lower edge.
  EXPECT_EQ(offset(f), Point(0, grown));

  // 2 + 6 * 7 = 44 characters were typed, so 4 remain, 28 wide.
  for (int i = 0; i < 40; ++i) ime()->dispatchDeleteBackward();  // one line left
  EXPECT_LT(display->getRichHeight(), 30);
  EXPECT_FLOAT_EQ(display->getContentSize().height, 30);
  EXPECT_EQ(offset(f), Point(0, 30));
}

TEST_F(RichTextFieldTest, HorizontalFieldKeepsTheEndOfTheLineInView) {
  QZRichTextField* f = field(false, Size(50, 20));
  ASSERT_NE(f, nullptr);
  QZCustomRichTextField* display = f->getRichDisplay();
  ASSERT_TRUE(f->attachWithIME());
  type("abc");  // 21 wide: starts at the left
  EXPECT_EQ(display->getRichWidth(), 21);
  EXPECT_FLOAT_EQ(display->getContentSize().width, 26);
  EXPECT_FLOAT_EQ(offset(f).x, 0);
  type("defghijk");  // 77 wide: the end with 5 points of room at the right edge
  EXPECT_EQ(display->getRichWidth(), 77);
  EXPECT_FLOAT_EQ(display->getContentSize().width, 82);
  // -32 plus the display width of 82 gives 50, the field's right edge.
  EXPECT_FLOAT_EQ(offset(f).x, 50 - 77 - 5);
  EXPECT_EQ(display->getLineCount(), 1);
}

TEST_F(RichTextFieldTest, RichInputAppendsMarkupAndRemovesTheLastCharacterFirst) {
  QZRichTextInput* in = QZRichTextInput::create(true);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->getContentSize(), Size(100, 124));
  EXPECT_EQ(in->getTextField()->getContentSize(), Size(100, 124));
  scene()->addChild(in);
  const std::string markup = "<FONT color='#ff0000'>red</FONT>";
  in->appendString(markup.c_str(), static_cast<int>(markup.size()));
  in->appendString("ok", 2);
  EXPECT_EQ(std::string(in->getString()), markup + "ok");
  // The plain "k" goes first and the markup before it stays whole.
  in->removeBackward();
  EXPECT_EQ(std::string(in->getString()), markup + "o");
  // The limit holds for the whole string, not just for the appended part, so the cut goes through
  // the tag.
  in->setMaxLength(2);
  in->appendString("z", 1);  // the markup is counted in characters too
  EXPECT_EQ(std::string(in->getString()), "<F");
  // The tap lands inside the 100 x 124 input, and it is the inner text field that becomes the
  // delegate.
  tap(50, 60);
  EXPECT_EQ(ime()->getAttachedDelegate(), in->getTextField());
  // The font forwarders reach the display's default format.
  in->setFontSize(20);
  EXPECT_EQ(in->getFontSize(), 20.f);
  in->setColor(Color3B(1, 2, 3));
  EXPECT_EQ(in->getColor(), Color3B(1, 2, 3));
}
