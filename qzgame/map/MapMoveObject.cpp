/*
 * Moves a map object over time in one of three ways, and a tick advances at most one of them. A
 * cell move interpolates from a start pixel to the centre of its target and changes the stored
 * cell only on landing. The continuous and pixel moves go step by step through stepBy, which
 * refuses a step onto a blocked cell or too near the border. Cell moves and the continuous move
 * share one velocity pair, while pixel moves have their own. Times are unsigned milliseconds of
 * world time, and a start or end time of 0 marks a move that is not running.
 */
#include "qzgame/map/MapMoveObject.h"

#include "qzcore/core/qzCoreApp.h"
#include "qzgame/map/GameMap.h"

namespace {

// Velocity signs per direction: x across, y up (pixel y grows upward).
const int kSignX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Direction 3, for example, gives (1, -1): to the right and down.
const int kSignY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

}  // namespace

MapMoveObject::MapMoveObject()
    : m_nMoveTargetX(0),
      m_nMoveTargetY(0),
      m_nDirection(-1),
      m_nMoveSpeed(kDefaultMoveSpeed),
      m_fMoveStartX(0),
      m_fMoveStartY(0),
      m_dVelocityX(0),
      m_dVelocityY(0),
      m_nMoveStartTime(0),
      m_nMoveEndTime(0),
      m_nNewMoveTime(0),
      m_bNewMoving(false),
      m_bDisappeared(false),
      m_nPixMoveEndTime(0),
      m_nPixMoveTime(0),
      m_fPixVelocityX(0),
      m_fPixVelocityY(0),
      m_bPixMoveStill(false) {}

MapMoveObject::~MapMoveObject() {
  // In a destructor the virtual call behind disappear() reaches this class's onDisappear, not an
  // override in a derived class, whose part is already destroyed.
  disappear();
}

uint32_t MapMoveObject::worldTime() {
  return g_pCoreApp != nullptr ? g_pCoreApp->getWorldTime() : 0;
}

void MapMoveObject::onMoveTo(int x, int y, uint32_t nDuration) {
  if (x == m_nCurrentX && y == m_nCurrentY) return;
  if (m_nMoveStartTime != 0) {
    if (x == m_nMoveTargetX && y == m_nMoveTargetY) return;
    // Landing on the old target first makes its cell the current one, so the sorting and the start
    // pixel below begin from there.
    endMove();
  }
  uint32_t d = nDuration != 0 ? nDuration : m_nMoveSpeed;
  // The depth is switched to the target at the start of the move, while m_nCurrentX and
  // m_nCurrentY keep the old cell until endMove.
  sortOnContainer(m_nCurrentX, x, m_nCurrentY, y);
  m_nMoveTargetX = x;
  m_nMoveTargetY = y;
  m_nMoveStartTime = worldTime();
  m_nMoveEndTime = m_nMoveStartTime + d;
  m_fMoveStartX = getPositionX();
  m_fMoveStartY = getPositionY();
  if (d == 0) {
    // Lands on the next tick without a step.
    m_dVelocityX = m_dVelocityY = 0;
    return;
  }
  const BaseMap* map = GameMap::shareInstance();
  double cw = map->getMapCellWidth(), ch = map->getMapCellHeight(), h = map->getMapHeight();
  // Pixels per ms to the centre of the target cell. With cells 60 wide, target x 5, start pixel
  // 270 and 500 ms this is (330 - 270) / 500 = 0.12. The y line subtracts from the map height
  // because rows count downward.
  m_dVelocityX = ((x + 0.5) * cw - m_fMoveStartX) / d;
  m_dVelocityY = ((h - y - 0.5) * ch - m_fMoveStartY) / d;
}

bool MapMoveObject::onMoving() {
  return m_nMoveStartTime != 0;
}

void MapMoveObject::onAppear() {
  m_bDisappeared = false;
}

void MapMoveObject::onDisappear() {
  m_bDisappeared = true;
}

// Computed from the start point each time, so rounding does not add up over the ticks.
void MapMoveObject::processMove(uint32_t nElapsed) {
  setPosition(engine::Point(float(m_fMoveStartX + m_dVelocityX * nElapsed),
                            float(m_fMoveStartY + m_dVelocityY * nElapsed)));
}

void MapMoveObject::endMove() {
  if (m_nMoveStartTime == 0) return;
  // Cleared before setCurrentXY, because onSetCurrentXY calls endMove again and would otherwise
  // recurse without end.
  m_nMoveStartTime = 0;
  setCurrentXY(m_nMoveTargetX, m_nMoveTargetY);
}

void MapMoveObject::onSetCurrentXY(int x, int y) {
  endMove();
  MapDisplayObject::onSetCurrentXY(x, y);
}

