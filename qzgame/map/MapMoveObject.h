#pragma once
// A map object that moves over world time: timed cell moves (moveTo), the
// continuous move in a direction (startNewMove) and timed pixel moves, with
// a facing direction (0 up, clockwise to 7 up-left), a move speed in ms per
// cell and an appeared / disappeared state. A running cell move takes
// precedence over the other two on every tick.
#include <cstdint>

#include "qzgame/map/MapDisplayObject.h"

class MapMoveObject : public MapDisplayObject {
 public:
  static constexpr uint32_t kDefaultMoveSpeed = 500;

  MapMoveObject();
  // Calls disappear() first.
  ~MapMoveObject() override;

  // A timed move to the cell; nDuration in ms, 0 = the move speed.
  virtual void onMoveTo(int x, int y, uint32_t nDuration);
  // True while a cell move runs.
  virtual bool onMoving();
  virtual void onAppear();
  virtual void onDisappear();
  virtual int getDirection() const { return m_nDirection; }
  virtual uint32_t getMoveSpeed() const { return m_nMoveSpeed; }
  virtual void setMoveSpeed(uint32_t nSpeed) { m_nMoveSpeed = nSpeed; }

  void onTick(uint32_t nNow) override;
  // Ends a running cell move (landing on its target), then places.
  void onSetCurrentXY(int x, int y) override;
  bool onIsTouchSelf(engine::Touch* pTouch) override;

  void moveTo(int x, int y, uint32_t nDuration) { onMoveTo(x, y, nDuration); }
  // Direction -1 keeps the current one.
  void startNewMove(int nDirection);
  void stopNewMove();
  // While a continuous move runs its velocity follows the new direction.
  void setDirection(int nDirection);
  // nSpeed in ms per cell, 0 = the move speed.
  void startPixMove(int nDirection, uint32_t nDuration, uint32_t nSpeed);
  void appear() { onAppear(); }
  bool moving() { return onMoving(); }
  void disappear() { onDisappear(); }
  bool isDisappeared() const { return m_bDisappeared; }
  bool getNewMoveing() const { return m_bNewMoving; }

  // Sets the pixel position from the move's start, velocity and nElapsed ms.
  void processMove(uint32_t nElapsed);
  // Ends the running cell move, landing on its target.
  void endMove();

  int getMoveTargetX() const { return m_nMoveTargetX; }
  int getMoveTargetY() const { return m_nMoveTargetY; }

  // The world time of the core application (0 without one).
  static uint32_t worldTime();

 protected:
  void doNewMove();
  void processNewMove(uint32_t nNow);
  void processPixMove(uint32_t nNow);
  // One continuous or pixel step of dt ms; taken only onto a moveable cell
  // strictly inside the map less half a cell on each side.
  void stepBy(double vx, double vy, float fDt);

  int m_nMoveTargetX;
  int m_nMoveTargetY;
  int m_nDirection;
  uint32_t m_nMoveSpeed;
  float m_fMoveStartX;
  float m_fMoveStartY;
  double m_dVelocityX;
  double m_dVelocityY;
  uint32_t m_nMoveStartTime;  // 0: no cell move
  uint32_t m_nMoveEndTime;
  uint32_t m_nNewMoveTime;
  bool m_bNewMoving;
  bool m_bDisappeared;
  uint32_t m_nPixMoveEndTime;  // 0: no pixel move
  uint32_t m_nPixMoveTime;
  float m_fPixVelocityX;
  float m_fPixVelocityY;
  bool m_bPixMoveStill;  // the pixel move was started at speed 0
};
