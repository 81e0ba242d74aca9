// Scrolling rich text: the text field kept at least the view's height, auto
// scroll to the end, the line limit, and touches routed to links or to the
// scroll box through the real dispatcher, with a real Lua handler.
#include <string>

#include "qzgui/richtext/QZScrollRichTextField.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using namespace QZGUI;

namespace {

class ScrollRichTextTest : public guitest::QZGuiTest {
 protected:
  // A view of 100 x 80 at the scene's origin; lines of 14 + 4 points.
  QZScrollRichTextField* makeWidget() {
    QZScrollRichTextField* w =
        QZScrollRichTextField::create(Size(100, 80), kQZScrollBoxDirectionVertical);
    w->setPosition(Point(0, 0));
    scene()->addChild(w);
    return w;
  }
  static float offset(QZScrollRichTextField* w) {
    return w->getScrollBox()->getObjectNode()->getPositionY();
  }
  static float textHeight(QZScrollRichTextField* w) {
    return w->getTextField()->getContentSize().height;
  }
  static void appendLines(QZScrollRichTextField* w, int n) {
    for (int i = 0; i < n; ++i) w->appendRichText(("line " + std::to_string(i)).c_str());
  }
};

TEST_F(ScrollRichTextTest, TextFieldKeepsTheViewHeightAndAutoScrollFollowsTheEnd) {
  QZScrollRichTextField* w = makeWidget();
  w->appendRichText("one");
  EXPECT_FLOAT_EQ(textHeight(w), 80);  // text 18 high, view 80
  EXPECT_FLOAT_EQ(offset(w), 80);
  w->setIsAutoScroll(true);
  EXPECT_FLOAT_EQ(offset(w), 80);

  appendLines(w, 9);  // 10 lines: 180 points
  EXPECT_FLOAT_EQ(textHeight(w), 180);
  EXPECT_FLOAT_EQ(offset(w), 180);  // the end in view
  w->appendRichText("more");
  EXPECT_FLOAT_EQ(offset(w), 198);

  w->setIsAutoScroll(false);
  w->getScrollBox()->setObjectNodeOffset(Point(0, 80), false, false);
  appendLines(w, 2);
  EXPECT_FLOAT_EQ(textHeight(w), 234);
  EXPECT_FLOAT_EQ(offset(w), 80);  // stays where it was

  // The limit removes the oldest and shrinks the text; a larger one changes no size.
  w->setLineCountLimit(3);
  EXPECT_EQ(w->getLineCount(), 3);
  EXPECT_FLOAT_EQ(textHeight(w), 80);
  w->setLineCountLimit(10);
  EXPECT_EQ(w->getLineCount(), 3);
  EXPECT_FLOAT_EQ(textHeight(w), 80);

  w->removeLastLine();
  EXPECT_EQ(w->getLineCount(), 2);
  w->clear();
  EXPECT_EQ(w->getLineCount(), 0);
  w->removeLastLine();  // nothing to remove
  EXPECT_EQ(w->getLineCount(), 0);
  EXPECT_FLOAT_EQ(textHeight(w), 80);
}

TEST_F(ScrollRichTextTest, ATouchOnALinkNeverReachesTheScrollBox) {
  QZScrollRichTextField* w = makeWidget();
  w->registerScriptTapHandler(
      luaHandler("function(sender) clicks = (clicks or 0) + 1; "
                 "url = tolua.cast(sender, 'String'):getCString() end"));
  w->appendRichText("<a href='quest:7'>go</a>");
  appendLines(w, 9);
  // The first line at the top of the view: "go" spans x 0..14, y 66..80.
  ASSERT_FLOAT_EQ(offset(w), 80);
  touchBegin(4, 72);
  touchMove(4, 60);
  touchMove(4, 40);
  EXPECT_FLOAT_EQ(offset(w), 80);
  touchEnd(4, 72);
  EXPECT_EQ(luaNumber("clicks"), 1);
  EXPECT_EQ(luaString("url"), "quest:7");

  // A drag on plain text scrolls.
  touchBegin(50, 30);
  touchMove(50, 45);
  touchMove(50, 60);
  EXPECT_GT(offset(w), 80);
  touchEnd(50, 60);
  EXPECT_EQ(luaNumber("clicks"), 1);
}

TEST_F(ScrollRichTextTest, CancelledDragsLeaveTheBoxWorking) {
  QZScrollRichTextField* w = makeWidget();
  appendLines(w, 10);
  for (int i = 0; i < 3; ++i) {
    touchBegin(50, 30);
    touchMove(50, 40);
    touchCancel(50, 40);
  }
  w->getScrollBox()->setObjectNodeOffset(Point(0, 80), false, false);
  touchBegin(50, 30);
  touchMove(50, 45);
  touchMove(50, 60);
  EXPECT_GT(offset(w), 80);
  touchEnd(50, 60);

  // A cancelled press of a link calls nothing and leaves the link unpressed.
  w->registerScriptTapHandler(luaHandler("function(sender) clicks = (clicks or 0) + 1 end"));
  w->richText("<a href='u'>go</a>");
  touchBegin(4, 72);
  touchCancel(4, 72);
  touchBegin(4, 72);
  touchEnd(4, 72);
  EXPECT_EQ(luaNumber("clicks"), 1);
}

TEST_F(ScrollRichTextTest, ReplacingTheTextField) {
  QZScrollRichTextField* w = makeWidget();
  QZCustomRichTextField* first = w->getTextField();
  w->setTextField(nullptr);
  w->setTextField(first);
  EXPECT_EQ(w->getTextField(), first);
  EXPECT_EQ(w->getScrollBox()->getCount(), 1u);
  QZCustomRichTextField* second = QZCustomRichTextField::create();
  second->setContentSize(Size(100, 10));
  w->setTextField(second);
  EXPECT_EQ(w->getTextField(), second);
  EXPECT_EQ(w->getScrollBox()->getCount(), 1u);
  // A field that lives elsewhere is refused; the present one stays.
  QZCustomRichTextField* placed = QZCustomRichTextField::create();
  scene()->addChild(placed);
  w->setTextField(placed);
  EXPECT_EQ(w->getTextField(), second);
  EXPECT_EQ(w->getScrollBox()->getNodeByIndex(0), second);
  EXPECT_EQ(placed->getParent(), scene());
  w->registerScriptTapHandler(luaHandler("function(sender) clicks = (clicks or 0) + 1 end"));
  w->appendRichText("<a href='u'>go</a>");
  EXPECT_FLOAT_EQ(textHeight(w), 80);
  touchBegin(4, 72);
  touchEnd(4, 72);
  EXPECT_EQ(luaNumber("clicks"), 1);
}

}  // namespace
