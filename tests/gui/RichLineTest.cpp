// Rich-text lines, line renders and elements: vertical centring, alignment,
// links pressed and released through the real dispatcher with a real Lua
// handler, by pixels.
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/String.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/richtext/QZCustomLinkTextElement.h"
#include "qzgui/richtext/QZCustomRichImageElement.h"
#include "qzgui/richtext/QZCustomRichLine.h"
#include "qzgui/richtext/QZCustomRichLineRender.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/richtext/QZCustomTextElement.h"
#include "qzgui/richtext/QZRichTag.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using namespace QZGUI;

namespace {

// Builds rich-text lines, renders and elements, directly or from markup, and checks their layout,
// ownership and touch handling. The first tests use plain sized nodes, so positions follow from
// simple sums. The link tests append markup to a field in the scene, send touches to chosen
// points, and read back the pressed state, pixels, Lua globals and a native click recorder. Pixels
// are read only after frame(), which draws the current state. Objects from create() are
// autoreleased, so whatever must outlive a frame needs a retain or an owner.
Node* box(float w, float h) {
  Node* n = Node::create();
  n->setContentSize(Size(w, h));
  return n;
}

// The native click target: counts clicks and keeps the last URL.
class LinkRecorder : public Object {
 public:
  // The URL text is copied into last before the field is cleared, because clearing may free the
  // String behind sender. A sender of another type leaves a readable marker, so the test fails on
  // a comparison instead of a null access.
  void onLink(Object* sender) {
    ++clicks;
    String* url = dynamic_cast<String*>(sender);
    last = url ? url->getString() : "<not a string>";
    if (toClear) toClear->clear();
  }
  QZCustomRichTextField* toClear = nullptr;
  int clicks = 0;
  std::string last;
};

class RichLineTest : public guitest::QZGuiTest {};

// An element goes to the right of those before it, at y = (line height - own height) / 2. With
// heights 20 and 40, the first box moves to (40 - 20) / 2 = 10 once the second arrives.
TEST_F(RichLineTest, ElementsAreCentredAndATallerOneRecentresThem) {
  QZCustomRichLine* line = QZCustomRichLine::create();
  Node* label = line->addElement(box(30, 20));
  Node* sprite = line->addElement(box(25, 40));
  EXPECT_EQ(line->getHeight(), 40);
  EXPECT_EQ(line->getWidth(), 55);
  EXPECT_FLOAT_EQ(label->getPositionY(), 10);
  EXPECT_FLOAT_EQ(sprite->getPositionX(), 30);
  EXPECT_FLOAT_EQ(sprite->getPositionY(), 0);
  Node* small = line->addElement(box(10.5f, 30));
  EXPECT_FLOAT_EQ(small->getPositionY(), 5);
  EXPECT_FLOAT_EQ(small->getPositionX(), 55);
  EXPECT_EQ(line->getWidth(), 65);  // truncated after each addition
  EXPECT_EQ(line->getCount(), 3u);

  // invalidateLine measures again: widths summed, height grown, elements re-centred.
  label->setContentSize(Size(40, 50));
  // The widths are now 40 + 25 + 10.5 = 75.5, read as 75. The new height of 50 puts the sprite at
  // (50 - 40) / 2 = 5 and the small box at 10.
  line->invalidateLine();
  EXPECT_EQ(line->getWidth(), 75);
  EXPECT_EQ(line->getHeight(), 50);
  EXPECT_FLOAT_EQ(label->getPositionY(), 0);
  EXPECT_FLOAT_EQ(sprite->getPositionY(), 5);
  EXPECT_FLOAT_EQ(small->getPositionY(), 10);
  EXPECT_FLOAT_EQ(sprite->getPositionX(), 30);  // x kept

  label->setTag(9);
  EXPECT_EQ(line->getElementById(9), label);
  EXPECT_EQ(line->getElementById(8), nullptr);
}

// In a field 300 wide, a line of 100 starts at (300 - 100) / 2 = 100 when centred and at 300 - 100
// = 200 when right-aligned. For left alignment getAlignWidth gives 100 while the render sits at x
// 0, so the align width cannot be used as x in every case.
TEST_F(RichLineTest, AlignWidthAndRenderPositionFollowTheAlignment) {
  QZCustomRichTextField* field = QZCustomRichTextField::create();
  field->setContentSize(Size(300, 50));
  struct {
    int align, alignWidth;
    float x;
  } rows[] = {{Text_Format_ALIGN_LEFT, 100, 0},
              {Text_Format_ALIGN_CENTER, 100, 100},
              {Text_Format_ALIGN_RIGHT, 200, 200}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.align);
    QZCustomRichLine* line = QZCustomRichLine::create();
    line->addElement(box(100, 20));
    line->setAlign(row.align);
    EXPECT_EQ(line->getAlignWidth(300), row.alignWidth);
    QZCustomRichLineRender* render = QZCustomRichLineRender::create(field);
    render->setLine(line);
    EXPECT_FLOAT_EQ(render->getPositionX(), row.x);
    EXPECT_FLOAT_EQ(render->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(render->getContentSize().height, 20);
    EXPECT_EQ(render->getChildrenCount(), 1u);
  }
  QZCustomRichLine* centred = QZCustomRichLine::create();
  centred->addElement(box(101, 20));
  centred->setAlign(Text_Format_ALIGN_CENTER);
  EXPECT_EQ(centred->getAlignWidth(300), 99);  // rounded towards zero
}

// The retains keep the field, render and element alive when the pool drains. The line gets none,
// so it survives only if the render holds it. The element's own retain also lets its parent be
// read after its line is replaced.
TEST_F(RichLineTest, ARenderKeepsItsLineAndHandsTheElementsOn) {
  QZCustomRichTextField* field = QZCustomRichTextField::create();
  field->retain();
  QZCustomRichLineRender* render = QZCustomRichLineRender::create(field);
  render->retain();
  Node* element = box(10, 10);
  element->retain();
  {
    QZCustomRichLine* line = QZCustomRichLine::create();  // autoreleased, as scripts hand it
    line->addElement(element);
    render->setLine(line);
  }
  frame();  // the pool drains
  ASSERT_NE(render->getLine(), nullptr);
  EXPECT_EQ(render->getLine()->getCount(), 1u);
  EXPECT_EQ(element->getParent(), render);
  QZCustomRichLine* other = QZCustomRichLine::create();
  render->setLine(other);
  EXPECT_EQ(element->getParent(), nullptr);
  render->setLine(nullptr);
  EXPECT_EQ(render->getLine(), nullptr);
  render->release();
  field->release();
  element->release();
}

TEST_F(RichLineTest, ElementFactoriesRefuseWhatTheyCannotShow) {
  EXPECT_EQ(QZCustomRichImageElement::create(nullptr, nullptr, "ui/test/nothing.png", "u", 1),
            nullptr);
  // The cast picks the overload that takes a node; a bare nullptr would fit the path overload as
  // well.
  EXPECT_EQ(QZCustomRichImageElement::create(nullptr, nullptr, static_cast<Node*>(nullptr), "u", 1),
            nullptr);
  QZCustomRichImageElement* image =
      QZCustomRichImageElement::create(nullptr, nullptr, guitest::atlasSprite("green"), "", 4);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getTag(), 4);
  EXPECT_FLOAT_EQ(image->getContentSize().width, 8);
  // A font size the engine refuses gives no label and no element.
  EXPECT_EQ(QZCustomTextElement::create("x", "Arial", 5000, 0xffffff), nullptr);
  EXPECT_EQ(QZCustomLinkTextElement::create(nullptr, nullptr, "x", "u", "Arial", -3, 0, 0),
            nullptr);