bool MapMoveObject::onIsTouchSelf(engine::Touch* pTouch) {
  return MapDisplayObject::onIsTouchSelf(pTouch);
}

void MapMoveObject::startNewMove(int nDirection) {
  if (nDirection != -1) m_nDirection = nDirection;
  m_bNewMoving = true;
  // Restarts the clock, so the first step covers only the time since this call.
  m_nNewMoveTime = worldTime();
  doNewMove();
}

void MapMoveObject::stopNewMove() {
  m_bNewMoving = false;
  m_nNewMoveTime = 0;
}

void MapMoveObject::setDirection(int nDirection) {
  m_nDirection = nDirection;
  if (m_bNewMoving) doNewMove();
}

void MapMoveObject::doNewMove() {
  // Also covers the initial -1: without a valid direction the velocity is left alone.
  if (m_nDirection < 0 || m_nDirection > 7) return;
  if (m_nMoveSpeed == 0) {
    m_dVelocityX = m_dVelocityY = 0;
    return;
  }
  const BaseMap* map = GameMap::shareInstance();
  // Two cells per m_nMoveSpeed ms: cells 60 wide at speed 500 give 0.24 pixels per ms.
  float v = 2.0f * map->getMapCellWidth() / float(m_nMoveSpeed);
  float w = 2.0f * map->getMapCellHeight() / float(m_nMoveSpeed);
  m_dVelocityX = double(kSignX[m_nDirection] * v);
  m_dVelocityY = double(kSignY[m_nDirection] * w);
}

void MapMoveObject::startPixMove(int nDirection, uint32_t nDuration, uint32_t nSpeed) {
  // Steps are measured from now, so the first tick moves too.
  m_nPixMoveTime = worldTime();
  m_nPixMoveEndTime = m_nPixMoveTime + nDuration;
  uint32_t s = nSpeed != 0 ? nSpeed : m_nMoveSpeed;
  m_bPixMoveStill = s == 0;
  if (nDirection < 0 || nDirection > 7 || s == 0) return;
  const BaseMap* map = GameMap::shareInstance();
  float v = 2.0f * map->getMapCellWidth() / float(s);
  float w = 2.0f * map->getMapCellHeight() / float(s);
  m_fPixVelocityX = kSignX[nDirection] * v;
  m_fPixVelocityY = kSignY[nDirection] * w;
}

void MapMoveObject::stepBy(double vx, double vy, float fDt) {
  const BaseMap* map = GameMap::shareInstance();
  double px = getPositionX() + vx * fDt;
  double py = getPositionY() + vy * fDt;
  int x = 0, y = 0;
  if (!map->pixelToCell(px, py, x, y)) return;
  int hw = map->getMapCellWidth() / 2, hh = map->getMapCellHeight() / 2;
  if (!map->isMoveable(x, y)) return;
  // With cells 60 wide and a map of 600 pixels, px must lie strictly between 30 and 570. A refused
  // step changes neither cell nor pixel.
  if (!(px > hw && py > hh && px < map->getRealPixelWidth() - hw &&
        py < map->getRealPixelHeight() - hh))
    return;
  // setNewXY stores the cell and sorts without moving the sprite. setCurrentXY would place it on
  // the cell's own point and lose the exact pixel.
  setNewXY(x, y);
  setPosition(engine::Point(float(px), float(py)));
}

void MapMoveObject::processNewMove(uint32_t nNow) {
  float dt = float(nNow - m_nNewMoveTime);
  // Advanced before the speed check, so time spent at speed 0 is not made up in one jump later.
  m_nNewMoveTime = nNow;
  if (m_nMoveSpeed == 0) return;
  stepBy(m_dVelocityX, m_dVelocityY, dt);
}

void MapMoveObject::processPixMove(uint32_t nNow) {
  float dt = float(nNow - m_nPixMoveTime);
  m_nPixMoveTime = nNow;
  if (m_bPixMoveStill) return;
  stepBy(m_fPixVelocityX, m_fPixVelocityY, dt);
}

void MapMoveObject::onTick(uint32_t nNow) {
  if (m_nMoveStartTime != 0) {
    if (nNow < m_nMoveEndTime)
      processMove(nNow - m_nMoveStartTime);
    else
      endMove();
  } else if (m_bNewMoving) {
    processNewMove(nNow);
  } else if (m_nPixMoveEndTime != 0) {
    // The tick at or after the end time only clears the marker and takes no last partial step.
    if (nNow < m_nPixMoveEndTime)
      processPixMove(nNow);
    else
      m_nPixMoveEndTime = 0;
  }
}
