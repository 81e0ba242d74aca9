/*
 * Keeps a flat list of cells, row by row, in step with the row and column counts, places them
 * downwards from the grid's top left corner, and turns a tap into a cell index. Count setters pass
 * acceptCounts and go to cellCountChanged, which adds or removes cells; size setters go to
 * gridSizeChanged, which does the layout and first sends a wrong cell count back to
 * cellCountChanged. The cells are children of an inner container and are also retained by the
 * list.
 */
#include "qzgui/button/QZGridCtrl.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "common/log/QZLog.h"
#include "platform/engine/Touch.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/button/QZGridCell.h"

namespace QZGUI {

namespace {
// One limit shared by all grids. It is read when counts are set, so lowering it leaves existing
// cells alone.
int g_nMaxCellCount = QZGridCtrl::kDefaultMaxCellCount;
}  // namespace

void QZGridCtrl::setMaxCellCount(int count) {
  // A negative limit becomes 0, which refuses every grid that has at least one cell.
  g_nMaxCellCount = std::max(count, 0);
}

int QZGridCtrl::getMaxCellCount() {
  return g_nMaxCellCount;
}

bool QZGridCtrl::acceptCounts(int rows, int cols) {
  if (rows <= 0 || cols <= 0) return true;  // no cells
  // Multiplied in 64 bits: 65536 x 65536 does not fit a 32-bit int and could otherwise slip under
  // the limit.
  if (static_cast<int64_t>(rows) * cols <= g_nMaxCellCount) return true;
  QZSingleton<QZLog>::get_instance().error(" ... grid of %d x %d cells refused: more than %d cells",
                                           rows, cols, g_nMaxCellCount);
  return false;
}

QZGridCtrl* QZGridCtrl::create() {
  QZGridCtrl* grid = new QZGridCtrl();
  if (!grid->init()) {
    delete grid;
    return nullptr;
  }
  grid->autorelease();
  return grid;
}

QZGridCtrl* QZGridCtrl::create(int rows, int cols, int spaceWidth, int spaceHeight, int cellWidth,
                               int cellHeight) {
  QZGridCtrl* grid = create();
  if (grid == nullptr) return nullptr;
  // Refused counts do not make create fail: the grid comes back with no rows, columns or cells.
  grid->setGridRowCol(rows, cols);
  grid->setGridSpace(spaceWidth, spaceHeight, cellWidth, cellHeight);
  return grid;
}

QZGridCtrl::QZGridCtrl()
    : m_nGridSpaceWidth(0),
      m_nGridSpaceHeight(0),
      m_nCellWidth(0),
      m_nCellHeight(0),
      m_nRowCount(0),
      m_nColCount(0),
      m_nSelectIndex(-1),
      m_pBackgroundImgInfo(nullptr),
      m_pContainer(QZWidget::create()) {
  m_pContainer->retain();  // a script may remove the grid's children
  addChild(m_pContainer);
  setTouchPriority(kDefaultTouchPriority);
  setTouchEnabled(true);
}

QZGridCtrl::~QZGridCtrl() {
  clearCells();
  if (m_pBackgroundImgInfo != nullptr) m_pBackgroundImgInfo->release();
  m_pContainer->release();
}

void QZGridCtrl::clearCells() {
  // Drops only the list's references; the cells stay children of the container until it lets go of
  // them, which init has it do just before this call.
  for (QZGridCell* cell : m_vCells) cell->release();
  m_vCells.clear();
}

bool QZGridCtrl::init() {
  if (!QZWidget::init()) return false;
  m_pContainer->removeAllChildrenWithCleanup(true);
  // The container's origin sits on the grid's top edge, so rows below it have negative y.
  m_pContainer->setPosition(engine::Point(0, getContentSize().height));
  clearCells();
  m_nGridSpaceWidth = m_nGridSpaceHeight = m_nCellWidth = m_nCellHeight = 0;
  m_nRowCount = m_nColCount = 0;
  // Replaces the constructor's -1, so a created grid holds index 0 until its first tap.
  m_nSelectIndex = 0;
  return true;
}

void QZGridCtrl::setContentSize(const engine::Size& size) {
  QZWidget::setContentSize(size);
  // Keeps the container's origin on the top edge when the height changes; otherwise every row
  // would shift against the grid's bounds.
  if (m_pContainer != nullptr) m_pContainer->setPositionY(size.height);
}

void QZGridCtrl::setGridRowCol(int rows, int cols) {
  // Refused counts leave the old counts and cells untouched.
  if (!acceptCounts(rows, cols)) return;
  m_nRowCount = rows;
  m_nColCount = cols;
  cellCountChanged();
}

void QZGridCtrl::setRowCount(int rows) {
  // Tested against the current column count. Going from 10 x 100 to 100 x 10 under a limit of
  // 2000, this setter would be asked for 100 x 100 cells and refuse, while setGridRowCol tests
  // only the final 1000.
  if (!acceptCounts(rows, m_nColCount)) return;
  m_nRowCount = rows;
  cellCountChanged();
}

void QZGridCtrl::setColCount(int cols) {
  if (!acceptCounts(m_nRowCount, cols)) return;
  m_nColCount = cols;
  cellCountChanged();
}

void QZGridCtrl::setGridSpace(int spaceWidth, int spaceHeight, int cellWidth, int cellHeight) {
  m_nGridSpaceWidth = spaceWidth;
  m_nGridSpaceHeight = spaceHeight;
  m_nCellWidth = cellWidth;
  m_nCellHeight = cellHeight;
  gridSizeChanged();
}

void QZGridCtrl::setGridSpaceWidth(int width) {
  m_nGridSpaceWidth = width;
  gridSizeChanged();
}

void QZGridCtrl::setGridSpaceHeight(int height) {
  m_nGridSpaceHeight = height;
  gridSizeChanged();
}

void QZGridCtrl::setCellWidth(int width) {
  m_nCellWidth = width;
  gridSizeChanged();
}

void QZGridCtrl::setCellHeight(int height) {
  m_nCellHeight = height;
  gridSizeChanged();
}

int QZGridCtrl::getCount() const {
  // Zero and negative counts pass acceptCounts and are stored as given; here they mean no cells.
  if (m_nRowCount <= 0 || m_nColCount <= 0) return 0;
  const int64_t count = static_cast<int64_t>(m_nRowCount) * m_nColCount;
  return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

void QZGridCtrl::cellCountChanged() {
  const size_t count = static_cast<size_t>(getCount());
  if (count == m_vCells.size()) return;
  // Cells go from the back, so the remaining ones keep their index, tag and content. The list's
  // reference keeps a cell alive until removeChild is done with it.
  while (m_vCells.size() > count) {
    QZGridCell* cell = m_vCells.back();
    m_vCells.pop_back();
    m_pContainer->removeChild(cell, true);
    cell->release();
  }
  for (size_t i = m_vCells.size(); i < count; ++i) {
    QZGridCell* cell = QZGridCell::create();
    if (cell == nullptr) break;
    // Positions set by gridSizeChanged are therefore lower left corners.
    cell->setAnchorPoint(engine::Point(0, 0));
    if (m_pBackgroundImgInfo != nullptr) cell->setNineSpriteInfo(m_pBackgroundImgInfo);
    cell->setContentSize(
        engine::Size(static_cast<float>(m_nCellWidth), static_cast<float>(m_nCellHeight)));
    cell->retain();
    m_vCells.push_back(cell);
    // The index serves as both z order and tag.
    m_pContainer->addChild(cell, static_cast<int>(i), static_cast<int>(i));
  }
  gridSizeChanged();
}

void QZGridCtrl::gridSizeChanged() {
  if (m_vCells.size() != static_cast<size_t>(getCount())) {
    cellCountChanged();
    return;
  }
  // A pitch is one cell plus one gap, and the last gap is taken off the total. With 2 rows, 3
  // columns, cells of 40 x 30 and gaps of 10 and 5, the pitches are 50 and 35 and the grid is 50 *
  // 3 - 10 = 140 by 35 * 2 - 5 = 65. Cell 4 is in row 1, column 1 and goes to (50, -35 - 30) =
  // (50, -65), its lower edge on the bottom of the grid.
  const float cellW = static_cast<float>(m_nCellWidth), cellH = static_cast<float>(m_nCellHeight);
  const float pitchX = static_cast<float>(m_nGridSpaceWidth) + cellW;
  const float pitchY = static_cast<float>(m_nGridSpaceHeight) + cellH;
  const float cols = static_cast<float>(std::max(m_nColCount, 0));
  const float rows = static_cast<float>(std::max(m_nRowCount, 0));
  // An empty grid with gaps would come out negative: no extent instead.
  setContentSize(
      engine::Size(std::max(pitchX * cols - static_cast<float>(m_nGridSpaceWidth), 0.0f),
                   std::max(pitchY * rows - static_cast<float>(m_nGridSpaceHeight), 0.0f)));
  for (size_t i = 0; i < m_vCells.size(); ++i) {
    // The division is by a positive number: the loop body runs only when there are cells, and
    // getCount gives none for a column count of zero or less.
    const float r = static_cast<float>(i / static_cast<size_t>(m_nColCount));
    const float c = static_cast<float>(i % static_cast<size_t>(m_nColCount));
    m_vCells[i]->setContentSize(engine::Size(cellW, cellH));
    m_vCells[i]->setPosition(engine::Point(c * pitchX, -r * pitchY - cellH));
  }
}

QZGridCell* QZGridCtrl::getGridCellByIndex(int index) const {
  // Callers pass indexes on unchecked, including the -1 of cellAtXY, and rely on null for anything
  // out of range.
  if (index < 0 || static_cast<size_t>(index) >= m_vCells.size()) return nullptr;
  return m_vCells[static_cast<size_t>(index)];
}

int QZGridCtrl::getIndexByGridCell(QZGridCell* cell) const {
  // Compares pointers only, so null or a cell of another grid gives -1 without being looked into.
  auto found = std::find(m_vCells.begin(), m_vCells.end(), cell);
  return found == m_vCells.end() ? -1 : static_cast<int>(found - m_vCells.begin());
}

bool QZGridCtrl::insertCellContent(int index, engine::Node* node, bool cleanup) {
  QZGridCell* cell = getGridCellByIndex(index);
  // Tested before the node is touched, so on false it stays in the parent it had.
  if (node == nullptr || cell == nullptr) return false;
  return cell->setContent(node, cleanup);
}

bool QZGridCtrl::appendCellContent(engine::Node* node) {
  if (node == nullptr) return false;
  // Takes the empty cell with the lowest index. When all are full the node is left where it was.
  for (QZGridCell* cell : m_vCells)
    if (cell->getContent() == nullptr) return cell->setContent(node, true);
  return false;
}

bool QZGridCtrl::deleteCellContent(int index, bool cleanup) {
  QZGridCell* cell = getGridCellByIndex(index);
  if (cell == nullptr) return false;
  cell->deleteContent(cleanup);
  // True for any valid index, even if the cell was already empty.
  return true;
}

int QZGridCtrl::deleteAllCellContent(bool cleanup) {
  for (QZGridCell* cell : m_vCells) cell->deleteContent(cleanup);
  // The number of cells, not of contents removed.
  return getCount();
}

engine::Point QZGridCtrl::getCellPositionAtIndex(int index) const {
  QZGridCell* cell = getGridCellByIndex(index);
  return cell != nullptr ? cell->getPosition() : engine::Point(0, 0);
}

int QZGridCtrl::cellAtXY(const engine::Point& worldPoint) {
  const engine::Point p = m_pContainer->convertToNodeSpace(worldPoint);
  const float below = -p.y;  // distance below the top edge
  // Left of or above the grid (or no number at all) before any division.
  if (!(p.x >= 0 && p.x < static_cast<float>(INT_MAX)) ||
      !(below >= 0 && below < static_cast<float>(INT_MAX)))
    return -1;
  // With 2 rows, 3 columns, cells of 40 x 30 and gaps of 10 and 5, a point 63.7 across and 40.2
  // down becomes x = 63, y = 40. The remainders 13 and 5 lie within a cell, column and row are
  // both 1, and the index is 1 + 3 * 1 = 4. At x = 45 the remainder 45 exceeds 40, so the point is
  // in a gap.
  const int64_t x = static_cast<int64_t>(p.x), y = static_cast<int64_t>(below);
  const int64_t pitchX = static_cast<int64_t>(m_nGridSpaceWidth) + m_nCellWidth;
  const int64_t pitchY = static_cast<int64_t>(m_nCellHeight) + m_nGridSpaceHeight;
  // Sizes and gaps are stored unchecked; a pitch of zero would divide by zero below.
  if (pitchX <= 0 || pitchY <= 0) return -1;
  if (x % pitchX > m_nCellWidth || y % pitchY > m_nCellHeight) return -1;  // a gap
  const int64_t col = x / pitchX, row = y / pitchY;
  // Also turns away points beyond the last row or column and grids without cells, so the index
  // below is under the cell count.
  if (col >= m_nColCount || row >= m_nRowCount) return -1;
  return static_cast<int>(col + static_cast<int64_t>(m_nColCount) * row);
}

QZGridCell* QZGridCtrl::getCellAtXY(const engine::Point& worldPoint) {
  return getGridCellByIndex(cellAtXY(worldPoint));
}

void QZGridCtrl::setBackgroundImgInfo(QZ9SpriteInfo* info) {
  if (info == nullptr || info == m_pBackgroundImgInfo) return;
  // Held by the grid because cells created later are given this info too. Null does not clear a
  // background already set.
  info->retain();
  if (m_pBackgroundImgInfo != nullptr) m_pBackgroundImgInfo->release();
  m_pBackgroundImgInfo = info;
  for (QZGridCell* cell : m_vCells) cell->setNineSpriteInfo(info);
}

bool QZGridCtrl::touchBegan(engine::Touch* touch, engine::Event*) {
  return isBeginTouch(touch);
}

void QZGridCtrl::touchMoved(engine::Touch* touch, engine::Event*) {
  isBeginTouch(touch);
}

void QZGridCtrl::touchEnded(engine::Touch* touch, engine::Event*) {
  if (!isBeginTouch(touch)) return;
  // A tap in a gap stores -1 and still fires the callback, so its receiver has to expect an index
  // without a cell. The index is stored first so that the callback can read it.
  m_nSelectIndex = cellAtXY(touch->getLocation());
  invokeTarget(this);
}

void QZGridCtrl::touchCancelled(engine::Touch*, engine::Event*) {}

}  // namespace QZGUI
