// Check boxes through the real touch dispatcher: groups under one parent,
// toggling, the caption layout, checkability, the deferred display and the
// deprecated group check box.
#include <string>

#include "platform/render/LabelTTF.h"
#include "platform/render/Sprite.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"
#include "qzgui/button/QZCustomCheckBox.h"
#include "tests/gui/ControlTest.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using namespace QZGUI;
using controltest::controlFrame;

namespace {

class CheckBoxTest : public controltest::QZControlTest {
 protected:
  // A 35 x 26 box (the 30-wide check mark, a space of 5, no caption) at
  // x under the parent, reporting taps to the script as "calls".
  template <class Box = QZCustomCheckBox>
  Box* box(Node* parent, float x, const char* name) {
    Box* b = Box::create(controlFrame("check_box").c_str(), controlFrame("check_mark").c_str());
    b->setPosition(Point(x, 10));
    parent->addChild(b);
    b->registerScriptTapHandler(
        luaHandler(std::string("function() calls = calls .. '") + name + "' end"));
    return b;
  }
  std::string calls() { return luaString("calls"); }
  void SetUp() override {
    controltest::QZControlTest::SetUp();
    luaRun("calls = ''");
  }
};

std::string ticks(std::initializer_list<QZCustomCheckBox*> boxes) {
  std::string s;
  for (QZCustomCheckBox* b : boxes) s += b->getSelected() ? 'x' : '-';
  return s;
}

}  // namespace

TEST_F(CheckBoxTest, AGroupUnderOneParentTicksLikeRadioButtons) {
  Node* parent = Node::create();
  scene()->addChild(parent);
  QZCustomCheckBox* a = box(parent, 0, "a");
  QZCustomCheckBox* b = box(parent, 40, "b");
  QZCustomCheckBox* c = box(parent, 80, "c");
  for (QZCustomCheckBox* x : {a, b, c}) x->setInGroup(7);
  EXPECT_EQ(a->getContentSize().width, 35);
  a->setSelected(true);
  c->setSelected(true);  // unticks a: c is in the group
  EXPECT_EQ(ticks({a, b, c}), "--x");
  a->setSelected(true);
  tap(50, 20);  // b: ticks it, unticks the others, one callback
  EXPECT_EQ(ticks({a, b, c}), "-x-");
  EXPECT_EQ(calls(), "b");
  EXPECT_TRUE(b->getCheckImage()->isVisible());
  EXPECT_FALSE(a->getCheckImage()->isVisible());
  tap(50, 20);  // a ticked box of a group ignores taps
  EXPECT_EQ(ticks({a, b, c}), "-x-");
  EXPECT_EQ(calls(), "b");

  // A box that never joined a group has group 0, and a sibling in group 0
  // unticks it; a box outside any group toggles on every tap.
  Node* other = Node::create();
  scene()->addChild(other);
  other->setPosition(Point(0, 50));
  QZCustomCheckBox* loose = box(other, 0, "l");
  QZCustomCheckBox* zero = box(other, 40, "z");
  zero->setInGroup(0);
  tap(10, 70);
  EXPECT_EQ(ticks({loose, zero}), "x-");
  tap(50, 70);
  EXPECT_EQ(ticks({loose, zero}), "-x");
  EXPECT_EQ(ticks({a, b, c}), "-x-");  // another parent's boxes stay
  tap(10, 70);                         // outside a group: ticking does not untick the others
  EXPECT_EQ(ticks({loose, zero}), "xx");
  tap(10, 70);
  EXPECT_EQ(ticks({loose, zero}), "-x");
  EXPECT_EQ(calls(), "blzll");

  // A touch that starts inside and ends outside changes nothing.
  touchBegin(10, 70);
  touchEnd(100, 70);
  EXPECT_EQ(ticks({loose, zero}), "-x");
  EXPECT_EQ(calls(), "blzll");
}

