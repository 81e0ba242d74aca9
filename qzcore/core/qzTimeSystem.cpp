/*
 * Measures frames from a replaceable millisecond clock and extrapolates the server's time from a
 * wall clock. Call initial() before the first tick(), or the first span is counted from a reading
 * of 0. Each tick takes one reading, feeds its span to two averaging windows and keeps the reading
 * for the next frame. The windows and clock pointers are static, so instances would share them.
 */
#include "qzcore/core/qzTimeSystem.h"

#include "common/base/time_help.h"

namespace {

uint32_t realClock() {
  return get_time_ms();
}
time_t realWallClock() {
  return time(nullptr);
}

QZTimeSystem::ClockFn s_pfnClock = realClock;
QZTimeSystem::WallClockFn s_pfnWallClock = realWallClock;

// Shared by every instance (the program has one).
uint32_t s_nPrevReading = 0;
uint32_t s_nFrameWindowCount = 0;
uint32_t s_nFrameWindowSpan = 0;
uint32_t s_nRateWindowCount = 0;
uint32_t s_nRateWindowSpan = 0;

constexpr uint32_t kFrameWindowMs = 20;
constexpr uint32_t kRateWindowMs = 1000;

}  // namespace

QZTimeSystem::QZTimeSystem()
    : m_nTickCount(0),
      m_nNowTime(0),
      m_fAverageFrameTime(0),
      m_fLastFrameSpan(0),
      m_fRunningTotal(0),
      m_fFPS(0),
      m_nServerTime(0),
      m_tLocalTimeAtSet(0) {}

QZTimeSystem::~QZTimeSystem() {}

void QZTimeSystem::setClockForTest(ClockFn pfnClock) {
  // A null argument falls back to the real clock, so the pointer can be called unchecked.
  s_pfnClock = pfnClock ? pfnClock : realClock;
}

void QZTimeSystem::setWallClockForTest(WallClockFn pfnWallClock) {
  s_pfnWallClock = pfnWallClock ? pfnWallClock : realWallClock;
}

uint32_t QZTimeSystem::calcTimeSpan(uint32_t nEarlier, uint32_t nLater) {
  if (nLater >= nEarlier) return nLater - nEarlier;
  return (UINT32_MAX - nEarlier) + nLater;
}

void QZTimeSystem::initial() {
  m_fAverageFrameTime = 0;
  m_fLastFrameSpan = 0;
  m_fRunningTotal = 0;
  m_fFPS = 0;
  m_nTickCount = 0;
  m_nServerTime = 0;
  m_tLocalTimeAtSet = 0;
  m_nNowTime = s_pfnClock();
  // The first frame's span is measured from here, not from an old reading.
  s_nPrevReading = m_nNowTime;
  s_nFrameWindowCount = s_nFrameWindowSpan = 0;
  s_nRateWindowCount = s_nRateWindowSpan = 0;
}

void QZTimeSystem::tick() {
  ++m_nTickCount;
  m_nNowTime = s_pfnClock();
  uint32_t nSpan = calcTimeSpan(s_nPrevReading, m_nNowTime);
  m_fLastFrameSpan = static_cast<float>(nSpan);

  ++s_nFrameWindowCount;
  s_nFrameWindowSpan += nSpan;
  // The window closes once it exceeds 20 ms. With 16 ms frames that is at the second: 32 / 2 /
  // 1000 gives 0.016 seconds.
  if (s_nFrameWindowSpan > kFrameWindowMs) {
    m_fAverageFrameTime =
        static_cast<float>(s_nFrameWindowSpan) / static_cast<float>(s_nFrameWindowCount) / 1000.0f;
    s_nFrameWindowCount = s_nFrameWindowSpan = 0;
  }

  ++s_nRateWindowCount;
  s_nRateWindowSpan += nSpan;
  // With 16 ms frames the window closes at the 63rd, at 1008 ms, and gives 62.5 frames per second.
  // Until the first close the rate stays 0.
  if (s_nRateWindowSpan > kRateWindowMs) {
    m_fFPS =
        static_cast<float>(s_nRateWindowCount) * 1000.0f / static_cast<float>(s_nRateWindowSpan);
    s_nRateWindowCount = s_nRateWindowSpan = 0;
  }

  // Must follow the span calculation above, which still needs the previous reading.
  s_nPrevReading = m_nNowTime;
  m_fRunningTotal += m_fAverageFrameTime;
}

void QZTimeSystem::setServerTime(int32_t nServerTime) {
  m_nServerTime = nServerTime;
  // Both clocks are noted together, so later reads need just the local seconds passed since.
  m_tLocalTimeAtSet = s_pfnWallClock();
}

int32_t QZTimeSystem::getServerTime() const {
  if (m_nServerTime <= 0) return 0;
  // Worked out in 64 bits so the sum cannot wrap before it is clamped to 0 and INT32_MAX. Server
  // time 1000 set at local 500 reads 1030 at local 530.
  int64_t nElapsed =
      static_cast<int64_t>(s_pfnWallClock()) - static_cast<int64_t>(m_tLocalTimeAtSet);
  int64_t nNow = static_cast<int64_t>(m_nServerTime) + nElapsed;
  if (nNow > INT32_MAX) return INT32_MAX;
  if (nNow < 0) return 0;
  return static_cast<int32_t>(nNow);
}
