// Status sprites: which node or frame shows in which state, content sizes,
// refreshes, and the nodes' ownership.
#include <array>
#include <string>

#include "platform/engine/ActionIntervals.h"
#include "platform/render/Scale9Sprite.h"
#include "platform/render/Sprite.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZStatusScale9Sprite.h"
#include "qzgui/base/QZStatusScaleSprite.h"
#include "qzgui/base/QZStatusSprite.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using guitest::frameName;
using guitest::near;
using namespace QZGUI;

namespace {

// A bare node with a size and nothing else. It is not a Sprite, so the tests also use it where a
// status sprite must cope with a node that has no opacity or grey of its own.
Node* sized(float w, float h) {
  Node* n = Node::create();
  n->setContentSize(Size(w, h));
  return n;
}

// Which of the four nodes are visible, as "ndxs" letters (n normal, d down,
// x disabled, s selected) or '.' for a hidden or missing node.
std::string shown(QZStatusSprite* s) {
  // Same order as the letters of "ndxs" and as the arguments of QZStatusSprite::create, so that
  // one index serves for the node, its letter and its state number.
  Node* nodes[4] = {s->getNormalSprite(), s->getDownSprite(), s->getDisabledSprite(),
                    s->getSelectedSprite()};
  std::string out;
  // The null test comes before isVisible(), since a status sprite may lack any of its nodes. With
  // four nodes in state 1 the loop gives ".d..".
  for (int i = 0; i < 4; ++i) out += nodes[i] && nodes[i]->isVisible() ? "ndxs"[i] : '.';
  return out;
}

class StatusSpriteTest : public guitest::QZGuiTest {};

}  // namespace

