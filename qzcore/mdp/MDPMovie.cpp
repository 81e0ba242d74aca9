/*
 * Plays a frame range a set number of times and then flags itself for disposal. play registers the
 * movie with the synchronised ticker, whose ticks advance it; stop takes it out again. Disposal
 * itself is left to the ticker.
 */
#include "qzcore/mdp/MDPMovie.h"

#include "qzcore/mdp/QZSyncAnimationManager.h"

namespace {
bool before(unsigned int now, unsigned int when) {
  return now < when;
}
}  // namespace

MDPMovie::MDPMovie()
    : m_nLoops(0),
      m_nCurrentLoops(0),
      m_bPlaying(false),
      m_bNeedDispose(false),
      m_bAddedUpdate(false),
      m_bRemove(false),
      m_bUpDateSelf(false),
      m_nStopFrameIndex(-1) {}

MDPMovie::~MDPMovie() {
  // The ticker stores bare pointers, so a movie must leave its set before it dies.
  stop();
}

MDPMovie* MDPMovie::create() {
  MDPMovie* m = new MDPMovie();
  if (!m->initAnimation(true)) {
    m->release();
    return nullptr;
  }
  m->autorelease();
  return m;
}

void MDPMovie::play(int loops, bool remove) {
  m_bNeedDispose = false;
  m_nLoops = loops;
  m_nCurrentLoops = 0;
  m_bPlaying = true;
  m_bRemove = remove;
  if (!m_bAddedUpdate) {
    QZSyncAnimationManager::getInstance()->addSyncAnimation(this);
    m_bAddedUpdate = true;
  }
}

void MDPMovie::stop() {
  if (m_bAddedUpdate) QZSyncAnimationManager::getInstance()->removeSyncAnimation(this);
  m_bAddedUpdate = false;
  m_bPlaying = false;
  setFrameIndex(0);
}

void MDPMovie::onTick(unsigned int now) {
  // Frames that arrived in the cache late are adopted here, and the range is set again to fit
  // them: start 0 with an open end over 8 frames becomes 0 to 7.
  if (m_pFrameCache != nullptr && m_pFrameCache->getFrameCount() > 0 && m_pFrames == nullptr) {
    setFrames(m_pFrameCache->getFrames());
    int last = m_nFrameEnd == -1 ? getFrameCount() - 1 : m_nFrameEnd;
    setFrameRange(m_nFrameStart, last - m_nFrameStart + 1);
    return;
  }
  if (m_nLoops <= 0) {
    MDPAnimation::onTick(now);
    return;
  }
  if (before(now, m_uNextFrameTime)) return;
  m_uNextFrameTime = now + m_uInterval;
  int last = m_nFrameEnd;
  if (last == -1) last = m_pFrames != nullptr ? getFrameCount() - 1 : -1;
  // Checked one step after the last frame was reached, so that frame gets its display time before
  // disposal.
  if (m_nCurrentLoops >= m_nLoops) {
    dispose();
    return;
  }
  if (m_nFrameIndex < last) {
    setFrameIndex(m_nFrameIndex + 1);
    if (m_nFrameIndex == last) m_nCurrentLoops += 1;
  } else {
    setFrameIndex(m_nFrameStart);
    // Without frames each step counts as a loop, so the movie still ends.
    if (last == -1) m_nCurrentLoops += 1;
  }
}
