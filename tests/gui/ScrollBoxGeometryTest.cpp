// The scroll box's geometry: node positions and borders after appends,
// inserts and deletes in both directions, the item space, the selection
// after deletions, and the clipping of rows outside the view by pixels.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/render/LayerColor.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using guitest::kBlack;
using guitest::kBlue;
using guitest::kGreen;
using guitest::kRed;
using guitest::near;
using QZGUI::QZScrollBox;

namespace {

constexpr int kV = QZGUI::kQZScrollBoxDirectionVertical;
constexpr int kH = QZGUI::kQZScrollBoxDirectionHorizontal;

// A node of the given size (anchor (0, 0), as the box sets it).
Node* row(float w, float h) {
  // Left without a parent, as the box refuses a node that already has one.
  Node* n = Node::create();
  n->setContentSize(Size(w, h));
  return n;
}

class ScrollBoxGeometryTest : public guitest::QZGuiTest {};

}  // namespace

TEST_F(ScrollBoxGeometryTest, NodePositionsAndBordersFollowTheList) {
  // Lays out a list and states the resulting numbers. For a vertical view of height V and content
  // of length L, the container rests between V and the larger of V and L; a drag may take it down
  // to V / 2 and up to L + V / 2, but that upper bound is not below V. A horizontal box rests
  // between the smaller of 0 and V - L, and 0.
  struct Case {
    const char* name;
    int direction;
    Size view;
    float itemSpace;
    // Builds the list on the box.
    std::function<void(QZScrollBox*)> build;
    std::vector<float> positions;  // along the axis, in list order
    // The length includes the item space. The first pair bounds the container at rest, the second
    // while it is dragged too far, and the last value is where it stands after the build.
    float length, minPos, maxPos, minOver, maxOver, container;
  } cases[] = {
      {"vertical, three 40-high nodes in 100",
       kV,
       Size(60, 100),
       0,
       [](QZScrollBox* b) {
         // Nodes hang below the container's origin, so the positions are negative and mark the
         // lower edges. 120 exceeds the view by 20, which is the distance between the borders 100
         // and 120; overstepping reaches 120 + 50 = 170.
         for (int i = 0; i < 3; ++i) b->appendNode(row(60, 40));
       },
       {-40, -80, -120},
       120,
       100,
       120,
       50,
       170,
       100},
      {"vertical, content shorter than the view",
       kV,
       Size(60, 100),
       0,
       [](QZScrollBox* b) {
         // 90 fits into 100, so both borders are 100 and the list has no room to scroll at rest.
         for (int i = 0; i < 3; ++i) b->appendNode(row(60, 30));
       },
       {-30, -60, -90},
       90,
       100,
       100,
       50,
       140,
       100},
      {"horizontal, 150 and 100 wide in 200",
       kH,
       Size(200, 50),
       0,
       [](QZScrollBox* b) {
         // The end of the content meets the right edge at 200 - 250 = -50, and overstepping adds
         // half a view, 100 more.
         b->appendNode(row(150, 50));
         b->appendNode(row(100, 50));
       },
       {0, 150},
       250,
       -50,
       0,
       -150,
       100,
       0},
      {"horizontal, content shorter than the view",
       kH,
       Size(200, 50),
       0,
       [](QZScrollBox* b) { b->appendNode(row(60, 50)); },
       {0},
       60,
       0,
       0,
       -30,
       100,
       0},
      {"vertical item space above every node",
       kV,
       Size(60, 100),
       5,
       [](QZScrollBox* b) {
         // The space comes before the node: 5 + 40 puts the first at -45, and the second at -90.
         b->appendNode(row(60, 40));
         b->appendNode(row(60, 40));
       },
       {-45, -90},
       90,
       100,
       100,
       50,
       140,
       100},
      {"horizontal item space after every node",
       kH,
       Size(100, 50),
       5,
       [](QZScrollBox* b) {
         // Here the space follows the node, so the second starts at 65, and the last space still
         // counts in the length of 130.
         b->appendNode(row(60, 50));
         b->appendNode(row(60, 50));
       },
       {0, 65},
       130,
       -30,
       0,
       -80,
       50,
       0},
      {"insert at 0 of an empty box places as append",
       kV,
       Size(60, 100),
       0,
       [](QZScrollBox* b) { EXPECT_TRUE(b->insertNode(row(60, 40), 0)); },
       {-40},
       40,
       100,
       100,
       50,
       100,
       100},
      {"insert a 30-high node before a 40-high one",
       kV,
       Size(60, 100),
       0,
       [](QZScrollBox* b) {
         // The new node takes the top 30, and the old one moves from -40 to -70.
         b->appendNode(row(60, 40));
         EXPECT_TRUE(b->insertNode(row(60, 30), 0));
       },
       {-30, -70},
       70,
       100,
       100,
       50,
       120,
       100},
      {"insert in the middle and at the end, vertical",
       kV,
       Size(60, 100),
       0,
       [](QZScrollBox* b) {
         b->appendNode(row(60, 40));
         b->appendNode(row(60, 40));
         // Lands at -60 and pushes the second 40-high node from -80 to -100.
         EXPECT_TRUE(b->insertNode(row(60, 20), 1));
         // An index equal to the count is allowed and appends.
         EXPECT_TRUE(b->insertNode(row(60, 10), 3));
         EXPECT_FALSE(b->insertNode(row(60, 10), 5));  // above the count
       },
       {-40, -60, -100, -110},
       110,
       100,
       110,
       50,
       160,
       100},
      {"insert in the middle, horizontal",
       kH,
       Size(100, 50),
       0,
       [](QZScrollBox* b) {
         b->appendNode(row(40, 50));
         b->appendNode(row(40, 50));
         // The second node moves from 40 to 70, and the view's end is at 100 - 110 = -10.
         EXPECT_TRUE(b->insertNode(row(30, 50), 1));
       },
       {0, 40, 70},
       110,
       -10,
       0,
       -60,
       50,
       0},
      {"delete in the middle moves the later nodes back",
       kV,
       Size(60, 100),
       0,
       [](QZScrollBox* b) {
         b->appendNode(row(60, 40));
         b->appendNode(row(60, 20));
         b->appendNode(row(60, 40));
         // The last node moves up by the 20 that are gone, from -100 to -80.
         EXPECT_TRUE(b->deleteNodeAtIndex(1));
         // Two nodes are left after the deletion, so index 2 is already past the end.
         EXPECT_FALSE(b->deleteNodeAtIndex(2));
         EXPECT_FALSE(b->deleteNodeAtIndex(-1));
       },
       {-40, -80},
       80,
       100,
       100,
       50,
       130,
       100},
      {"delete first, horizontal",
       kH,
       Size(100, 50),
       0,
       [](QZScrollBox* b) {
         b->appendNode(row(40, 50));
         b->appendNode(row(70, 50));
         // The remaining node moves from 40 to 0. Its 70 fit into 100, so the borders meet at 0.
         EXPECT_TRUE(b->deleteNode(b->getNodeByIndex(0)));
       },
       {0},
       70,
       0,
       0,
       -20,
       50,
       0},
      {"item space changed alone moves nothing",
       kV,
       Size(60, 100),
       0,
       [](QZScrollBox* b) {
         b->appendNode(row(60, 40));
         b->appendNode(row(60, 40));
         // Positions and length keep the old spacing; the next case shows the call that applies
         // the new one.
         b->setItemSpace(10);
       },
       {-40, -80},
       80,
       100,
       100,
       50,
       130,
       100},
      {"item space changed, then updateInset",
       kV,
       Size(60, 100),
       0,
       [](QZScrollBox* b) {
         b->appendNode(row(60, 40));
         b->appendNode(row(60, 40));
         b->setItemSpace(10);
         // Lays the list out again with the space of 10: -(10 + 40) = -50, then -100.
         b->updateInset();
       },
       {-50, -100},
       100,
       100,
       100,
       50,
       150,
       100},
      {"direction changed re-measures",
       kV,
       Size(100, 100),
       0,
       [](QZScrollBox* b) {
         b->appendNode(row(30, 40));
         b->appendNode(row(50, 40));
         // Heights give way to widths. The total is 80 either way, so it is the second position,
         // 30 and not 40, that shows the new measuring.
         b->setDirection(kH);
       },
       {0, 30},
       80,
       0,
       0,
       -30,
       50,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZScrollBox* box = QZScrollBox::create(c.view, c.direction, c.itemSpace);
    ASSERT_NE(box, nullptr);
    scene()->addChild(box);
    c.build(box);
    // Fatal, because the loop below asks for one node per expected position and would use a null
    // node if the list were shorter.
    ASSERT_EQ(box->getCount(), c.positions.size());
    for (unsigned i = 0; i < c.positions.size(); ++i) {
      Node* n = box->getNodeByIndex(static_cast<int>(i));
      const Point& p = n->getPosition();
      // Read from the box and not from the case, since a build may change the direction.
      bool vertical = box->getDirection() == kV;
      EXPECT_FLOAT_EQ(vertical ? p.y : p.x, c.positions[i]) << "node " << i;
      // The position across the axis stays 0.
      EXPECT_FLOAT_EQ(vertical ? p.x : p.y, 0) << "node " << i;
      EXPECT_EQ(n->getParent(), box->getObjectNode());
      EXPECT_EQ(n->getAnchorPoint(), Point(0, 0));
    }
    EXPECT_FLOAT_EQ(box->getCuttrentNodesLength(), c.length);
    EXPECT_FLOAT_EQ(box->getMinPos(), c.minPos);
    EXPECT_FLOAT_EQ(box->getMaxPos(), c.maxPos);
    EXPECT_FLOAT_EQ(box->getMinOverstepPos(), c.minOver);
    EXPECT_FLOAT_EQ(box->getMaxOverstepPos(), c.maxOver);
    const Point& at = box->getObjectNode()->getPosition();
    bool vertical = box->getDirection() == kV;
    EXPECT_FLOAT_EQ(vertical ? at.y : at.x, c.container);
    EXPECT_FLOAT_EQ(vertical ? at.x : at.y, 0);
    // Takes the box out of the scene before the next case adds its own.
    box->removeFromParent();
  }
}

TEST_F(ScrollBoxGeometryTest, ListOperationsAnswerAndRefuseAsDocumented) {
  QZScrollBox* box = QZScrollBox::create(Size(60, 100), kV, 0);
  scene()->addChild(box);
  EXPECT_FALSE(box->appendNode(nullptr));
  EXPECT_FALSE(box->insertNode(nullptr, 0));
  EXPECT_FALSE(box->deleteNode(nullptr));
  EXPECT_TRUE(box->deleteAllNode());  // nothing to do
  EXPECT_EQ(box->getCount(), 0u);
  // An index out of range gives null, on either side.
  EXPECT_EQ(box->getNodeByIndex(0), nullptr);
  EXPECT_EQ(box->getNodeByIndex(-1), nullptr);

  Node* a = row(60, 40);
  Node* b = row(60, 40);
  box->appendNode(a);
  box->appendNode(b);
  EXPECT_EQ(box->getIndexByNode(b), 1);
  // A node that is not listed gives -1, and deleting it below is refused.
  EXPECT_EQ(box->getIndexByNode(row(1, 1)), -1);
  EXPECT_FALSE(box->deleteNode(row(1, 1)));
  // appendNode clears the ignore-anchor flag, insertNode keeps it.
  Node* ignoring = row(60, 10);
  ignoring->ignoreAnchorPointForPosition(true);
  box->insertNode(ignoring, 0);
  EXPECT_TRUE(ignoring->isIgnoreAnchorPointForPosition());
  Node* appended = row(60, 10);
  appended->ignoreAnchorPointForPosition(true);
  box->appendNode(appended);
  EXPECT_FALSE(appended->isIgnoreAnchorPointForPosition());

  // deleteAllNode keeps the highlight as the container's one child.
  EXPECT_TRUE(box->deleteAllNode());
  EXPECT_EQ(box->getCount(), 0u);
  EXPECT_EQ(box->getObjectNode()->getChildrenCount(), 1u);
  EXPECT_FLOAT_EQ(box->getCuttrentNodesLength(), 0);
  // The container is back at the view's height, the place of an empty list.
  EXPECT_FLOAT_EQ(box->getObjectNode()->getPositionY(), 100);
  box->appendNode(row(60, 40));
  // The layout starts from the top again, with nothing left over from the deleted nodes.
  EXPECT_FLOAT_EQ(box->getNodeByIndex(0)->getPositionY(), -40);
}

// Only what the container takes is listed: the box itself, an ancestor of
// it and a node that has a parent are refused and change nothing.
TEST_F(ScrollBoxGeometryTest, NodesTheContainerCannotTakeAreRefused) {
  QZScrollBox* box = QZScrollBox::create(Size(60, 100), kV, 0);
  Node* holder = Node::create();
  holder->addChild(box);
  scene()->addChild(holder);
  Node* first = row(60, 40);
  ASSERT_TRUE(box->appendNode(first));
  Node* elsewhere = row(60, 40);
  scene()->addChild(elsewhere);
  struct Case {
    const char* what;
    Node* node;
  } cases[] = {
      {"the box itself", box},
      {"an ancestor of the box", holder},
      {"a node already in the scene", elsewhere},
      {"a node already listed", first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Remembered so that a refusal can be shown to leave the node where it was, not detached from
    // its old parent.
    Node* parentBefore = c.node->getParent();
    EXPECT_FALSE(box->appendNode(c.node));
    EXPECT_FALSE(box->insertNode(c.node, 0));
    EXPECT_EQ(box->getCount(), 1u);
    EXPECT_EQ(box->getNodeByIndex(0), first);
    EXPECT_EQ(c.node->getParent(), parentBefore);
    // A refused node of height 40 must not add to the length or push the first row down, which a
    // listing before the refusal would do.
    EXPECT_FLOAT_EQ(box->getCuttrentNodesLength(), 40);
    EXPECT_FLOAT_EQ(first->getPositionY(), -40);
  }
  EXPECT_EQ(box->getParentWidget(), nullptr);
  // A box without a parent appended to itself.
  QZScrollBox* lone = QZScrollBox::create(Size(60, 100), kV, 0);
  EXPECT_FALSE(lone->appendNode(lone));
  EXPECT_FALSE(lone->insertNode(lone, 0));
  EXPECT_EQ(lone->getCount(), 0u);
  EXPECT_EQ(lone->getParent(), nullptr);
  EXPECT_EQ(lone->getParentWidget(), nullptr);
}

TEST_F(ScrollBoxGeometryTest, DeletingTheLastNodeSelectsTheOneBeforeIt) {
  QZScrollBox* box = QZScrollBox::create(Size(60, 100), kV, 0);
  scene()->addChild(box);
  for (int i = 0; i < 3; ++i) box->appendNode(row(60, 20));
  box->setSelectNodeAtIndex(0, false);
  EXPECT_EQ(box->getSelectNodeAtIndex(), 0);
  box->deleteNodeAtIndex(2);  // the last: the new last becomes selected
  EXPECT_EQ(box->getSelectNodeAtIndex(), 1);
  box->setSelectNodeAtIndex(0, false);
  // The selection is an index, not a node: after this deletion 0 stands for the row that followed.
  box->deleteNodeAtIndex(0);  // not the last: the index stays as it was
  EXPECT_EQ(box->getSelectNodeAtIndex(), 0);
  box->deleteNodeAtIndex(0);  // the only node
  EXPECT_EQ(box->getSelectNodeAtIndex(), -1);
  // The list is empty by now, so an index past the end leaves nothing selected.
  box->setSelectNodeAtIndex(5, false);
  EXPECT_EQ(box->getSelectNodeAtIndex(), -1);
}

TEST_F(ScrollBoxGeometryTest, RowsOutsideTheViewAreNotDrawn) {
  // A 40 x 40 box at (10, 10) holding four 20-high rows: red, green, blue,
  // red. Scrolled by 10, the view shows the lower half of the first row,
  // the second, and the upper half of the third.
  QZScrollBox* box = QZScrollBox::create(Size(40, 40), kV, 0);
  // The view covers 10 to 50 on both axes of the window.
  box->setPosition(Point(10, 10));
  const Color4B colours[] = {Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255),
                             Color4B(0, 0, 255, 255), Color4B(255, 0, 0, 255)};
  for (const Color4B& c : colours) box->appendNode(LayerColor::create(c, 40, 20));
  scene()->addChild(box);
  // The container of a 40-high view starts at 40, so 50 is a scroll of 10. In window coordinates
  // the rows then span 40 to 60, 20 to 40, 0 to 20 and -20 to 0, and the view cuts them at 50 and
  // 10.
  box->setObjectNodeOffset(Point(0, 50), false, false);
  frame();
  // Tolerance 0: the colours are plain and must come through exactly. Without clipping, the points
  // at y 55 and 5 would be red and blue.
  EXPECT_TRUE(near(pixel(20, 45), kRed, 0));
  EXPECT_TRUE(near(pixel(20, 35), kGreen, 0));
  EXPECT_TRUE(near(pixel(20, 15), kBlue, 0));
  EXPECT_TRUE(near(pixel(20, 55), kBlack, 0));  // the rest of the first row
  EXPECT_TRUE(near(pixel(20, 5), kBlack, 0));   // the rest of the third, the fourth
  EXPECT_TRUE(near(pixel(55, 30), kBlack, 0));  // right of the box
}