// States 0 to 3 mean normal, down, disabled and selected. A state without a node ("nd.s", 2) or
// outside that range (7, -1) falls back to the normal node. If that is missing too, nothing shows,
// even though another node exists (".d..", 0).
TEST_F(StatusSpriteTest, TheStatesNodeShowsOrElseTheNormalOne) {
  struct Case {
    const char* nodes;  // which exist: "ndxs" letters
    int state;
    const char* want;
  } cases[] = {
      {"ndxs", 0, "n..."},  {"ndxs", 1, ".d.."}, {"ndxs", 2, "..x."},
      {"ndxs", 3, "...s"},  {"nd.s", 2, "n..."}, {"ndxs", 7, "n..."},
      {"ndxs", -1, "n..."}, {".d..", 0, "...."}, {".d..", 1, ".d.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nodes) + " state " + std::to_string(c.state));
    // The braces set the four pointers to null, so a '.' in the row reaches create as a missing
    // node.
    std::array<Node*, 4> nodes{};
    for (int i = 0; i < 4; ++i)
      if (c.nodes[i] != '.') nodes[i] = sized(10, 10);
    QZStatusSprite* s = QZStatusSprite::create(nodes[0], nodes[1], nodes[2], nodes[3]);
    ASSERT_NE(s, nullptr);
    // A new sprite already stands in state 0, so the rows that set 0 change nothing and check what
    // creation itself left visible.
    EXPECT_EQ(s->getDisplayState(), 0);
    s->setDisplayState(c.state);
    EXPECT_EQ(shown(s), c.want);
  }
}

// The normal node decides the size even when others are larger: 100 x 40 against 120 x 50 and 90 x
// 60.
TEST_F(StatusSpriteTest, ContentSizeIsTheNormalNodesOrTheLargestOfTheOthers) {
  Node* normal = sized(100, 40);
  Node* selected = sized(120, 50);
  Node* down = sized(90, 60);
  QZStatusSprite* s = QZStatusSprite::create(normal, down, nullptr, selected);
  EXPECT_FLOAT_EQ(s->getContentSize().width, 100);
  EXPECT_FLOAT_EQ(s->getContentSize().height, 40);
  const Node* asNode = s;
  EXPECT_FLOAT_EQ(asNode->getContentSize().width, 100);  // stored as the node's size
  s->setNormalSprite(nullptr);
  // Without a normal node, width and height are maximised separately: 120 comes from the selected
  // node and 60 from the down node, so no single node has the resulting size.
  EXPECT_FLOAT_EQ(s->getContentSize().width, 120);
  EXPECT_FLOAT_EQ(s->getContentSize().height, 60);
  // A sprite with no nodes is still created, with size zero.
  QZStatusSprite* none = QZStatusSprite::create(nullptr);
  EXPECT_FLOAT_EQ(none->getContentSize().width, 0);
}

TEST_F(StatusSpriteTest, RefreshesOncePerChangeAndKeepsAHeldNodeInPlace) {
  Node* normal = sized(10, 10);
  Node* down = sized(10, 10);
  // Non-zero order and tag, so that their loss on becoming a child would show.
  down->setZOrder(4);
  down->setTag(12);
  QZStatusSprite* s = QZStatusSprite::create(normal, down);
  scene()->addChild(s);
  EXPECT_EQ(down->getParent(), s);
  EXPECT_EQ(down->getZOrder(), 4);
  EXPECT_EQ(down->getTag(), 12);
  s->setDisplayState(1);
  EXPECT_EQ(shown(s), ".d..");
  // Hidden directly on the node, without the sprite knowing. A refresh would show it again, so its
  // visibility tells whether one took place.
  down->setVisible(false);
  s->setDisplayState(1);  // unchanged: no refresh
  EXPECT_FALSE(down->isVisible());
  // Forces the refresh that setting an equal state skips. It is the call to use after changing a
  // node from outside.
  s->invalidataDisplayState();
  EXPECT_TRUE(down->isVisible());

  // The node already held is left in place (its actions keep running).
  down->runAction(MoveBy::create(10.0f, Point(5, 0)));
  // Removing and adding the node again would clean up its actions, as the replacement further down
  // shows. The count of 1 therefore proves it never left its parent.
  s->setDownSprite(down);
  EXPECT_EQ(down->getParent(), s);
  EXPECT_EQ(down->numberOfRunningActions(), 1u);
  EXPECT_EQ(shown(s), ".d..");

  // A new node replaces it: the old one leaves the children.
  down->retain();
  Node* other = sized(10, 10);
  s->setDownSprite(other);
  EXPECT_EQ(down->getParent(), nullptr);
  EXPECT_EQ(down->numberOfRunningActions(), 0u);  // cleaned up
  EXPECT_EQ(other->getParent(), s);
  // The new node shows at once because the state is still 1; no further setDisplayState is needed.
  EXPECT_EQ(shown(s), ".d..");
  // Balances the retain above, which kept the old node alive for these checks after the sprite
  // dropped it.
  down->release();
}

TEST_F(StatusSpriteTest, OpacityAndDisabledGreyReachTheNodesThatHaveThem) {
  Sprite* normal = guitest::atlasSprite("red");
  Sprite* disabled = guitest::atlasSprite("blue");
  Node* plain = sized(5, 5);
  // The plain node sits in the down place, so setOpacity has to get past a node without opacity to
  // reach the disabled one.
  QZStatusSprite* s = QZStatusSprite::create(normal, plain, disabled);
  s->setOpacity(100);
  EXPECT_EQ(normal->getOpacity(), 100);
  EXPECT_EQ(disabled->getOpacity(), 100);
  // Grey goes to the disabled node alone; the normal sprite keeps its colours.
  s->setDisabledGray(true);
  EXPECT_TRUE(disabled->getGray());
  EXPECT_FALSE(normal->getGray());
  QZStatusSprite* plainDisabled = QZStatusSprite::create(sized(1, 1), nullptr, sized(1, 1));
  plainDisabled->setDisabledGray(true);  // not a sprite: nothing
}

TEST_F(StatusSpriteTest, NineSliceStatusSpriteKeepsItsNodesAtItsSize) {
  Scale9Sprite* nine =
      Scale9Sprite::createWithSpriteFrame(guitest::atlasFrame("box"), Rect(4, 4, 4, 4));
  // With the corner as anchor the face fills the area from the sprite's origin, on which the pixel
  // checks below rely.
  nine->setAnchorPoint(Point(0, 0));
  Node* plain = sized(3, 3);
  QZStatusScale9Sprite* s = QZStatusScale9Sprite::create(nine, plain);
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(nine->getPreferredSize().width, kWidth);  // the window size at the time
  EXPECT_FLOAT_EQ(plain->getContentSize().height, kHeight);
  // One call resizes both held nodes, each in its own way: the nine-slice through its preferred
  // size, the plain node through its content size.
  s->setContentSize(Size(50, 20));
  EXPECT_FLOAT_EQ(s->getContentSize().width, 50);
  EXPECT_FLOAT_EQ(nine->getPreferredSize().width, 50);
  EXPECT_FLOAT_EQ(plain->getContentSize().height, 20);
  s->setNormalSprite(nullptr);  // ignored
  EXPECT_EQ(s->getNormalSprite(), nine);
  Node* selected = sized(1, 1);
  // A node set later is stretched to the current size as well, from 1 to 50 wide.
  s->setSelectedSprite(selected);
  EXPECT_FLOAT_EQ(selected->getContentSize().width, 50);

  // Drawn: the nine-slice face at 50 x 20.
  s->setPosition(Point(10, 10));
  scene()->addChild(s);
  frame();
  // The face covers x 10..59 and y 10..29. (11, 11) lies in the four-pixel border, (35, 20) in the
  // stretched middle, and (61, 20) just past the right edge.
  EXPECT_TRUE(near(pixel(11, 11), guitest::kBlue, 0));
  EXPECT_TRUE(near(pixel(35, 20), guitest::kRed, 0));
  EXPECT_TRUE(near(pixel(61, 20), guitest::kBlack, 0));
}

TEST_F(StatusSpriteTest, NineSliceStatesFallBackToTheUpInfo) {
  QZ9SpriteInfo* up = QZ9SpriteInfo::create(frameName("red").c_str());
  QZ9SpriteInfo* down = QZ9SpriteInfo::create(frameName("green").c_str());
  QZ9SpriteInfo* disabled = QZ9SpriteInfo::create(frameName("blue").c_str());
  // The order of the creator: up, selected, disabled, down.
  QZStatusScaleSprite* s = QZStatusScaleSprite::create(up, nullptr, disabled, down);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getUpInfo(), up);
  EXPECT_EQ(s->getDownInfo(), down);
  EXPECT_EQ(s->getSelectedInfo(), nullptr);
  EXPECT_EQ(s->getDisplayState(), 0);
  EXPECT_FLOAT_EQ(s->getContentSize().width, kWidth);
  // The rows run 1, 2, 3, 9, 0, so each one changes the state and causes a new choice. State 3 has
  // no info of its own and 9 is no known state; both give the up info.
  struct Case {
    int state;
    QZ9SpriteInfo* shown;
  } cases[] = {{1, down}, {2, disabled}, {3, up}, {9, up}, {0, up}};
  for (const Case& c : cases) {
    s->setDisplayState(c.state);
    EXPECT_EQ(s->getNineSpriteInfo(), c.shown) << c.state;
  }
  s->setContentSize(Size(20, 20));
  s->setPosition(Point(10, 10));
  scene()->addChild(s);
  s->setDisplayState(1);
  frame();
  EXPECT_TRUE(near(pixel(20, 20), guitest::kGreen, 0));

  // Clearing the up info keeps what shows until a refresh picks another.
  s->setDisplayState(0);
  // Empties the up slot only. The info being shown is kept apart from the slots, so it still draws
  // red until the next change of state.
  s->setUpInfo(nullptr);
  EXPECT_EQ(s->getUpInfo(), nullptr);
  EXPECT_EQ(s->getNineSpriteInfo(), up);
  frame();
  EXPECT_TRUE(near(pixel(20, 20), guitest::kRed, 0));
  s->setDisplayState(2);
  EXPECT_EQ(s->getNineSpriteInfo(), disabled);
}
