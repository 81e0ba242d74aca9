/*
 * Keeps an object's cell and derives its drawing order and pixel point from it with the shared
 * map's geometry. setNewXY changes only cell and order, while onSetCurrentXY also places the
 * object.
 */
#include "qzgame/map/MapDisplayObject.h"

#include <climits>

#include "common/log/QZLog.h"
#include "qzgame/map/GameMap.h"

MapDisplayObject::MapDisplayObject()
    : m_nCurrentX(0), m_nCurrentY(0), m_nDisplayOffset1(0), m_nDisplayOffset2(0) {}

MapDisplayObject::~MapDisplayObject() = default;

int MapDisplayObject::depthIndex(int x, int y, int nOffset1, int nOffset2) {
  int64_t w = GameMap::shareInstance()->getMapWidth();
  // Row by row: at width 100, cell (3, 2) with offsets 0 and 1 gives 204, so lower rows get higher
  // indexes. Computed in 64 bits and then limited to int.
  int64_t n = int64_t(y) * w + x + nOffset1 + nOffset2;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return int(n);
}

void MapDisplayObject::setNewXY(int x, int y) {
  if (x == m_nCurrentX && y == m_nCurrentY) return;
  // Must come before the members change, as the old cell is passed along too.
  sortOnContainer(m_nCurrentX, x, m_nCurrentY, y);
  m_nCurrentX = x;
  m_nCurrentY = y;
}

void MapDisplayObject::GetPosition(int& x, int& y) const {
  x = getCurrentX();
  y = getCurrentY();
}

void MapDisplayObject::onTick(uint32_t nNow) {
  (void)nNow;
}

void MapDisplayObject::onSetCurrentXY(int x, int y) {
  if (x != m_nCurrentX || y != m_nCurrentY) sortOnContainer(m_nCurrentX, x, m_nCurrentY, y);
  m_nCurrentX = x;
  m_nCurrentY = y;
  // Done even for an unchanged cell, so a repeated call places the object anew after the map's
  // geometry has changed.
  setPosition(GameMap::shareInstance()->cellToPixel(x, y));
}

bool MapDisplayObject::onIsTouchSelf(engine::Touch* pTouch) {
  (void)pTouch;
  QZSingleton<QZLog>::get_instance().debug(" ... MapDisplayObject::onIsTouchSelf");
  return false;
}

int MapDisplayObject::calcDisplayIndex(engine::Node* pContainer) const {
  (void)pContainer;
  return depthIndex(m_nCurrentX, m_nCurrentY, m_nDisplayOffset1, m_nDisplayOffset2);
}

void MapDisplayObject::sortOnContainer(int nOldX, int nNewX, int nOldY, int nNewY) {
  (void)nOldX;
  (void)nOldY;
  // Without a parent there is nothing to reorder; calcDisplayIndex yields the same index from the
  // stored cell.
  if (getParent() == nullptr) return;
  getParent()->reorderChild(this, depthIndex(nNewX, nNewY, m_nDisplayOffset1, m_nDisplayOffset2));
}
