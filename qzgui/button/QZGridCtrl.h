#pragma once
// A fixed number of equal cells in rows and columns with gaps between them,
// row 0 at the top and column 0 at the left (index = row x columns +
// column), each cell holding at most one content node over a shared
// nine-slice background. A tap reports the cell it hit (or -1 for a gap or
// outside) through the grid's callback; the handler reads getSelectIndex.
#include <vector>

#include "platform/engine/Geometry.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZWidget.h"

namespace QZGUI {

class QZ9SpriteInfo;
class QZGridCell;

class QZGridCtrl : public QZWidget, public QZCallback {
 public:
  // Every cell is made up front, and counts come from scripts: a change to
  // more cells than the bound is refused with a log line and the grid keeps
  // its counts and cells. The bound is a process-wide setting.
  static constexpr int kDefaultMaxCellCount = 10000;
  static void setMaxCellCount(int count);
  static int getMaxCellCount();

  // Autoreleased, or null when init fails.
  static QZGridCtrl* create();
  static QZGridCtrl* create(int rows, int cols, int spaceWidth, int spaceHeight, int cellWidth,
                            int cellHeight);

  QZGridCtrl();
  ~QZGridCtrl() override;
  // An empty grid at the widget's size, select index 0.
  bool init() override;

  virtual int getGridSpaceWidth() { return m_nGridSpaceWidth; }
  virtual int getGridSpaceHeight() { return m_nGridSpaceHeight; }
  virtual int getCellWidth() { return m_nCellWidth; }
  virtual int getCellHeight() { return m_nCellHeight; }
  virtual int getRowCount() { return m_nRowCount; }
  virtual int getColCount() { return m_nColCount; }
  virtual int getSelectIndex() { return m_nSelectIndex; }
  virtual QZ9SpriteInfo* getBackgroundImgInfo() { return m_pBackgroundImgInfo; }

  // The cells follow the counts (surplus cells go with their contents);
  // more cells than getMaxCellCount are refused.
  void setGridRowCol(int rows, int cols);
  void setRowCount(int rows);
  void setColCount(int cols);
  // The grid's size and the cells' places follow.
  void setGridSpace(int spaceWidth, int spaceHeight, int cellWidth, int cellHeight);
  void setGridSpaceWidth(int width);
  void setGridSpaceHeight(int height);
  void setCellWidth(int width);
  void setCellHeight(int height);
  // Rows x columns (0 when either is not positive).
  int getCount() const;

  // Null outside 0 to count - 1.
  QZGridCell* getGridCellByIndex(int index) const;
  // -1 when it is not a cell of this grid.
  int getIndexByGridCell(QZGridCell* cell) const;
  bool insertCellContent(int index, engine::Node* node, bool cleanup = true);
  // Into the first empty cell; false when every cell is taken.
  bool appendCellContent(engine::Node* node);
  bool deleteCellContent(int index, bool cleanup = true);
  // Returns the count.
  int deleteAllCellContent(bool cleanup = true);
  // In the container's space (the grid's top-left corner is its origin);
  // (0, 0) outside the range.
  engine::Point getCellPositionAtIndex(int index) const;
  // The cell under a point in world space: its index or -1 (a gap, left
  // of, above, right of or below the grid, or no extent).
  int cellAtXY(const engine::Point& worldPoint);
  QZGridCell* getCellAtXY(const engine::Point& worldPoint);
  // Ignored when null or unchanged; given to every cell.
  void setBackgroundImgInfo(QZ9SpriteInfo* info);

  // The widget's size; the container stays at the top edge.
  void setContentSize(const engine::Size& size) override;

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 private:
  // False (with a log line) when rows x cols is above the bound.
  static bool acceptCounts(int rows, int cols);
  void cellCountChanged();
  void gridSizeChanged();
  void clearCells();

  int m_nGridSpaceWidth;
  int m_nGridSpaceHeight;
  int m_nCellWidth;
  int m_nCellHeight;
  int m_nRowCount;
  int m_nColCount;
  int m_nSelectIndex;
  QZ9SpriteInfo* m_pBackgroundImgInfo;  // retained
  std::vector<QZGridCell*> m_vCells;    // retained, children of the container
  QZWidget* m_pContainer;               // a child, also retained
};

}  // namespace QZGUI
