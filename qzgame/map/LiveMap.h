#pragma once
// The map camera on world time: timed glides of the view to another cell
// (moveBy, moveTo), a random shake of the whole map, and a zoom request that
// does nothing. The world ticker calls tick every frame.
#include <cstdint>

#include "qzgame/map/RenderMap.h"

class LiveMap : public RenderMap {
 public:
  LiveMap();
  ~LiveMap() override;

  // While a glide runs this only ends it (the view lands on its target).
  void onSetCurrentPosition(int x, int y) override;
  virtual void onTick(uint32_t nNow);

  void tick(uint32_t nNow) { onTick(nNow); }
  // 1 to 3 cells in a direction over nDuration ms; ignored while a glide
  // runs or when the target leaves the grid.
  void moveBy(int nDirection, int nSteps, uint32_t nDuration);
  void moveTo(int x, int y, uint32_t nDuration);
  void stopMove();
  bool isMoving() const { return m_pMoveTarget != nullptr; }
  // Amplitudes in pixels (0 counts as 1, negative as its absolute value).
  void shake(int nAmplitudeX, int nAmplitudeY, uint32_t nDuration);
  void stopShake();
  bool isShaking() const { return m_nShakeEndTime != 0; }
  void zoom(float fScale, float fValue, uint32_t nDuration);
  // The world time.
  uint32_t getTime() const;

 protected:
  void startGlide(int x, int y, uint32_t nDuration);
  void processMove(uint32_t nNow);
  void endMove();
  void runShakeEffect(uint32_t nNow);
  void endShake();

  engine::Point* m_pMoveTarget;  // owned; null when no glide runs
  engine::Point m_ptStartPos;
  uint32_t m_nMoveStartTime;
  uint32_t m_nMoveEndTime;
  float m_fVelocityX;
  float m_fVelocityY;
  int m_nShakeAmplitudeX;
  int m_nShakeAmplitudeY;
  uint32_t m_nShakeEndTime;  // 0: no shake
};