TEST_F(CheckBoxTest, CaptionSitsRightOfTheWiderImage) {
  // Captions in a 20-point font: "abcdef" is 60 x 20.
  QZTextFormat* saved = QZTextManager::GetDefaultTextFormat();
  saved->retain();
  QZTextManager::SetDefaultTextFormat(*QZTextFormat::create("Arial", 20, 0xFFFFFF, 0, 0, 0));
  QZCustomCheckBox* b = box(scene(), 0, "b");
  b->setString("abcdef");
  QZTextManager::SetDefaultTextFormat(*saved);
  saved->release();
  EXPECT_STREQ(b->getString(), "abcdef");
  EXPECT_FLOAT_EQ(b->getContentSize().width, 95);  // max(24, 30) + 5 + 60
  EXPECT_FLOAT_EQ(b->getContentSize().height, 26);
  EXPECT_FLOAT_EQ(b->getLabelTTF()->getPositionX(), 35);
  EXPECT_FLOAT_EQ(b->getLabelTTF()->getPositionY(), 3);
  b->setIconOffset(Point(4.7f, 2.2f));
  EXPECT_FLOAT_EQ(b->getIconOffset().x, 4);
  EXPECT_FLOAT_EQ(b->getLabelTTF()->getPositionX(), 39);
  EXPECT_FLOAT_EQ(b->getCheckImage()->getPositionX(), 4);
  EXPECT_FLOAT_EQ(b->getCheckImage()->getPositionY(), 2);
  EXPECT_FLOAT_EQ(b->getBoxImage()->getPositionX(), 0);
  b->setTextSpace(10);
  EXPECT_FLOAT_EQ(b->getContentSize().width, 100);
  EXPECT_FLOAT_EQ(b->getLabelTTF()->getPositionX(), 44);

  // Missing frames: no images, no caption, no touch; the size stays.
  QZCustomCheckBox* empty =
      QZCustomCheckBox::create(controlFrame("none").c_str(), controlFrame("check_mark").c_str());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getLabelTTF(), nullptr);
  EXPECT_EQ(empty->getChildrenCount(), 0u);
  EXPECT_FALSE(empty->isTouchEnabled());
  EXPECT_FLOAT_EQ(empty->getContentSize().width, kWidth);
  empty->setString("x");
  EXPECT_STREQ(empty->getString(), "x");
  EXPECT_EQ(QZCustomCheckBox::create(nullptr, ""), nullptr);
  EXPECT_NE(QZCustomCheckBox::create("", ""), nullptr);
}

TEST_F(CheckBoxTest, CheckabilityGreysAndStopsTheBox) {
  QZCustomCheckBox* b = box(scene(), 0, "b");
  b->setCheckable(false);
  EXPECT_EQ(b->getBoxImage()->getColor().r, 128);
  EXPECT_EQ(b->getCheckImage()->getColor().g, 128);
  frame();
  tap(10, 20);
  EXPECT_FALSE(b->getSelected());
  EXPECT_EQ(calls(), "");
  b->setCheckable(true);
  EXPECT_EQ(b->getBoxImage()->getColor().r, 255);
  frame();
  tap(10, 20);
  EXPECT_TRUE(b->getSelected());
  EXPECT_EQ(calls(), "b");
}

TEST_F(CheckBoxTest, ADeferredBoxIsBuiltOnceEvenWhenBuiltTwice) {
  QZCustomCheckBox* b = QZCustomCheckBox::create("", "", true);
  ASSERT_NE(b, nullptr);
  b->setString("ab");
  b->setSelected(true);
  EXPECT_EQ(b->getChildrenCount(), 0u);
  EXPECT_FALSE(b->isTouchEnabled());
  for (int i = 0; i < 2; ++i) {
    b->setImagePathAndInit(controlFrame("check_box").c_str(), controlFrame("check_mark").c_str());
    EXPECT_EQ(b->getChildrenCount(), 3u);
  }
  EXPECT_TRUE(b->isTouchEnabled());
  EXPECT_STREQ(b->getLabelTTF()->getString(), "ab");  // the caption set before
  EXPECT_TRUE(b->getCheckImage()->isVisible());       // and the tick
  EXPECT_FLOAT_EQ(b->getContentSize().height, 26);
  b->setPosition(Point(0, 10));
  scene()->addChild(b);
  luaRun("calls = ''");
  tap(10, 20);
  EXPECT_FALSE(b->getSelected());
}

TEST_F(CheckBoxTest, GroupCheckBoxesAreDeprecatedRadioButtons) {
  QZLogCapture log;
  QZGroupCheckBox* a = box<QZGroupCheckBox>(scene(), 0, "a");
  QZGroupCheckBox* b = box<QZGroupCheckBox>(scene(), 40, "b");
  QZCustomCheckBox* plain = box(scene(), 80, "p");
  EXPECT_EQ(log.count("", "[WARNING]: THIS CLASS WAS DEPRECATED!"), 2);
  a->setInGroup(3);
  b->setInGroup(3);
  plain->setInGroup(3);
  plain->setSelected(true);
  tap(10, 20);  // a ticks; its siblings of the group untick, the plain box too
  EXPECT_EQ(ticks({a, b, plain}), "x--");
  tap(10, 20);  // ticked: ignored
  EXPECT_EQ(ticks({a, b, plain}), "x--");
  tap(50, 20);
  EXPECT_EQ(ticks({a, b, plain}), "-x-");
  EXPECT_EQ(calls(), "ab");
  EXPECT_EQ(QZGroupCheckBox::create(nullptr, nullptr), nullptr);
  EXPECT_EQ(log.count("", "[WARNING]: THIS CLASS WAS DEPRECATED!"), 3);
}
