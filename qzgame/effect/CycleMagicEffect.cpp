/*
 * Loops an effect at a fixed frame interval and delays its clock while the cache is loading. In
 * that case initCycle() notes duration and start and registers a load handler, and
 * onCycleMovieLoaded() later takes the frames and restarts the clock with the time left. The event
 * bus is given a plain pointer to the effect, so the registration has to be gone before the effect
 * is.
 */
#include "qzgame/effect/CycleMagicEffect.h"

#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/loader/MDPFrameCache.h"

namespace {

QZEventDispatcher& bus() {
  return QZSingleton<QZEventDispatcher>::get_instance();
}

}  // namespace

CycleMagicEffect* CycleMagicEffect::createCycleEffect(int nEffectId, MDPFrameCache* pCache, int x,
                                                      int y, uint32_t nDuration) {
  CycleMagicEffect* p = new CycleMagicEffect();
  if (!p->initCycle(nEffectId, pCache, x, y, nDuration)) {
    p->release();
    return nullptr;
  }
  p->autorelease();
  return p;
}

CycleMagicEffect::CycleMagicEffect() : m_dwPendingDuration(0), m_dwPendingStart(0) {}

CycleMagicEffect::~CycleMagicEffect() {
  // An effect removed while still waiting is registered here; without this call a later load event
  // would reach a destroyed object.
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE),
                               &CycleMagicEffect::onCycleMovieLoaded, this);
}

bool CycleMagicEffect::initCycle(int nEffectId, MDPFrameCache* pCache, int x, int y,
                                 uint32_t nDuration) {
  if (!initEffect(nEffectId, pCache, x, y, nDuration)) return false;
  // Overrides the spread made by initial(): 8 frames over 4000 ms would take 500 ms each instead
  // of looping at 80.
  m_uInterval = kDefaultInterval;
  if (pCache == nullptr || pCache->getLoadComplete()) return true;
  // Waits for the frames with a handler of its own, in place of the
  // animation's.
  m_dwPendingDuration = nDuration;
  m_dwPendingStart = getTime();
  m_dwEndTime = m_dwPendingStart + nDuration;
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &MDPAnimation::onLoadMovieComplete,
                               this);
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE),
                               &CycleMagicEffect::onCycleMovieLoaded, this);
  bus().registerEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &CycleMagicEffect::onCycleMovieLoaded,
                             this);
  return true;
}

void CycleMagicEffect::onCycleMovieLoaded(const EVENT*, void* pUserData) {
  // The event's argument is not compared: the effect asks its own cache.
  CycleMagicEffect* p = static_cast<CycleMagicEffect*>(pUserData);
  // Returning here keeps the handler registered, so a later load event can still finish the job.
  if (p == nullptr || p->m_pFrameCache == nullptr || !p->m_pFrameCache->getLoadComplete()) return;
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE),
                               &CycleMagicEffect::onCycleMovieLoaded, p);
  p->setFrames(p->m_pFrameCache->getFrames());
  p->applyCacheScale();
  // Only the time that is left; none left (or the time long past) ends it.
  const int32_t remaining = int32_t(p->m_dwPendingDuration + p->m_dwPendingStart - getTime());
  // Started at 1000 for 3000, frames at 2500 leave 1500. At 5000 the unsigned result reads as
  // -1000 once signed, which is why the type matters.
  if (remaining <= 0) {
    p->stopEffect();
    return;
  }
  p->initial(uint32_t(remaining));
  // initial() has just spread the remaining time over the frames, so the fixed interval is set
  // again.
  p->m_uInterval = kDefaultInterval;
}
