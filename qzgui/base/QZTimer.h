#pragma once
// A countdown node for scripts: started, it ticks every interval on the
// engine's scheduler, counts the whole intervals that passed on the UI
// clock since its last tick (rounded, so a late frame counts what it
// missed), calls the changed handler at each tick that does not complete it
// and the completed handler once when the count reaches the total. It must
// be in a running scene for its schedule to run.
//
// States: idle (count 0), running, paused (count and last time kept; the
// interval the pause fell in counts by wall time at the next tick). An
// interval of 0 or less ticks every frame and counts one per tick.
#include <cstdint>

#include "platform/engine/Node.h"

namespace QZGUI {

class QZTimer : public engine::Node {
 public:
  static QZTimer* create(int totalCount, float interval);
  QZTimer(int totalCount, float interval);
  // Unschedules the tick and drops both handler ids.
  ~QZTimer() override;

  void start();
  void pause();
  void resume();
  // Only while running: count 0, not running, tick unscheduled.
  void stop();
  // Stops a running timer (count 0) and starts over with the new total; a
  // paused timer keeps its count.
  void restart(int totalCount);

  bool getIsRunning() const { return m_bRunning; }
  int getCurCount() const { return m_nCurCount; }
  int getTotalCount() const { return m_nTotalCount; }
  float getInterval() const { return m_fInterval; }
  uint32_t getLastTime() const { return m_uLastTime; }
  // Whole intervals (rounded) since the last tick, on the UI clock now.
  int getPassTime() const;

  // Script handler ids, called as schedule callbacks with the tick's
  // seconds; a replaced id is dropped from the script engine.
  void registerChangedHandler(int handler);
  void registerCompletedHandler(int handler);
  int getChangedHandler() const { return m_nChangedHandler; }
  int getCompletedHandler() const { return m_nCompletedHandler; }

  void onChanged(float dt);
  void onCompleted(float dt);

 private:
  void scheduleTick();
  int intervalsSince(uint32_t now) const;
  static void callHandler(int handler, float dt);

  bool m_bRunning;
  int m_nTotalCount;
  int m_nChangedHandler;
  int m_nCompletedHandler;
  float m_fInterval;
  int m_nCurCount;
  uint32_t m_uLastTime;
};

}  // namespace QZGUI
