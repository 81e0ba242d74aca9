// The grid control: geometry and hit tests, cells following the counts,
// contents placed, appended and moved between grids, taps through the
// dispatcher.
#include <string>

#include "platform/engine/Node.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZScale9Sprite.h"
#include "qzgui/button/QZGridCell.h"
#include "qzgui/button/QZGridCtrl.h"
#include "tests/gui/ControlTest.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using namespace QZGUI;
using guitest::frameName;
using guitest::near;

namespace {

class GridTest : public controltest::QZControlTest {};

Node* item(int tag) {
  Node* n = Node::create();
  n->setTag(tag);
  n->setPosition(Point(3, 4));
  return n;
}

}  // namespace

TEST_F(GridTest, CellsFillTheGridAndHitTestsFindThem) {
  // 2 x 3 cells of 50 x 40 with gaps of 4 and 6: 158 x 86.
  QZGridCtrl* grid = QZGridCtrl::create(2, 3, 4, 6, 50, 40);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->getCount(), 6);
  EXPECT_FLOAT_EQ(grid->getContentSize().width, 158);
  EXPECT_FLOAT_EQ(grid->getContentSize().height, 86);
  EXPECT_EQ(grid->getSelectIndex(), 0);
  // Bottom-left corners in grid coordinates (the container is at the top).
  struct Corner {
    int index;
    float x, y;
  } corners[] = {{0, 0, 46}, {2, 108, 46}, {4, 54, 0}, {5, 108, 0}};
  for (const Corner& c : corners) {
    SCOPED_TRACE(c.index);
    Point at = grid->getCellPositionAtIndex(c.index);
    EXPECT_FLOAT_EQ(at.x, c.x);
    EXPECT_FLOAT_EQ(at.y + 86, c.y);
    EXPECT_FLOAT_EQ(grid->getGridCellByIndex(c.index)->getContentSize().width, 50);
  }
  EXPECT_FLOAT_EQ(grid->getCellPositionAtIndex(6).x, 0);

  // The grid sits at the origin: world points are grid points.
  struct Hit {
    float x, y;
    int index;
  } hits[] = {
      {60, 60, 1},     {52, 60, -1},                  // a horizontal gap
      {50, 60, 0},     {54, 60, 1},                   // exact edges count as inside
      {10, 43, -1},                                   // a vertical gap
      {10, 40, 3},     {10, 0, 3},                    // the bottom edge
      {157, 60, 2},    {158, 60, 2},  {162, 60, -1},  // right of the grid
      {10, -10, -1},                                  // below it
      {-0.5f, 60, -1}, {-30, 60, -1},                 // left of it
      {10, 86.5f, -1}, {10, 100, -1},                 // above it
      {1e12f, 60, -1},
  };
  for (const Hit& h : hits) {
    SCOPED_TRACE(std::to_string(h.x) + "," + std::to_string(h.y));
    EXPECT_EQ(grid->cellAtXY(Point(h.x, h.y)), h.index);
    EXPECT_EQ(grid->getCellAtXY(Point(h.x, h.y)), grid->getGridCellByIndex(h.index));
  }
  grid->setPosition(Point(5, 7));  // moved: the same cells under moved points
  EXPECT_EQ(grid->cellAtXY(Point(65, 67)), 1);
  // Without a pitch no cell is found.
  QZGridCtrl* flat = QZGridCtrl::create(2, 2, 0, 0, 0, 0);
  EXPECT_EQ(flat->cellAtXY(Point(0, 0)), -1);
  EXPECT_FLOAT_EQ(flat->getContentSize().width, 0);
  EXPECT_EQ(QZGridCtrl::create()->cellAtXY(Point(0, 0)), -1);

  // Taps through the dispatcher report the cell, or -1 for a gap.
  grid->setPosition(Point(0, 0));
  scene()->addChild(grid);
  luaRun("taps = 0");
  grid->registerScriptTapHandler(luaHandler("function(sender) taps = taps + 1 end"));
  tap(60, 60);
  EXPECT_EQ(grid->getSelectIndex(), 1);
  tap(52, 60);
  EXPECT_EQ(grid->getSelectIndex(), -1);
  tap(20, 20);
  EXPECT_EQ(grid->getSelectIndex(), 3);
  EXPECT_EQ(luaNumber("taps"), 3);
}

