// Text inputs touched through the real dispatcher: a touch on an input
// attaches its field and shows the keyboard, a touch elsewhere detaches;
// two inputs on one screen, input disabled, an input scrolled out of a
// scroll box; the default text format and the pass-through operations.
#include <string>

#include "platform/engine/IMEDispatcher.h"
#include "platform/render/GLView.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "qzgui/text/QZTextField.h"
#include "qzgui/text/QZTextInput.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using namespace QZGUI;

namespace {

class TextInputTest : public guitest::QZGuiTest {
 protected:
  // A 40 x 20 input at (x, y) in the parent (the scene by default).
  QZTextInput* input(float x, float y, Node* parent = nullptr) {
    QZTextInput* in =
        QZTextInput::create("name", QZTextFormat::create("Arial", 10, 0x00FF00, 0, 0, 0));
    EXPECT_NE(in, nullptr);
    if (in == nullptr) return nullptr;
    in->setContentSize(Size(40, 20));
    in->setPosition(Point(x, y));
    if (parent == nullptr) scene()->addChild(in);
    return in;
  }
  static QZTextField* fieldOf(QZTextInput* in) {
    return static_cast<QZTextField*>(in->getTextField());
  }
  static IMEDispatcher* ime() { return IMEDispatcher::sharedDispatcher(); }
  static GLView* view() { return GLView::sharedOpenGLView(); }
  void TearDown() override {
    IMEDelegate* attached = ime()->getAttachedDelegate();
    if (attached != nullptr) attached->detachWithIME();
    guitest::QZGuiTest::TearDown();
  }
};

}  // namespace

TEST_F(TextInputTest, TouchOnAnInputAttachesAndATouchElsewhereDetaches) {
  QZTextInput* a = input(10, 10);
  QZTextInput* b = input(60, 10);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->getTouchPriority(), -129);
  EXPECT_TRUE(a->isClippingToBounds());
  EXPECT_EQ(fieldOf(a)->getContentSize().width, 40);
  const int switches = view()->getKeyboardSwitchCount();

  tap(20, 20);
  EXPECT_EQ(ime()->getAttachedDelegate(), a->getTextField());
  EXPECT_TRUE(view()->isKeyboardShown());
  EXPECT_TRUE(fieldOf(a)->getIsInputing());
  ime()->dispatchInsertText("hi", 2);
  EXPECT_STREQ(a->getString(), "hi");

  // The second input claims the touch; the first, which sees it too, lets go.
  tap(70, 20);
  EXPECT_EQ(ime()->getAttachedDelegate(), b->getTextField());
  EXPECT_FALSE(fieldOf(a)->getIsInputing());
  EXPECT_TRUE(fieldOf(b)->getIsInputing());
  ime()->dispatchInsertText("yo", 2);
  EXPECT_STREQ(a->getString(), "hi");
  EXPECT_STREQ(b->getString(), "yo");
  EXPECT_TRUE(view()->isKeyboardShown());

  tap(110, 80);  // on neither
  EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
  EXPECT_FALSE(view()->isKeyboardShown());
  EXPECT_FALSE(fieldOf(b)->getIsInputing());
  EXPECT_EQ(view()->getKeyboardSwitchCount(), switches + 3);
}

TEST_F(TextInputTest, InputDisabledClaimsTheTouchWithoutTheKeyboard) {
  QZTextInput* in = input(10, 10);
  ASSERT_NE(in, nullptr);
  in->setInputEnabled(false);
  EXPECT_FALSE(in->getInputEnabled());
  tap(20, 20);
  EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
  EXPECT_FALSE(fieldOf(in)->getIsInputing());

  // Disabling does not detach an attached field.
  in->setInputEnabled(true);
  tap(20, 20);
  EXPECT_TRUE(fieldOf(in)->getIsInputing());
  in->setInputEnabled(false);
  EXPECT_TRUE(fieldOf(in)->getIsInputing());
  tap(20, 20);
  EXPECT_TRUE(fieldOf(in)->getIsInputing());
}

TEST_F(TextInputTest, InputScrolledOutOfItsScrollBoxDeclinesAndDetaches) {
  // A 60 x 40 box at (0, 0): the input first (30 high), a 50-high spacer after.
  QZScrollBox* box = QZScrollBox::create(Size(60, 40), kQZScrollBoxDirectionVertical, 0);
  ASSERT_NE(box, nullptr);
  scene()->addChild(box);
  QZTextInput* in = input(0, 0, box);
  ASSERT_NE(in, nullptr);
  in->setContentSize(Size(40, 30));
  ASSERT_TRUE(box->appendNode(in));
  Node* spacer = Node::create();
  spacer->setContentSize(Size(60, 50));
  box->appendNode(spacer);

  tap(10, 25);  // the input at the top of the view
  EXPECT_TRUE(fieldOf(in)->getIsInputing());

  // Scrolled to the end: the input lies at y 50..80, above the view.
  box->setObjectNodeOffset(Point(0, 80), false, false);
  const Rect r = in->getViewRect();
  EXPECT_FLOAT_EQ(r.origin.y, 50);
  tap(10, 60);
  EXPECT_FALSE(fieldOf(in)->getIsInputing());
  EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
  tap(10, 60);
  EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
}

TEST_F(TextInputTest, DefaultFormatPasswordAndOperationsWithoutAField) {
  QZTextFormat* saved = QZTextManager::GetDefaultTextFormat();
  saved->retain();
  QZTextManager::SetDefaultTextFormat(*QZTextFormat::create("SimSun", 18, 0x102030, 0, 0, 0));
  QZTextInput* in = QZTextInput::create("p", nullptr);
  QZTextManager::SetDefaultTextFormat(*saved);
  saved->release();
  ASSERT_NE(in, nullptr);
  EXPECT_STREQ(in->getFontName(), "SimSun");
  EXPECT_EQ(in->getFontSize(), 18.f);
  EXPECT_EQ(in->getColor(), Color3B(0x10, 0x20, 0x30));
  EXPECT_EQ(in->getTextField()->getColorSpaceHolder(), Color3B(127, 127, 127));
  EXPECT_STREQ(in->getTextField()->getPlaceHolder(), "p");
  EXPECT_FALSE(in->getIsPasswordType());
  in->setIsPasswordType(true);
  EXPECT_TRUE(in->getIsPasswordType());
  in->setMaxLength(2);
  in->setString("abc");
  EXPECT_STREQ(in->getString(), "ab");

  // setTextField(null) is ignored; the same field set again stays.
  QZBaseTextField* field = in->getTextField();
  in->setTextField(nullptr);
  EXPECT_EQ(in->getTextField(), field);
  in->setTextField(field);
  EXPECT_EQ(in->getTextField(), field);
  EXPECT_EQ(field->getParent(), in);

  // A font size the engine refuses makes no input.
  EXPECT_EQ(QZTextInput::create("p", QZTextFormat::create("Arial", 0, 0, 0, 0, 0)), nullptr);

  QZBaseTextInput* bare = QZBaseTextInput::create();
  ASSERT_NE(bare, nullptr);
  scene()->addChild(bare);
  bare->setString("x");
  EXPECT_STREQ(bare->getString(), "");
  EXPECT_STREQ(bare->getFontName(), "");
  EXPECT_EQ(bare->getFontSize(), 0.f);
  EXPECT_EQ(bare->getColor(), Color3B(255, 255, 255));
  EXPECT_FALSE(bare->attachWithIME());
  tap(5, 5);  // claimed by the window-sized input, nothing attached
  EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
}
