#pragma once
// The cell grid of one map: its geometry and one MapCell per cell, read from
// a map file (MapFileReader). Cell (x, y) is entry y * width + x; x grows to
// the right, y downward, row 0 is the top row.
//
// Cell to pixel: a map object on cell (x, y) stands at
// ((x + 0.5) * cell width, (height - y - 0.5) * cell height), pixel y growing
// upward from the map's bottom edge. Pixel to cell truncates toward zero:
// (px / cell width, height - py / cell height).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"
#include "qzgame/map/MapCell.h"

class BaseMap : public engine::Object {
 public:
  // Default limit of width x height of a map file: 2048 x 2048.
  static constexpr uint64_t kDefaultMaxCells = 2048ull * 2048ull;

  BaseMap();
  ~BaseMap() override;

  // Reads the file through the engine's file utilities; a missing, empty or
  // refused file leaves the previous grid and geometry as they were.
  virtual void loadFile(const char* szPath);
  virtual const int16_t& getMapWidth() const { return m_nMapWidth; }
  virtual const int16_t& getMapHeight() const { return m_nMapHeight; }
  virtual const int16_t& getMapFileID() const { return m_nMapFileID; }
  virtual const int16_t& getRealPixelWidth() const { return m_nRealPixelWidth; }
  virtual const int16_t& getRealPixelHeight() const { return m_nRealPixelHeight; }
  virtual const int16_t& getMapCellWidth() const { return m_nCellWidth; }
  virtual const int16_t& getMapCellHeight() const { return m_nCellHeight; }
  virtual const uint8_t& getMapTileHBlock() const { return m_nTileHBlock; }
  virtual const uint8_t& getMapTileVBlock() const { return m_nTileVBlock; }
  // Removes all cells; width and height stay.
  virtual void clearMapData();

  // The map file's bytes as loadFile reads them; szName is the name the
  // log lines give. True when the grid was replaced.
  bool loadFromData(const unsigned char* pData, size_t nSize, const char* szName);

  // A copy of the cell at the point; outside the grid the point is thrown.
  MapCell getCell(const engine::Point& pt) const;
  bool isMoveable(const engine::Point& pt) const;
  bool isMoveable(int x, int y) const;
  bool isHidden(const engine::Point& pt) const;

  // The cell (x, y) inside the grid, or null.
  MapCell* cellAt(int x, int y);
  const MapCell* cellAt(int x, int y) const;
  std::vector<MapCell>& cells() { return m_vCells; }
  const std::vector<MapCell>& cells() const { return m_vCells; }

  // The pixel point of a map object standing on the cell.
  engine::Point cellToPixel(int x, int y) const;
  // The cell under a pixel point; false (and 0, 0) while the cell size is 0.
  bool pixelToCell(double px, double py, int& x, int& y) const;

  // The largest width x height a map file may announce.
  static void setMaxCells(uint64_t nMaxCells);
  static uint64_t getMaxCells();

  // Truncation toward zero that never overflows: NaN gives 0, values out of
  // the int range the nearest end.
  static int truncToInt(double v);

 protected:
  int16_t m_nMapWidth;
  int16_t m_nMapHeight;
  int16_t m_nMapFileID;
  int16_t m_nRealPixelWidth;
  int16_t m_nRealPixelHeight;
  int16_t m_nCellWidth;
  int16_t m_nCellHeight;
  uint8_t m_nTileHBlock;
  uint8_t m_nTileVBlock;
  std::vector<MapCell> m_vCells;
};