TEST_F(GridTest, CellsFollowTheCountsWithTheirContents) {
  QZGridCtrl* grid = QZGridCtrl::create(3, 3, 2, 2, 10, 10);
  Node* kept[9];
  for (int i = 0; i < 9; ++i) {
    kept[i] = item(i);
    kept[i]->retain();
    ASSERT_TRUE(grid->appendCellContent(kept[i]));
  }
  EXPECT_EQ(grid->getGridCellByIndex(8)->getContent(), kept[8]);
  EXPECT_FALSE(grid->appendCellContent(item(9)));  // full
  EXPECT_EQ(kept[4]->getTag(), 4);
  EXPECT_FLOAT_EQ(kept[4]->getPositionX(), 3);  // contents keep their place

  grid->setGridRowCol(2, 2);  // cells 4 to 8 go with their contents
  EXPECT_EQ(grid->getCount(), 4);
  EXPECT_EQ(grid->getGridCellByIndex(4), nullptr);
  EXPECT_FLOAT_EQ(grid->getContentSize().width, 22);
  grid->retain();
  frame();  // the surplus cells are destroyed
  for (int i = 0; i < 9; ++i) EXPECT_EQ(kept[i]->getParent() == nullptr, i >= 4) << i;
  grid->setRowCount(3);
  grid->setColCount(3);  // back: empty cells
  EXPECT_EQ(grid->getCount(), 9);
  EXPECT_EQ(grid->getGridCellByIndex(6)->getContent(), nullptr);
  EXPECT_FLOAT_EQ(grid->getCellPositionAtIndex(8).x, 24);
  EXPECT_FLOAT_EQ(grid->getContentSize().height, 34);

  // The lowest free index fills first; out-of-range indexes are refused.
  EXPECT_TRUE(grid->deleteCellContent(1));
  EXPECT_FALSE(grid->getGridCellByIndex(1)->deleteContent());
  EXPECT_TRUE(grid->appendCellContent(kept[5]));
  EXPECT_EQ(grid->getGridCellByIndex(1)->getContent(), kept[5]);
  EXPECT_FALSE(grid->insertCellContent(9, kept[6]));
  EXPECT_FALSE(grid->insertCellContent(-1, kept[6]));
  EXPECT_FALSE(grid->insertCellContent(0, nullptr));
  EXPECT_FALSE(grid->deleteCellContent(9));
  EXPECT_EQ(grid->getGridCellByIndex(grid->getCount()), nullptr);
  EXPECT_EQ(grid->getIndexByGridCell(grid->getGridCellByIndex(7)), 7);
  EXPECT_EQ(grid->getIndexByGridCell(QZGridCell::create()), -1);
  EXPECT_EQ(grid->deleteAllCellContent(), 9);
  EXPECT_EQ(kept[5]->getParent(), nullptr);
  // Negative counts are no cells.
  grid->setGridRowCol(-2, 3);
  EXPECT_EQ(grid->getCount(), 0);
  EXPECT_FLOAT_EQ(grid->getContentSize().height, 0);
  for (Node* n : kept) n->release();
  grid->release();
}

