#pragma once
// The swing drawn with an attack: no clock of its own. Its owner drives it
// with its body animation's frame offset (setFrameIndex) every tick and
// removes it at its end time or when the body action restarts. The frames
// hold two equal runs, one per direction row.
#include <cstdint>

#include "qzcore/mdp/qzMDPAnimation.h"

class MDPFrameCache;

class ChopMagicEffect : public MDPAnimation {
 public:
  static ChopMagicEffect* createChopEffect(MDPFrameCache* pCache, uint8_t btDirection,
                                           uint32_t nDuration);
  ChopMagicEffect();

  void onLoadComplete() override {}
  void onTick(unsigned int) override {}
  // The owner's body frame offset: an offset below the last one is
  // ignored; otherwise the direction's frame at that offset is shown.
  void onSetFrameIndex(int index) override;

  int getLastFrameIndex() const { return m_nLastFrameIndex; }
  uint32_t getEndTime() const { return m_dwEndTime; }
  int getFirstFrame() const { return m_nFirstFrame; }

 private:
  // First frame and range of the direction, once the frames are known.
  void layoutFrames();

  uint32_t m_dwEndTime;
  int m_nFirstFrame;
  uint8_t m_btDirection;
  int m_nLastFrameIndex;
  uint32_t m_dwDuration;
};
