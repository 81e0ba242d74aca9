#pragma once
// A periodic timer on world time or on the application's own time: due at
// m_dwNextTime, rearmed by CheckAndSet. Times compare as unsigned values.
#include <cstdint>

class CTimer {
 public:
  // Due at now + interval, now read from the clock the flag names (0
  // while no application exists).
  CTimer(uint32_t dwInterval, bool bWorldTime);

  // False and nothing changed while the due time is later than now;
  // otherwise the next due time becomes (now when bFromNow, else the old
  // due time) + interval and the result is true.
  bool CheckAndSet(uint32_t dwNow, bool bFromNow);
  // Next due time = the clock's now + interval; the argument is not used.
  void SetNextHitTimeFromNow(uint32_t dwUnused);

  // The clock the timer reads.
  uint32_t now() const;

  uint32_t m_dwNextTime;
  uint32_t m_dwInterval;
  bool m_bWorldTime;
};
