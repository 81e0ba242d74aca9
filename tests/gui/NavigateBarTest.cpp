// Navigate bars and page controls in a running scene: row and column
// layouts, looks and spaces by position (pixels), selection through
// removals, retitling, colours of new buttons, the page control's visible
// page, and bars bound to a page control and to a scroll page box, tapped
// and swiped through the real dispatcher with real Lua handlers.
#include <string>

#include "platform/engine/Array.h"
#include "platform/engine/ScriptTypes.h"
#include "platform/render/Scale9Sprite.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZStatusScaleSprite.h"
#include "qzgui/button/QZScale9Button.h"
#include "qzgui/panel/QZCustomNavigateBar.h"
#include "qzgui/panel/QZCustomPage.h"
#include "qzgui/panel/QZCustomPageControl.h"
#include "qzgui/panel/QZPageNavigateBar.h"
#include "qzgui/scroll/QZScrollPageBox.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using namespace QZGUI;
using guitest::kBlue;
using guitest::kGreen;
using guitest::kRed;
using guitest::kWhite;
using guitest::near;

namespace {

QZ9SpriteInfo* info(const char* frame) {
  return QZ9SpriteInfo::create(guitest::frameName(frame).c_str());
}

// A look whose four states all show one colour.
QZStatusScaleSprite* look(const char* frame) {
  return QZStatusScaleSprite::create(info(frame), info(frame), info(frame), info(frame));
}

QZCustomPage* page(const char* caption) {
  QZCustomPage* p = QZCustomPage::create();
  p->setCaption(caption);
  return p;
}

class NavigateBarTest : public guitest::QZGuiTest {
 protected:
  // Looks by position: single white, first red, last blue, middle green.
  QZCustomNavigateBar* bar() {
    QZCustomNavigateBar* b = QZCustomNavigateBar::create(nullptr, look("white"), look("red"),
                                                         look("blue"), look("green"));
    scene()->addChild(b);
    return b;
  }
  // Counts the bar's target calls in Lua ("taps"), the sender checked.
  void countTaps(QZCallback* callback, Object* sender) {
    luaSetObject("bar", sender, script::kTypeObject);
    luaRun("taps = 0; same = 1");
    callback->registerScriptTapHandler(
        luaHandler("function(sender) taps = taps + 1; if sender ~= bar then same = 0 end end"));
  }
  // Tap on the centre of a button, then long enough for the next click.
  void tapButton(QZScale9Button* button) {
    button->setEnabledSound(false);  // no sound file here: it would be fetched
    Rect box = button->getViewRect();
    tap(box.getMidX(), box.getMidY());
    frames(20);
  }
};

}  // namespace

