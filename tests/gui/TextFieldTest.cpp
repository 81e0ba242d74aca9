// Single-line text fields typed into through the engine's IME dispatcher:
// the maximum length in characters, newline and delete rules, the password
// mask, the placeholder and the caret by pixels, the blink on the scheduler,
// the keyboard switch of the view, and a second field taking the keyboard.
// Fixed font metrics: an ASCII character is size/2 wide, any other one size
// wide, a line size high, drawn as a block one pixel inside its cell.
#include <string>
#include <vector>

#include "platform/engine/IMEDispatcher.h"
#include "platform/render/GLView.h"
#include "qzgui/text/QZTextField.h"
#include "qzgui/text/QZTextFieldTTF.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using namespace QZGUI;
using guitest::kBlack;
using guitest::kWhite;
using guitest::near;

namespace {

const char* const kE = "\xC3\xA9";  // é, two bytes

class TextFieldTest : public guitest::QZGuiTest {
 protected:
  // A 100 x 20 field of font size 10 at (10, 10), in the scene.
  QZTextField* field(const char* placeholder = "") {
    QZTextField* f = QZTextField::create(placeholder, "Arial", 10);
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return nullptr;
    f->setContentSize(Size(100, 20));
    f->setPosition(Point(10, 10));
    scene()->addChild(f);
    return f;
  }
  static IMEDispatcher* ime() { return IMEDispatcher::sharedDispatcher(); }
  static void type(const std::string& text) {
    ime()->dispatchInsertText(text.data(), static_cast<int>(text.size()));
  }
  static GLView* view() { return GLView::sharedOpenGLView(); }

  void TearDown() override {
    IMEDelegate* attached = ime()->getAttachedDelegate();
    if (attached != nullptr) attached->detachWithIME();
    guitest::QZGuiTest::TearDown();
  }
};

// Records the notes the field passes on.
struct NoteLog : QZTextFieldDelegate {
  std::vector<std::string> notes;
  void onDidAttachWithIME(QZBaseTextField*) override { notes.push_back("attach"); }
  void onDidDetachWithIME(QZBaseTextField*) override { notes.push_back("detach"); }
  void onKeyboardWillShow(QZBaseTextField*, IMEKeyboardNotificationInfo& i) override {
    notes.push_back("willShow " + std::to_string(static_cast<int>(i.duration * 10)));
  }
  void onKeyboardDidHide(QZBaseTextField*, IMEKeyboardNotificationInfo&) override {
    notes.push_back("didHide");
  }
};

}  // namespace

TEST_F(TextFieldTest, TypedTextIsCutToTheMaximumLengthInCharacters) {
  const std::string four = std::string("a") + kE + "bc";  // 4 characters, 5 bytes
  struct Case {
    int maxLength;
    std::vector<std::string> typed;
    std::string text;
    int count;
  } cases[] = {
      {3, {four}, std::string("a") + kE + "b", 3},
      {3, {"a", kE, "b", "c", kE}, std::string("a") + kE + "b", 3},
      {0, {four}, four, 4},
      {-1, {four, four}, four + four, 8},
      // A broken sequence counts by the lead rule: 0xC3 alone is one character.
      {2, {"\xC3", "x", "y"}, "\xC3x", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxLength);
    QZTextField* f = field();
    ASSERT_NE(f, nullptr);
    f->setMaxLength(c.maxLength);
    ASSERT_TRUE(f->attachWithIME());
    for (const std::string& t : c.typed) type(t);
    EXPECT_EQ(std::string(f->getString()), c.text);
    EXPECT_EQ(f->getCharCount(), c.count);
    EXPECT_EQ(std::string(ime()->getContentText()), c.text);
    f->detachWithIME();
    f->removeFromParent();
  }
}

