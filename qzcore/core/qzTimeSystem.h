#ifndef QZCORE_CORE_QZTIMESYSTEM_H
#define QZCORE_CORE_QZTIMESYSTEM_H

// The application's frame clock: counts frames, holds the application time of
// the current frame in ms, measures the frame rate and keeps an estimate of
// the server's clock. The application core ticks it first thing every frame.

#include <cstdint>
#include <ctime>

class QZTimeSystem {
 public:
  typedef uint32_t (*ClockFn)();
  typedef time_t (*WallClockFn)();

  QZTimeSystem();
  virtual ~QZTimeSystem();

  void initial();
  void tick();

  uint32_t getNowTime() const { return m_nNowTime; }
  uint32_t getTickCount() const { return m_nTickCount; }

  // Wrap-aware difference of two ms readings: b - a, or (2^32 - 1 - a) + b
  // when the counter wrapped.
  static uint32_t calcTimeSpan(uint32_t nEarlier, uint32_t nLater);

  void setServerTime(int32_t nServerTime);
  // 0 while not set; else the server time plus the local seconds since set.
  int32_t getServerTime() const;

  float getAverageFrameTime() const { return m_fAverageFrameTime; }
  float getLastFrameSpan() const { return m_fLastFrameSpan; }
  float getRunningTotal() const { return m_fRunningTotal; }
  float getFramesPerSecond() const { return m_fFPS; }

  // Test seams: the millisecond clock (get_time_ms) and the wall clock
  // (time). Null restores the real ones. The system never replaces them.
  static void setClockForTest(ClockFn pfnClock);
  static void setWallClockForTest(WallClockFn pfnWallClock);

 private:
  uint32_t m_nTickCount;
  uint32_t m_nNowTime;
  float m_fAverageFrameTime;  // seconds, over the last closed frame window
  float m_fLastFrameSpan;     // ms
  float m_fRunningTotal;      // seconds
  float m_fFPS;
  int32_t m_nServerTime;  // seconds; 0 or less: not set
  time_t m_tLocalTimeAtSet;
};

#endif
