/*
 * Moves and shakes the view, driven by onTick with the world time. A glide exists while
 * m_pMoveTarget is set: startGlide stores the start and a velocity, processMove derives each
 * position from them, and endMove lands on the target cell. A shake exists while m_nShakeEndTime
 * is not 0 and works through the layer offsets. During a glide the shake leaves placing the layers
 * to the glide.
 */
#include "qzgame/map/LiveMap.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "common/encrypt/wrand.h"
#include "platform/render/Sprite.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/map/MapMoveObject.h"

namespace {

// 0 counts as 1, a negative amplitude as its absolute value.
int shakeAmplitude(int n) {
  if (n == 0) return 1;
  // Widened first, because negating INT_MIN overflows an int.
  int64_t a = n < 0 ? -int64_t(n) : int64_t(n);
  return a > INT_MAX ? INT_MAX : int(a);
}

int shakeOffset(int nAmplitude, int nPrevious) {
  // Centred on zero: amplitude 10 gives -5 + wrand(11). The 1 is added unsigned, so INT_MAX does
  // not overflow.
  int n = -(nAmplitude / 2) + int(wrand(uint32_t(nAmplitude) + 1));
  // The map moves on every tick.
  if (n == nPrevious && nAmplitude != 0) n += rand() % 11 - 6;
  return n;
}

}  // namespace

LiveMap::LiveMap()
    : m_pMoveTarget(nullptr),
      m_nMoveStartTime(0),
      m_nMoveEndTime(0),
      m_fVelocityX(0),
      m_fVelocityY(0),
      m_nShakeAmplitudeX(0),
      m_nShakeAmplitudeY(0),
      m_nShakeEndTime(0) {}

LiveMap::~LiveMap() {
  delete m_pMoveTarget;
}

uint32_t LiveMap::getTime() const {
  return MapMoveObject::worldTime();
}

void LiveMap::moveBy(int nDirection, int nSteps, uint32_t nDuration) {
  if (nSteps < 1 || nSteps > 3 || isMoving()) return;
  engine::Point target = QZMathUtils::calcForwardPosition(
      engine::Point(float(m_nCurrentX), float(m_nCurrentY)), nDirection, nSteps);
  int x = int(target.x), y = int(target.y);
  if (x < 0 || y < 0 || x >= m_nMapWidth || y >= m_nMapHeight) return;
  startGlide(x, y, nDuration);
}

void LiveMap::moveTo(int x, int y, uint32_t nDuration) {
  if (isMoving()) return;
  if (x < 0 || y < 0 || x >= m_nMapWidth || y >= m_nMapHeight) return;
  startGlide(x, y, nDuration);
}

void LiveMap::startGlide(int x, int y, uint32_t nDuration) {
  // Callers must have checked isMoving: a target still held here would leak.
  m_pMoveTarget = new engine::Point(float(x), float(y));
  m_nMoveStartTime = getTime();
  m_nMoveEndTime = m_nMoveStartTime + nDuration;
  m_ptStartPos = m_pMapLayerRoot->getPosition();
  if (nDuration == 0) {
    // Ends on the next tick.
    m_fVelocityX = m_fVelocityY = 0;
    return;
  }
  float cw = m_nCellWidth, ch = m_nCellHeight, h = m_nMapHeight;
  // Pixels per ms. With start x -100, column 10, width 60, half offset 400 and 1000 ms this is
  // (-100 + 600 - 400) / 1000 = 0.1. After 1000 ms processMove passes -100 - 100 - 400 = -600,
  // which is -10 * 60, whatever the start was.
  m_fVelocityX = (m_ptStartPos.x + x * cw - m_nDisplayHalfOffsetX) / float(nDuration);
  m_fVelocityY = ((h - y) * ch + m_ptStartPos.y - m_nDisplayHalfOffsetY) / float(nDuration);
}

void LiveMap::processMove(uint32_t nNow) {
  // Measured from the start of the glide, not the last tick, so uneven frames add up no error.
  int dt = int(nNow - m_nMoveStartTime);
  float dx = m_fVelocityX * dt, dy = m_fVelocityY * dt;
  if (m_nCellWidth > 0 && m_nCellHeight > 0) {
    // From column 5, 90 pixels at width 60 give 5 + 1.5, so column 6. Rows grow downward, hence
    // the minus for y.
    int gx = truncToInt(m_nCurrentX + dx / m_nCellWidth);
    int gy = truncToInt(m_nCurrentY - dy / m_nCellHeight);
    // New tiles are shown only once the view is more than a tile block away from the shown cell,
    // not on each tick.
    if (std::abs(gx - m_nShownX) > m_nTileHBlock || std::abs(gy - m_nShownY) > m_nTileVBlock)
      showMapContent(gx, gy);
  }
  setLayersPosition(m_ptStartPos.x - dx - m_nDisplayHalfOffsetX,
                    dy - m_ptStartPos.y + m_nDisplayHalfOffsetY);
}

void LiveMap::endMove() {
  if (m_pMoveTarget == nullptr) return;
  // Copied and cleared before the position is set, because onSetCurrentPosition would otherwise
  // still see a glide and end it again.
  engine::Point target = *m_pMoveTarget;
  delete m_pMoveTarget;
  m_pMoveTarget = nullptr;
  setCurrentPosition(int(target.x), int(target.y));
}

void LiveMap::stopMove() {
  endMove();
}

void LiveMap::onSetCurrentPosition(int x, int y) {
  if (isMoving()) {
    // The requested x and y are dropped; the glide's own target wins.
    endMove();
    return;
  }
  RenderMap::onSetCurrentPosition(x, y);
}

void LiveMap::shake(int nAmplitudeX, int nAmplitudeY, uint32_t nDuration) {
  m_nShakeAmplitudeX = shakeAmplitude(nAmplitudeX);
  m_nShakeAmplitudeY = shakeAmplitude(nAmplitudeY);
  m_nShakeEndTime = getTime() + nDuration;
}

void LiveMap::endShake() {
  m_nLayersOffsetX = m_nLayersOffsetY = 0;
  m_nShakeEndTime = 0;
  if (!isMoving()) updateLayersPosition();
}

void LiveMap::runShakeEffect(uint32_t nNow) {
  if (nNow >= m_nShakeEndTime) {
    endShake();
    return;
  }
  m_nLayersOffsetX = shakeOffset(m_nShakeAmplitudeX, m_nLayersOffsetX);
  m_nLayersOffsetY = shakeOffset(m_nShakeAmplitudeY, m_nLayersOffsetY);
  if (!isMoving()) updateLayersPosition();
}

void LiveMap::stopShake() {
  if (m_nShakeEndTime != 0) endShake();
}

void LiveMap::zoom(float fScale, float fValue, uint32_t nDuration) {
  (void)fScale;
  (void)fValue;
  (void)nDuration;
}

void LiveMap::onTick(uint32_t nNow) {
  // The shake goes first, so its new offsets are in place when the glide sets the layers in the
  // same tick.
  if (m_nShakeEndTime != 0) runShakeEffect(nNow);
  if (isMoving()) {
    if (nNow < m_nMoveEndTime)
      processMove(nNow);
    else
      endMove();
  }
}
