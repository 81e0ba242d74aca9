/*
 * Fills the cell grid from a map file's bytes and answers questions about it: cells by index or
 * point, and conversion between cells and pixels. A load parses into local variables and touches
 * the members only once the parse has succeeded, so a failed load keeps the old map whole. Bounds
 * are checked against width and height, but cellAt also checks the size of the vector, because
 * clearMapData drops the cells and leaves the dimensions.
 */
#include "qzgame/map/BaseMap.h"

#include <climits>
#include <cmath>

#include "common/log/QZLog.h"
#include "platform/engine/FileUtils.h"
#include "qzgame/map/MapFileReader.h"

namespace {

// Shared by all maps and handed to the reader on each load, so a change affects later loads only
// and grids already loaded stay.
uint64_t s_nMaxCells = BaseMap::kDefaultMaxCells;

// " ... 地图资源不存在 fileName:%s" and " ... 地图资源错误 map file name: %s " in GBK.
const char* const kMissingLine =
    " ... \xB5\xD8\xCD\xBC\xD7\xCA\xD4\xB4\xB2\xBB\xB4\xE6\xD4\xDA fileName:%s";
const char* const kBadLine =
    " ... \xB5\xD8\xCD\xBC\xD7\xCA\xD4\xB4\xB4\xED\xCE\xF3 map file name: %s ";

}  // namespace

BaseMap::BaseMap()
    : m_nMapWidth(0),
      m_nMapHeight(0),
      m_nMapFileID(0),
      m_nRealPixelWidth(0),
      m_nRealPixelHeight(0),
      m_nCellWidth(0),
      m_nCellHeight(0),
      m_nTileHBlock(0),
      m_nTileVBlock(0) {}

BaseMap::~BaseMap() = default;

void BaseMap::setMaxCells(uint64_t nMaxCells) {
  s_nMaxCells = nMaxCells;
}

uint64_t BaseMap::getMaxCells() {
  return s_nMaxCells;
}

void BaseMap::loadFile(const char* szPath) {
  const char* szName = szPath ? szPath : "";
  unsigned long nSize = 0;
  unsigned char* pData = nullptr;
  if (szPath != nullptr && *szPath != '\0')
    pData = engine::FileUtils::sharedFileUtils()->getFileData(szPath, "rb", &nSize);
  if (pData == nullptr || nSize == 0) {
    // Reached with a null pointer or with a buffer of size 0; delete[] accepts both.
    delete[] pData;
    QZSingleton<QZLog>::get_instance().debug(kMissingLine, szName);
    return;
  }
  loadFromData(pData, nSize, szName);
  delete[] pData;
}

bool BaseMap::loadFromData(const unsigned char* pData, size_t nSize, const char* szName) {
  MapFileHeader header;
  std::vector<MapCell> cells;
  const char* szWhy = "";
  if (!MapFileReader::read(pData, nSize, s_nMaxCells, header, cells, &szWhy)) {
    QZSingleton<QZLog>::get_instance().error(kBadLine, szName ? szName : "");
    QZSingleton<QZLog>::get_instance().debug(" ... BaseMap::loadFile %s: %s", szName ? szName : "",
                                             szWhy);
    return false;
  }
  m_nMapWidth = int16_t(header.width);
  m_nMapHeight = int16_t(header.height);
  m_nMapFileID = int16_t(header.fileId);
  m_nRealPixelWidth = int16_t(header.realPixelWidth);
  m_nRealPixelHeight = int16_t(header.realPixelHeight);
  m_nCellWidth = int16_t(header.cellWidth);
  m_nCellHeight = int16_t(header.cellHeight);
  m_nTileHBlock = header.tileHBlock;
  m_nTileVBlock = header.tileVBlock;
  // Frees the old cells before the new ones move in. Pointers from cellAt into the old grid end
  // here.
  clearMapData();
  m_vCells.swap(cells);
  return true;
}

void BaseMap::clearMapData() {
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<MapCell>().swap(m_vCells);
}

MapCell* BaseMap::cellAt(int x, int y) {
  if (x < 0 || y < 0 || x >= m_nMapWidth || y >= m_nMapHeight) return nullptr;
  size_t i = size_t(y) * size_t(m_nMapWidth) + size_t(x);
  return i < m_vCells.size() ? &m_vCells[i] : nullptr;
}

const MapCell* BaseMap::cellAt(int x, int y) const {
  return const_cast<BaseMap*>(this)->cellAt(x, y);
}

MapCell BaseMap::getCell(const engine::Point& pt) const {
  const MapCell* c = nullptr;
  // Tested as floats, before the cast: -0.5 would truncate to 0 and pass for column 0. NaN fails
  // the comparisons too and ends in the throw.
  if (pt.x >= 0 && pt.y >= 0 && pt.x < m_nMapWidth && pt.y < m_nMapHeight)
    c = cellAt(int(pt.x), int(pt.y));
  if (c == nullptr) throw pt;
  return *c;
}

bool BaseMap::isMoveable(const engine::Point& pt) const {
  if (!(pt.x >= 0 && pt.y >= 0 && pt.x < m_nMapWidth && pt.y < m_nMapHeight)) return false;
  const MapCell* c = cellAt(int(pt.x), int(pt.y));
  return c != nullptr && (c->flags & kMapCellBlocked) == 0;
}

bool BaseMap::isMoveable(int x, int y) const {
  return isMoveable(engine::Point(float(x), float(y)));
}

bool BaseMap::isHidden(const engine::Point& pt) const {
  if (!(pt.x >= 0 && pt.y >= 0 && pt.x < m_nMapWidth && pt.y < m_nMapHeight)) return false;
  const MapCell* c = cellAt(int(pt.x), int(pt.y));
  return c != nullptr && (c->flags & kMapCellHidden) != 0;
}

engine::Point BaseMap::cellToPixel(int x, int y) const {
  // With 60 x 30 pixel cells and a height of 10, cell (2, 1) gives (2.5 * 60, 8.5 * 30) = (150,
  // 255), the middle of the cell.
  double cw = getMapCellWidth(), ch = getMapCellHeight(), h = getMapHeight();
  return engine::Point(float((x + 0.5) * cw), float((h - y - 0.5) * ch));
}

bool BaseMap::pixelToCell(double px, double py, int& x, int& y) const {
  double cw = getMapCellWidth(), ch = getMapCellHeight();
  if (cw == 0 || ch == 0) {
    x = y = 0;
    return false;
  }
  x = truncToInt(px / cw);
  // Reverses cellToPixel: (150, 255) gives 150 / 60 = 2.5, so 2, and 10 - 255 / 30 = 1.5, so 1.
  // The result is not limited to the grid, and callers have to check it.
  y = truncToInt(getMapHeight() - py / ch);
  return true;
}

int BaseMap::truncToInt(double v) {
  if (std::isnan(v)) return 0;
  // Both ends are handled before the cast, since converting a double outside the int range is
  // undefined.
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}