// Counts come from scripts: a cell count above the bound is refused with a
// log line and the grid keeps the cells it had.
TEST_F(GridTest, ACellCountAboveTheBoundIsRefused) {
  EXPECT_EQ(QZGridCtrl::getMaxCellCount(), QZGridCtrl::kDefaultMaxCellCount);
  QZLogCapture log;
  QZGridCtrl* huge = QZGridCtrl::create(100000, 100000, 0, 0, 1, 1);  // returns at once
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(huge->getCount(), 0);
  EXPECT_EQ(huge->getRowCount(), 0);
  EXPECT_TRUE(log.contains("", "grid of 100000 x 100000 cells refused"));

  QZGridCtrl::setMaxCellCount(12);
  QZGridCtrl* grid = QZGridCtrl::create(3, 4, 0, 0, 10, 10);  // exactly the bound
  ASSERT_EQ(grid->getCount(), 12);
  Node* content = item(1);
  ASSERT_TRUE(grid->insertCellContent(11, content));
  struct Case {
    const char* what;
    void (*change)(QZGridCtrl*);
  } cases[] = {
      {"rows and columns", [](QZGridCtrl* g) { g->setGridRowCol(4, 4); }},
      {"rows", [](QZGridCtrl* g) { g->setRowCount(5); }},
      {"columns", [](QZGridCtrl* g) { g->setColCount(5); }},
      {"beyond 32 bits", [](QZGridCtrl* g) { g->setGridRowCol(65536, 65536); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    c.change(grid);
    EXPECT_TRUE(log.contains("", "cells refused"));
    EXPECT_EQ(grid->getRowCount(), 3);
    EXPECT_EQ(grid->getColCount(), 4);
    EXPECT_EQ(grid->getCount(), 12);
    EXPECT_FLOAT_EQ(grid->getContentSize().width, 40);
    EXPECT_EQ(grid->getGridCellByIndex(11)->getContent(), content);
  }
  grid->setGridRowCol(2, 6);  // within the bound
  EXPECT_EQ(grid->getCount(), 12);
  EXPECT_EQ(grid->getColCount(), 6);
  QZGridCtrl::setMaxCellCount(QZGridCtrl::kDefaultMaxCellCount);
}

TEST_F(GridTest, ANodeMovesBetweenTheCellsOfTwoGrids) {
  QZGridCtrl* left = QZGridCtrl::create(1, 2, 0, 0, 10, 10);
  QZGridCtrl* right = QZGridCtrl::create(1, 3, 0, 0, 10, 10);
  left->retain();
  right->retain();
  ASSERT_TRUE(left->appendCellContent(item(42)));
  frame();  // the pool lets go: the cell is the node's only owner
  Node* moved = left->getGridCellByIndex(0)->getContent();
  ASSERT_TRUE(right->insertCellContent(2, moved));
  EXPECT_EQ(left->getGridCellByIndex(0)->getContent(), nullptr);
  EXPECT_EQ(right->getGridCellByIndex(2)->getContent(), moved);
  EXPECT_EQ(moved->getParent(), right->getGridCellByIndex(2));
  EXPECT_EQ(moved->getTag(), 42);
  // Within a grid, and into the cell that holds it already.
  ASSERT_TRUE(right->insertCellContent(0, moved));
  EXPECT_EQ(right->getGridCellByIndex(2)->getContent(), nullptr);
  ASSERT_TRUE(right->insertCellContent(0, moved, false));
  EXPECT_EQ(right->getGridCellByIndex(0)->getContent(), moved);
  // Out of a plain parent.
  Node* holder = Node::create();
  Node* loose = item(7);
  holder->addChild(loose);
  ASSERT_TRUE(left->insertCellContent(1, loose));
  EXPECT_EQ(holder->getChildrenCount(), 0u);
  EXPECT_EQ(loose->getParent(), left->getGridCellByIndex(1));
  left->release();
  right->release();
}

TEST_F(GridTest, CellsShareTheBackground) {
  QZGridCtrl* grid = QZGridCtrl::create(1, 2, 8, 0, 20, 20);  // (10..58) x (10..30)
  QZ9SpriteInfo* box =
      QZ9SpriteInfo::create(frameName("box").c_str(), Rect(0, 0, 12, 12), Rect(4, 4, 4, 4));
  grid->setBackgroundImgInfo(box);
  EXPECT_EQ(grid->getBackgroundImgInfo(), box);
  Scale9Sprite* inner = grid->getGridCellByIndex(0)->getScale9Sprite();
  ASSERT_NE(inner, nullptr);
  grid->setBackgroundImgInfo(box);  // unchanged: nothing happens
  EXPECT_EQ(grid->getGridCellByIndex(0)->getScale9Sprite(), inner);
  grid->setColCount(3);  // a new cell takes the background too
  EXPECT_NE(grid->getGridCellByIndex(2)->getScale9Sprite(), nullptr);
  grid->setPosition(Point(10, 10));
  scene()->addChild(grid);
  frame();
  EXPECT_TRUE(near(pixel(20, 20), guitest::kRed, 0));    // cell 0's centre
  EXPECT_TRUE(near(pixel(11, 20), guitest::kBlue, 0));   // its border
  EXPECT_TRUE(near(pixel(34, 20), guitest::kBlack, 0));  // the gap
  EXPECT_TRUE(near(pixel(48, 20), guitest::kRed, 0));    // cell 1's centre
}