TEST_F(TextFieldTest, SetMaxLengthAppliesFromTheNextChangeOnly) {
  QZTextField* f = field();
  ASSERT_NE(f, nullptr);
  f->setString((std::string("ab") + kE + "d").c_str());
  f->setMaxLength(2);
  EXPECT_EQ(f->getCharCount(), 4);
  EXPECT_EQ(f->getMaxLength(), 2);
  ASSERT_TRUE(f->attachWithIME());
  type("x");
  EXPECT_EQ(std::string(f->getString()), "ab");
  EXPECT_EQ(f->getCharCount(), 2);
}

TEST_F(TextFieldTest, NewlineEndsTheInputAfterTheTextBeforeIt) {
  QZTextField* f = field();
  ASSERT_NE(f, nullptr);
  const int switches = view()->getKeyboardSwitchCount();
  ASSERT_TRUE(f->attachWithIME());
  EXPECT_TRUE(view()->isKeyboardShown());
  EXPECT_TRUE(f->getIsInputing());
  EXPECT_TRUE(f->getDisplayLabel()->getIsOpenCursorShow());
  type("ab\ncd");
  EXPECT_EQ(std::string(f->getString()), "ab");
  EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
  EXPECT_FALSE(view()->isKeyboardShown());
  EXPECT_EQ(view()->getKeyboardSwitchCount(), switches + 2);
  EXPECT_FALSE(f->getIsInputing());
  EXPECT_FALSE(f->getDisplayLabel()->getIsOpenCursorShow());

  // A newline alone adds nothing and still ends the input.
  ASSERT_TRUE(f->attachWithIME());
  type("\n");
  EXPECT_EQ(std::string(f->getString()), "ab");
  EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);

  // A field that goes while it has the keyboard closes it.
  ASSERT_TRUE(f->attachWithIME());
  EXPECT_TRUE(view()->isKeyboardShown());
  f->removeFromParent();
  frame();  // the autorelease pool drains: the field is destroyed
  EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
  EXPECT_FALSE(view()->isKeyboardShown());
}

TEST_F(TextFieldTest, DeleteBackwardRemovesWholeCharacters) {
  QZTextField* f = field();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->attachWithIME());
  ime()->dispatchDeleteBackward();  // empty: nothing
  EXPECT_EQ(std::string(f->getString()), "");
  type(std::string("a") + kE);
  ime()->dispatchDeleteBackward();
  EXPECT_EQ(std::string(f->getString()), "a");
  EXPECT_EQ(f->getCharCount(), 1);
  ime()->dispatchDeleteBackward();
  EXPECT_EQ(std::string(f->getString()), "");
  EXPECT_EQ(f->getCharCount(), 0);
  // Continuation bytes without a lead go together with the first byte.
  f->setString("\x80\x80");
  ime()->dispatchDeleteBackward();
  EXPECT_EQ(std::string(f->getString()), "");
}

TEST_F(TextFieldTest, PasswordMaskShowsOneStarPerCharacterFromTheNextChange) {
  QZTextField* f = field();
  ASSERT_NE(f, nullptr);
  QZTextFieldTTF* label = f->getDisplayLabel();
  ASSERT_TRUE(f->attachWithIME());
  type(std::string(kE) + kE);  // two wide characters: 20 points
  EXPECT_FLOAT_EQ(label->getContentSize().width, 20);
  f->setIsPasswordType(true);
  EXPECT_TRUE(f->getIsPasswordType());
  EXPECT_FLOAT_EQ(label->getContentSize().width, 20);  // unchanged until the next change
  type(kE);                                            // three '*', 5 points each
  EXPECT_FLOAT_EQ(label->getContentSize().width, 15);
  EXPECT_EQ(std::string(label->getString()), std::string(kE) + kE + kE);

  // The label never shows more stars than the text has characters.
  label->setString("ab", 40);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 10);
}