  QZRichTag* tag = QZRichTag::create("a");
  tag->setHref("u1");
  String* first = tag->getHref();
  tag->setHref("u1");
  EXPECT_EQ(tag->getHref(), first);
  tag->setHref("u2");
  EXPECT_EQ(tag->getHref()->getString(), "u2");
}

// A field at (0, 0) of the scene with one green link "go" at its top-left:
// the element spans x 0..14, y 82..96; fixed metrics draw each character as
// a block one point inside its cell ("g" at x 1..5, y 83..94).
class RichLinkTest : public guitest::QZGuiTest {
 protected:
  void SetUp() override {
    guitest::QZGuiTest::SetUp();
    field = QZCustomRichTextField::create(&recorder, callfuncO_selector(LinkRecorder::onLink));
    field->setPosition(Point(0, 0));
    field->setContentSize(Size(kWidth, kHeight));
    scene()->addChild(field);
    field->registerScriptTapHandler(
        luaHandler("function(sender) clicks = (clicks or 0) + 1; url = tolua.cast(sender, "
                   "'String'):getCString() end"));
  }

  // Reads the first element of the first line, so markup must be appended before the call. The
  // result is null when that element is not a link. It is looked up anew each time, because new
  // text or a clear replaces the elements.
  QZCustomLinkTextElement* link() {
    QZCustomRichLine* line = static_cast<QZCustomRichLine*>(field->getLines()->objectAtIndex(0));
    return dynamic_cast<QZCustomLinkTextElement*>(line->getElements()->objectAtIndex(0));
  }

  LinkRecorder recorder;
  QZCustomRichTextField* field = nullptr;
};

