#pragma once
// Spell effects: frame animations on world time that play for a given time
// and then report themselves finished (isFinished); their owners (the world
// registry for scene effects, actors for attached effects) tick them and
// remove and release the finished ones.
//
//   BaseMagicEffect   a timed effect looping over its frames; frames that
//                     load late catch up with the time already spent
//   CycleMagicEffect  loops at 80 ms a frame, also waiting for late frames
//   OrienMagicEffect  one of five directions' frames, played once
//   FlyMagicEffect    flies from one cell to another in one of 16 directions
//   ChopMagicEffect   no clock: shows the frame its owner's body shows
//
// Effects on a cell are placed on its pixel point; effects without a cell
// (x 0) are positioned by their owner. An effect without frames shows
// nothing and neither steps nor ends until its frames arrive (or it is
// stopped).
#include <cstdint>

#include "qzcore/mdp/qzMDPAnimation.h"

class BaseMagicEffect : public MDPAnimation {
 public:
  static constexpr uint32_t kDefaultInterval = 80;

  static BaseMagicEffect* createWithEffect(int nEffectId, MDPFrameCache* pCache, int x, int y,
                                           uint32_t nDuration);
  BaseMagicEffect();
  ~BaseMagicEffect() override;

  void onLoadComplete() override;
  void onTick(unsigned int now) override;
  // Restarts the effect's clock over its frames: range to the last frame,
  // index -1, end time now + duration (a duration of 0 gives every frame
  // the default interval).
  virtual void initial(uint32_t nDuration);

  void stopEffect() { m_dwEndTime = 0; }
  bool isFinished() const { return m_dwEndTime == 0; }
  int getEffectID() const { return m_nEffectId; }
  uint32_t getEndTime() const { return m_dwEndTime; }
  uint32_t getStartTime() const { return m_dwStartTime; }
  uint32_t getDuration() const { return m_dwDuration; }
  int getCellX() const { return m_nCellX; }
  int getCellY() const { return m_nCellY; }

 protected:
  // Sprite, cache, cell and clock; false when the sprite cannot be made.
  bool initEffect(int nEffectId, MDPFrameCache* pCache, int x, int y, uint32_t nDuration);
  // Places the sprite on the cell's pixel point of the scene map.
  void placeOnCell(int x, int y);
  // One tick of the frame clock: ends the effect at its end time, steps
  // over the frames missed since the next-frame time and shows the current
  // one. Past the range's end the index loops (bLoop) or the effect ends.
  void stepFrames(unsigned int now, bool bLoop);

  uint32_t m_dwEndTime;
  int m_nCellX;
  int m_nCellY;
  int m_nEffectId;
  uint32_t m_dwStartTime;
  uint32_t m_dwDuration;
};

// A duration spread over n frames, at least 1 ms a frame.
uint32_t qzEffectInterval(uint32_t nDuration, int nFrames);