TEST_F(TextFieldTest, PlaceholderInItsColourAndTheCaretAfterTheText) {
  QZTextField* f = field("ab");  // placeholder blocks x 11..14 and 16..19, y 16..24
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getColorSpaceHolder(), Color3B(127, 127, 127));
  frame();
  const guitest::RGBA grey{127, 127, 127, 255};
  EXPECT_TRUE(near(pixel(13, 20), grey));
  EXPECT_TRUE(near(pixel(9, 20), kBlack, 0));

  ASSERT_TRUE(f->attachWithIME());  // the caret at x = 1 of the label, y 1 .. 11 above its base
  frame();
  const bool caret = near(pixel(10, 20), kWhite, 0) || near(pixel(11, 20), kWhite, 0);
  EXPECT_TRUE(caret);
  EXPECT_TRUE(near(pixel(13, 20), grey));
  // Off for 0.55 s, then on again: one blink schedule.
  f->getDisplayLabel()->setIsOpenCursorShow(true);
  frame(560);
  EXPECT_FALSE(f->getDisplayLabel()->getCursorVisible());
  EXPECT_TRUE(near(pixel(10, 20), kBlack, 0));
  EXPECT_TRUE(near(pixel(11, 20), grey));
  frame(560);
  EXPECT_TRUE(f->getDisplayLabel()->getCursorVisible());

  // With text the caret stands after it: "abc" is 15 points, the caret at 16.
  type("abc");
  f->setColor(Color3B(255, 0, 0));
  frame();
  EXPECT_TRUE(near(pixel(13, 20), guitest::kRed));
  const bool after = near(pixel(25, 20), kWhite, 0) || near(pixel(26, 20), kWhite, 0);
  EXPECT_TRUE(after);
}

TEST_F(TextFieldTest, SecondFieldTakingTheKeyboardSwitchesTheFirstCaretOff) {
  QZTextField* first = field();
  QZTextField* second = field();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  NoteLog log;
  first->setDelegate(&log);
  ASSERT_TRUE(first->attachWithIME());
  ASSERT_TRUE(second->attachWithIME());
  EXPECT_FALSE(first->getIsInputing());
  EXPECT_FALSE(first->getDisplayLabel()->getIsOpenCursorShow());
  EXPECT_TRUE(second->getIsInputing());
  EXPECT_TRUE(second->getDisplayLabel()->getIsOpenCursorShow());
  EXPECT_TRUE(view()->isKeyboardShown());
  type("x");
  EXPECT_EQ(std::string(first->getString()), "");
  EXPECT_EQ(std::string(second->getString()), "x");
  // The first no longer holds the keyboard: its detach fails and changes nothing.
  EXPECT_FALSE(first->detachWithIME());
  EXPECT_TRUE(view()->isKeyboardShown());

  IMEKeyboardNotificationInfo info;
  info.duration = 0.3f;
  ime()->dispatchKeyboardWillShow(info);
  ime()->dispatchKeyboardDidHide(info);
  EXPECT_EQ(log.notes, (std::vector<std::string>{"attach", "detach", "willShow 3", "didHide"}));
  first->setDelegate(nullptr);
}

TEST_F(TextFieldTest, FieldWithoutADisplayFailsCleanly) {
  EXPECT_EQ(QZTextField::create("p", "Arial", 0), nullptr);
  EXPECT_EQ(QZTextFieldTTF::textFieldWithPlaceHolder("p", "Arial", 0), nullptr);
  EXPECT_EQ(
      QZTextFieldTTF::textFieldWithPlaceHolder("p", Size(40, 10), kQZTextAlignmentLeft, "Arial", 0),
      nullptr);
  // A field whose display was never made answers the defaults.
  QZTextField* bare = new QZTextField();
  EXPECT_EQ(bare->getColor(), Color3B(255, 255, 255));
  EXPECT_STREQ(bare->getFontName(), "");
  EXPECT_EQ(bare->getFontSize(), 0.f);
  bare->setString("abc");
  bare->setFontSize(12);
  EXPECT_STREQ(bare->getString(), "abc");
  EXPECT_EQ(bare->getCharCount(), 3);
  bare->release();
}