TEST_F(RichLinkTest, PressedAndReleasedInsideCallsLuaThenTheTarget) {
  field->appendRichText("<a href='u1'><font color='00ff00'>go</font></a> rest");
  ASSERT_NE(link(), nullptr);
  frame();
  EXPECT_TRUE(guitest::near(pixel(1, 88), guitest::kGreen));
  EXPECT_TRUE(guitest::near(pixel(6, 88), guitest::kBlack));
  // x 6 is the gap between the two glyph blocks, so green there comes from the underline; either
  // of two rows is accepted.
  bool underlined =
      guitest::near(pixel(6, 82), guitest::kGreen) || guitest::near(pixel(6, 81), guitest::kGreen);
  EXPECT_TRUE(underlined);

  touchBegin(4, 88);
  EXPECT_TRUE(link()->isPressed());
  EXPECT_EQ(link()->getLabel()->getPosition(), Point(1, -1));
  frame();
  // Highlighted (1, 0.9, 1 at 0.3 over black) where no glyph is, the label one point right.
  guitest::RGBA lit = pixel(0, 88);
  EXPECT_NEAR(lit.r, 76, 3);
  EXPECT_NEAR(lit.g, 69, 3);
  // Moved one point right, the block of "g" covers x 2..6, so the former gap at 6 turns green and
  // x 1 is uncovered.
  EXPECT_TRUE(guitest::near(pixel(6, 88), guitest::kGreen));
  EXPECT_FALSE(guitest::near(pixel(1, 88), guitest::kGreen));

  touchEnd(5, 90);
  EXPECT_FALSE(link()->isPressed());
  EXPECT_EQ(link()->getLabel()->getPosition(), Point(0, 0));
  EXPECT_EQ(luaNumber("clicks"), 1);
  EXPECT_EQ(luaString("url"), "u1");
  EXPECT_EQ(recorder.clicks, 1);
  EXPECT_EQ(recorder.last, "u1");
  frame();
  EXPECT_TRUE(guitest::near(pixel(0, 88), guitest::kBlack));
}

TEST_F(RichLinkTest, ReleasedOutsideOrCancelledCallsNothing) {
  field->appendRichText("<a href='u1'>go</a>");
  touchBegin(4, 88);
  ASSERT_TRUE(link()->isPressed());
  touchEnd(60, 40);
  EXPECT_FALSE(link()->isPressed());
  EXPECT_EQ(link()->getLabel()->getPosition(), Point(0, 0));
  touchBegin(4, 88);
  // The cancel comes at a point inside the link, so the kind of event, not its place, is what
  // stops the click.
  touchCancel(4, 88);
  EXPECT_FALSE(link()->isPressed());
  EXPECT_EQ(link()->getLabel()->getPosition(), Point(0, 0));
  EXPECT_EQ(luaNumber("clicks"), 0);
  EXPECT_EQ(recorder.clicks, 0);
  // Plain text claims nothing: the touch passes the field by.
  field->richText("plain");
  touchBegin(4, 88);
  touchEnd(4, 88);
  EXPECT_EQ(recorder.clicks, 0);
}

TEST_F(RichLinkTest, EmptyUrlsAndHandlersThatClearTheField) {
  // A link with an empty URL claims the touch but calls nothing; an image
  // without a URL never claims it.
  field->appendRichText("<a href=''>go</a><img imgfile='ui/test/red.png'/>");
  touchBegin(4, 88);
  EXPECT_TRUE(link()->isPressed());
  touchEnd(4, 88);
  EXPECT_EQ(recorder.clicks, 0);
  QZCustomRichLine* line = static_cast<QZCustomRichLine*>(field->getLines()->objectAtIndex(0));
  auto* image = dynamic_cast<QZCustomRichImageElement*>(line->getElements()->objectAtIndex(1));
  ASSERT_NE(image, nullptr);
  // The link is 14 wide, so the 8 x 8 image spans x 14..22 and, centred in the 14 high line, y
  // 85..93. The touch therefore lands well inside it.
  touchBegin(17, 89);
  EXPECT_FALSE(image->isPressed());
  touchEnd(17, 89);

  // A linked image clicks; a handler that clears the field ends cleanly.
  field->registerScriptTapHandler(luaHandler("function(sender) clicks = (clicks or 0) + 1 end"));
  field->richText("<a href='pic'><img imgfile='ui/test/red.png'/></a>");
  recorder.clicks = 0;
  recorder.toClear = field;
  touchBegin(3, 90);
  touchEnd(3, 90);
  // The Lua global is not reset within this test, so 1 also shows that the empty URL reached no
  // Lua handler earlier, and that the handler from SetUp does not run beside the new one.
  EXPECT_EQ(luaNumber("clicks"), 1);
  EXPECT_EQ(recorder.clicks, 1);
  EXPECT_EQ(field->getLineCount(), 0);
}

}  // namespace
