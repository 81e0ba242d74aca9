/*
 * Keeps a due time that the caller's time is tested against, and moves it on when it is reached.
 */
#include "qzgame/actor/CTimer.h"

#include "qzcore/core/qzCoreApp.h"

CTimer::CTimer(uint32_t dwInterval, bool bWorldTime)
    : m_dwNextTime(0), m_dwInterval(dwInterval), m_bWorldTime(bWorldTime) {
  m_dwNextTime = now() + dwInterval;
}

uint32_t CTimer::now() const {
  if (g_pCoreApp == nullptr) return 0;
  return m_bWorldTime ? g_pCoreApp->getWorldTime() : g_pCoreApp->getTime();
}

bool CTimer::CheckAndSet(uint32_t dwNow, bool bFromNow) {
  if (m_dwNextTime > dwNow) return false;
  // Due 100, interval 50, now 170: from now gives 220, otherwise 150, which is due again
  // immediately.
  m_dwNextTime = (bFromNow ? dwNow : m_dwNextTime) + m_dwInterval;
  return true;
}

void CTimer::SetNextHitTimeFromNow(uint32_t) {
  m_dwNextTime = now() + m_dwInterval;
}