TEST_F(NavigateBarTest, RowsAndColumnsLayOutFromMarginsAndSpaces) {
  struct Case {
    const char* name;
    int direction;
    Point first, second, contentNode;
    Size bar;
  } cases[] = {
      {"row", NBD_HORIZONTAL, Point(2, 1), Point(47, 1), Point(0, 0), Size(111, 34)},
      {"column", NBD_VERTICAL, Point(2, -20), Point(2, -55), Point(0, 67), Size(66, 67)},
      {"no direction", 7, Point(0, 0), Point(0, 0), Point(0, 34), Size(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZCustomNavigateBar* b = bar();
    // Empty titles: the buttons' sizes are their spaces, 40 x 20 for the
    // first position and 60 x 30 for the last.
    b->setButtonSpaces(0, 0, 0, 0, 20, 10, 20, 10, 30, 15, 30, 15, 0, 0, 0, 0);
    b->setButtonSpace(5);
    b->setSpace(2, 3, 4, 1);
    b->setDirection(c.direction);
    b->addButton("");
    b->addButton("");
    ASSERT_EQ(b->getButtonCount(), 2);
    if (c.direction != 7) {
      EXPECT_EQ(b->getButton(0)->getContentSize(), Size(40, 20));
      EXPECT_EQ(b->getButton(1)->getContentSize(), Size(60, 30));
      EXPECT_EQ(b->getButton(0)->getPosition(), c.first);
      EXPECT_EQ(b->getButton(1)->getPosition(), c.second);
      EXPECT_EQ(b->getContentNode()->getPosition(), c.contentNode);
    }
    EXPECT_EQ(b->getContentSize(), c.bar);
    EXPECT_EQ(b->getButtonSpaces()->count(), 16u);
    b->removeFromParent();
  }
}

TEST_F(NavigateBarTest, ButtonsTakeTheLookOfTheirPosition) {
  QZCustomNavigateBar* b = bar();
  b->setButtonSpaces(10, 5, 10, 5, 10, 5, 10, 5, 10, 5, 10, 5, 10, 5, 10, 5);  // 20 x 10
  b->setPosition(Point(10, 10));
  b->addButton("");
  frame();
  EXPECT_TRUE(near(pixel(20, 15), kWhite, 0));  // a single button
  b->addButton("");
  frame();
  EXPECT_TRUE(near(pixel(20, 15), kRed, 0));   // first
  EXPECT_TRUE(near(pixel(40, 15), kBlue, 0));  // last
  b->addButton("");
  frame();
  EXPECT_TRUE(near(pixel(20, 15), kRed, 0));
  EXPECT_TRUE(near(pixel(40, 15), kGreen, 0));  // middle
  EXPECT_TRUE(near(pixel(60, 15), kBlue, 0));
  b->removeButton(1);
  frame();
  EXPECT_TRUE(near(pixel(40, 15), kBlue, 0));  // the former last is now second and last
  EXPECT_EQ(b->getContentSize(), Size(40, 10));
}

TEST_F(NavigateBarTest, SelectionStaysRightThroughRemovals) {
  QZCustomNavigateBar* b = bar();
  for (const char* t : {"a", "b", "c", "d"}) b->addButton(t);
  b->setSelectedIndex(2);
  EXPECT_TRUE(b->getButton(2)->getIsSelected());
  b->removeButton(0);  // before the selection: the same button, now index 1
  EXPECT_EQ(b->getSelectedIndex(), 1);
  EXPECT_STREQ(b->getButton(1)->getString(), "c");
  EXPECT_TRUE(b->getButton(1)->getIsSelected());
  b->removeButton(1);  // the selected middle button: the one before it
  EXPECT_EQ(b->getSelectedIndex(), 0);
  EXPECT_TRUE(b->getButton(0)->getIsSelected());
  EXPECT_FALSE(b->getButton(1)->getIsSelected());
  b->removeButton(7);  // no such button
  b->removeButton(-1);
  EXPECT_EQ(b->getButtonCount(), 2);
  EXPECT_EQ(b->getSelectedIndex(), 0);
  b->removeButton(0);  // the selected first: nothing selected
  EXPECT_EQ(b->getSelectedIndex(), -1);
  EXPECT_FALSE(b->getButton(0)->getIsSelected());
  EXPECT_STREQ(b->getButton(0)->getString(), "d");
  EXPECT_EQ(b->getButton(0)->getTag(), 0);
}

TEST_F(NavigateBarTest, AddButtonRetitlesOrAppendsAndColoursApplyToNewButtons) {
  QZCustomNavigateBar* b = bar();
  b->addButton("a");
  b->addButton("b");
  b->addButton("B", 1);  // retitles
  EXPECT_EQ(b->getButtonCount(), 2);
  EXPECT_STREQ(b->getButton(1)->getString(), "B");
  b->addButton("c", 9);  // beyond the count: appended as index 2
  b->addButton("d", -3);
  EXPECT_EQ(b->getButtonCount(), 4);
  EXPECT_STREQ(b->getButton(2)->getString(), "c");
  EXPECT_STREQ(b->getButton(3)->getString(), "d");
  b->setTitleAt("D", 3);
  b->setTitleAt("x", 4);
  EXPECT_STREQ(b->getButton(3)->getString(), "D");
  EXPECT_EQ(b->getButton(4), nullptr);

  EXPECT_EQ(b->getButton(0)->getDownColor(), Color3B(255, 255, 0));
  b->setButtonColors(Color3B(1, 2, 3), Color3B(4, 5, 6));
  EXPECT_EQ(b->getButton(0)->getDownColor(), Color3B(255, 255, 0));
  b->addButton("e");
  EXPECT_EQ(b->getButton(4)->getDownColor(), Color3B(4, 5, 6));
}

TEST_F(NavigateBarTest, APageControlShowsItsActivePage) {
  QZCustomPageControl* control = QZCustomPageControl::create(info("white"));
  scene()->addChild(control);
  QZCustomPage* p0 = page("zero");
  QZCustomPage* p1 = page("one");
  EXPECT_EQ(control->addPage(p0, 0), p0);
  EXPECT_EQ(control->addPage(p1, 1), p1);
  EXPECT_EQ(control->addPage(p1, 1), nullptr);  // already there
  EXPECT_EQ(control->getPageCount(), 2);        // the background is no page
  EXPECT_TRUE(p0->isVisible());
  EXPECT_FALSE(p1->isVisible());
  EXPECT_EQ(control->getActivePage(), p0);
  control->setActivePageIndex(1);
  EXPECT_FALSE(p0->isVisible());
  EXPECT_TRUE(p1->isVisible());
  control->setActivePageIndex(0);

  control->removePage(0);  // the active page: the index falls to -1
  EXPECT_EQ(control->getPageCount(), 1);
  EXPECT_EQ(p1->getTag(), 0);
  EXPECT_EQ(p1->getPageIndex(), 1);  // the z order it was added at
  EXPECT_EQ(control->getActivePageIndex(), -1);
  EXPECT_FALSE(p1->isVisible());
  EXPECT_EQ(control->getActivePage(), nullptr);
  control->removePage(5);  // no such page
  EXPECT_EQ(control->getPageCount(), 1);
  EXPECT_TRUE(control->getScale9Sprite()->isVisible());

  QZCustomPage* p2 = page("two");
  EXPECT_EQ(control->addPage(p2, 8), p2);  // beyond the count: index 1
  EXPECT_EQ(p2->getTag(), 1);
  EXPECT_EQ(control->getActivePageIndex(), 1);  // none was active: it is now
  EXPECT_TRUE(p2->isVisible());
  control->setActivePage(p1);
  EXPECT_FALSE(p2->isVisible());
  control->setActivePage(p2);
  EXPECT_TRUE(p2->isVisible());
  QZCustomPage* p3 = page("three");
  control->addPage(p3, 1);  // replaces the active page and shows in its place
  EXPECT_EQ(p2->getParent(), nullptr);
  EXPECT_TRUE(p3->isVisible());
  EXPECT_EQ(control->getPageCount(), 2);
}

TEST_F(NavigateBarTest, ABarDrivesItsPageControl) {
  QZCustomPageControl* control = QZCustomPageControl::create();
  control->addPage(page("alpha"));
  control->addPage(page("beta"));
  control->addPage(page("gamma"));
  control->setActivePageIndex(1);
  scene()->addChild(control);
  QZCustomNavigateBar* b = bar();
  countTaps(b, b);
  b->setPageControl(control);
  ASSERT_EQ(b->getButtonCount(), 3);
  EXPECT_STREQ(b->getButton(2)->getString(), "gamma");
  EXPECT_EQ(b->getSelectedIndex(), 1);
  EXPECT_TRUE(b->getButton(1)->getIsSelected());

  tapButton(b->getButton(2));
  EXPECT_EQ(luaNumber("taps"), 1);
  EXPECT_EQ(luaNumber("same"), 1);
  EXPECT_EQ(b->getSelectedIndex(), 2);
  EXPECT_EQ(control->getActivePageIndex(), 2);
  EXPECT_TRUE(control->getPage(2)->isVisible());
  EXPECT_FALSE(control->getPage(1)->isVisible());

  b->removeButton(0);  // the page goes too; the selection follows
  EXPECT_EQ(control->getPageCount(), 2);
  EXPECT_EQ(control->getPage(1)->getCaption(), "gamma");
  EXPECT_EQ(b->getSelectedIndex(), 1);
  EXPECT_EQ(control->getActivePageIndex(), 1);
  EXPECT_TRUE(control->getPage(1)->isVisible());

  b->setPageControl(nullptr);
  EXPECT_EQ(b->getButtonCount(), 0);
  EXPECT_EQ(b->getSelectedIndex(), -1);
}

TEST_F(NavigateBarTest, APageBarAndAPageBoxFollowEachOther) {
  // A horizontal page box 100 x 40 at (10, 50); the bar's buttons are 35
  // wide ("pageN" at 14 points) in a row at the origin.
  QZScrollPageBox* box =
      QZScrollPageBox::create(Size(100, 40), QZGUI::kQZScrollBoxDirectionHorizontal);
  box->setPosition(Point(10, 50));
  for (const char* c : {"page0", "page1", "page2"}) {
    QZCustomPage* p = page(c);
    p->setContentSize(Size(100, 40));
    box->addPage(p);
  }
  box->appendNode(Node::create());  // not a page: an empty caption
  scene()->addChild(box);
  QZPageNavigateBar* b =
      QZPageNavigateBar::create(nullptr, look("white"), look("red"), look("blue"), look("green"));
  scene()->addChild(b);
  countTaps(b, b);
  b->setScrollPageBox(box);
  ASSERT_EQ(b->getButtonCount(), 4);
  EXPECT_STREQ(b->getButton(1)->getString(), "page1");
  EXPECT_STREQ(b->getButton(3)->getString(), "");
  EXPECT_EQ(b->getSelectedIndex(), 0);
  EXPECT_EQ(box->getTarget(), b);

  tapButton(b->getButton(2));  // scrolls the box to page 2 in 0.3 s
  EXPECT_EQ(luaNumber("taps"), 1);
  EXPECT_EQ(luaNumber("same"), 1);
  EXPECT_EQ(b->getSelectedIndex(), 2);
  EXPECT_EQ(box->getActivePageIndex(), 2);
  EXPECT_FLOAT_EQ(box->getObjectNode()->getPositionX(), -200);

  touchBegin(30, 70);  // a swipe right by 70: back to page 1
  touchMove(100, 70);
  touchEnd(100, 70);
  frames(25);
  EXPECT_EQ(box->getActivePageIndex(), 1);
  EXPECT_EQ(b->getSelectedIndex(), 1);
  EXPECT_TRUE(b->getButton(1)->getIsSelected());
  EXPECT_FALSE(b->getButton(2)->getIsSelected());
  EXPECT_EQ(luaNumber("taps"), 1);  // following the box does not fire

  // Rebound to another box: the first gives up the bar as its target.
  QZScrollPageBox* other =
      QZScrollPageBox::create(Size(100, 40), QZGUI::kQZScrollBoxDirectionHorizontal);
  scene()->addChild(other);
  b->setScrollPageBox(other);
  EXPECT_EQ(box->getTarget(), nullptr);
  EXPECT_EQ(other->getTarget(), b);
  EXPECT_EQ(b->getScrollPageBox(), other);

  // The bar destroyed, then the box turned: the box no longer calls it.
  b->removeFromParent();
  frame();
  EXPECT_EQ(other->getTarget(), nullptr);
  other->setPosition(Point(10, 50));
  other->addPage(page("x"));
  other->addPage(page("y"));
  for (int i = 0; i < 2; ++i) other->getPageAt(i)->setContentSize(Size(100, 40));
  other->updateInset();
  touchBegin(100, 70);
  touchMove(30, 70);
  touchEnd(30, 70);
  frames(25);
  EXPECT_EQ(other->getActivePageIndex(), 1);
}
