/*
 * Plays frames against a clock. initEffect() sets up sprite and cell and calls the virtual
 * initial(), which fixes interval and end time; stepFrames() then advances the index on each tick.
 * m_dwEndTime is both deadline and state, with 0 meaning finished. The start time and requested
 * duration are kept so that onLoadComplete() can work out the interval again once late frames are
 * known.
 */
#include "qzgame/effect/BaseMagicEffect.h"

#include <algorithm>

#include "platform/render/SpriteFrame.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzgame/map/GameMap.h"

uint32_t qzEffectInterval(uint32_t nDuration, int nFrames) {
  if (nFrames < 1) return BaseMagicEffect::kDefaultInterval;
  uint32_t n = nDuration / uint32_t(nFrames);
  return n != 0 ? n : 1;  // a duration shorter than the frame count: 1 ms a frame
}

BaseMagicEffect* BaseMagicEffect::createWithEffect(int nEffectId, MDPFrameCache* pCache, int x,
                                                   int y, uint32_t nDuration) {
  BaseMagicEffect* p = new BaseMagicEffect();
  if (!p->initEffect(nEffectId, pCache, x, y, nDuration)) {
    p->release();
    return nullptr;
  }
  p->autorelease();
  return p;
}

BaseMagicEffect::BaseMagicEffect()
    : m_dwEndTime(0), m_nCellX(0), m_nCellY(0), m_nEffectId(0), m_dwStartTime(0), m_dwDuration(0) {}

BaseMagicEffect::~BaseMagicEffect() = default;

bool BaseMagicEffect::initEffect(int nEffectId, MDPFrameCache* pCache, int x, int y,
                                 uint32_t nDuration) {
  if (!initAnimation(true)) return false;
  m_nEffectId = nEffectId;
  m_dwDuration = nDuration;
  m_dwStartTime = getTime();
  // Attached before initial() runs, because that reads the frame count for the range and the
  // interval.
  if (pCache != nullptr) setAsyncMovie(pCache);
  if (x != 0) {
    m_nCellX = x;
    m_nCellY = y;
    placeOnCell(x, y);
  }
  initial(nDuration);
  return true;
}

void BaseMagicEffect::placeOnCell(int x, int y) {
  setPosition(GameMap::shareInstance()->cellToPixel(x, y));
}

void BaseMagicEffect::initial(uint32_t nDuration) {
  const unsigned int now = getTime();
  const int n = getFrameCount();
  // Without frames this is -1, which stepFrames() reads as "up to the last frame there is".
  m_nFrameEnd = n - 1;
  // The first tick is due at once and steps from -1 to frame 0.
  m_nFrameIndex = -1;
  m_uNextFrameTime = now;
  if (nDuration != 0) {
    m_uInterval = qzEffectInterval(nDuration, n);
    m_dwEndTime = now + nDuration;
  } else {
    m_uInterval = kDefaultInterval;
    m_dwEndTime = now + uint32_t(n) * kDefaultInterval;
  }
}

void BaseMagicEffect::onLoadComplete() {
  const int n = getFrameCount();
  if (m_dwDuration == 0 || n == 0) return;
  m_uInterval = qzEffectInterval(m_dwDuration, n);
  // Catch up with the time spent waiting; far past the frames is past them.
  uint32_t spent = (getTime() - m_dwStartTime) / m_uInterval;
  // With a duration of 1000 and 10 frames, frames arriving after 350 ms start at index 3.
  setFrameIndex(int(std::min<uint32_t>(spent, uint32_t(n))));
}

void BaseMagicEffect::onTick(unsigned int now) {
  stepFrames(now, true);
}

void BaseMagicEffect::stepFrames(unsigned int now, bool bLoop) {
  const int n = getFrameCount();
  if (n == 0 || now < m_uNextFrameTime) return;
  if (now >= m_dwEndTime) {
    m_dwEndTime = 0;
    return;
  }
  const int last = m_nFrameEnd == -1 ? n - 1 : m_nFrameEnd;
  const uint32_t interval = m_uInterval != 0 ? m_uInterval : 1;
  // Every frame missed since the next-frame time, in one step.
  const uint64_t steps = uint64_t((now - m_uNextFrameTime) / interval) + 1;
  // Moves on by whole intervals, not to now, so late ticks do not shift the rhythm. Due at 1000
  // with interval 80, a tick at 1170 makes 3 steps and the next is due at 1240.
  m_uNextFrameTime = uint32_t(m_uNextFrameTime + steps * interval);
  int64_t index = int64_t(m_nFrameIndex) + int64_t(steps);
  if (index > last) {
    if (!bLoop) {
      m_dwEndTime = 0;
      return;
    }
    // An empty or reversed range has nothing to loop over: its start.
    const int64_t span = int64_t(last) - m_nFrameStart + 1;
    // For a range of 5 to 9 the span is 5, so index 11 wraps to 6.
    index = span >= 1 ? m_nFrameStart + (index - m_nFrameStart) % span : m_nFrameStart;
  }
  m_nFrameIndex = int(index);
  if (index >= 0 && index < n)
    setDisplayFrame(static_cast<engine::SpriteFrame*>(m_pFrames->objectAtIndex(unsigned(index))));
}
