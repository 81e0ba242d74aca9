#pragma once
// A spell effect that loops at 80 ms a frame for its duration. When its
// frames are still loading it waits for them (core event 1) and then plays
// only the time that is left; frames arriving after its time is up finish
// it at once.
#include "qzgame/effect/BaseMagicEffect.h"

class CycleMagicEffect : public BaseMagicEffect {
 public:
  static CycleMagicEffect* createCycleEffect(int nEffectId, MDPFrameCache* pCache, int x, int y,
                                             uint32_t nDuration);
  CycleMagicEffect();
  ~CycleMagicEffect() override;

  void onLoadComplete() override {}

  uint32_t getPendingDuration() const { return m_dwPendingDuration; }
  uint32_t getPendingStartTime() const { return m_dwPendingStart; }

 private:
  bool initCycle(int nEffectId, MDPFrameCache* pCache, int x, int y, uint32_t nDuration);
  static void onCycleMovieLoaded(const EVENT* pEvent, void* pUserData);

  uint32_t m_dwPendingDuration;
  uint32_t m_dwPendingStart;
};
