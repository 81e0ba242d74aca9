/*
 * Shows a sequence of sprite frames over time, taking them from an array or from a frame cache
 * that may still be loading. onTick compares the given time with m_uNextFrameTime, works out which
 * frame is due, skipping frames after a delay, and displays it. Frames follow either one common
 * interval or, with m_bSpecialFrame set, a time of their own from m_pFrameIntervals. For an
 * unfinished cache setAsyncMovie registers with the event bus, and onLoadMovieComplete later
 * installs the frames. The frame range is inclusive, and an end of -1 means up to the last frame.
 */
#include "qzcore/mdp/qzMDPAnimation.h"

#include <cstdlib>

#include "platform/engine/Number.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/loader/QZObjectHandler.h"

namespace {

const unsigned int kDefaultInterval = 240;
const unsigned int kMovieInterval = 160;

// True when `now` lies before `when` (a schedule still at 0 is always due).
bool before(unsigned int now, unsigned int when) {
  return now < when;
}

QZEventDispatcher& bus() {
  return QZSingleton<QZEventDispatcher>::get_instance();
}

}  // namespace

// Index -1 means nothing shown yet, so the first step counts on from frame 0. The first schedule
// is 0, so the common-interval branch derives the frame from the clock itself, and animations with
// equal interval and range run in step.
MDPAnimation::MDPAnimation()
    : m_uInterval(kDefaultInterval),
      m_nFrameStart(0),
      m_nFrameEnd(-1),
      m_nFrameIndex(-1),
      m_bSpecialFrame(false),
      m_pTarget(nullptr),
      m_pFunOnePrarm(nullptr),
      m_nScriptHandler(0),
      m_pFrameCache(nullptr),
      m_pFrames(nullptr),
      m_pFrameIntervals(new engine::Dictionary()),
      m_uNextFrameTime(0) {}

MDPAnimation::~MDPAnimation() {
  // The bus was given this object's address, so it must forget it before the object goes.
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &MDPAnimation::onLoadMovieComplete,
                               this);
  engine::safeRelease(m_pFrameCache);
  engine::safeRelease(m_pFrames);
  engine::safeRelease(m_pFrameIntervals);
  if (m_nScriptHandler != 0) {
    QZObjectHandler::remove(m_nScriptHandler);
    m_nScriptHandler = 0;
  }
}

bool MDPAnimation::initAnimation(bool topLeftAnchor) {
  if (!init()) return false;
  if (topLeftAnchor) setAnchorPoint(engine::Point(0, 1.0f));
  return true;
}

MDPAnimation* MDPAnimation::create() {
  MDPAnimation* a = new MDPAnimation();
  if (!a->initAnimation(true)) {
    // Drops the reference from new; autorelease has not been reached on this path.
    a->release();
    return nullptr;
  }
  a->autorelease();
  return a;
}

MDPAnimation* MDPAnimation::createWithMDPPacket(MDPFrameCache* cache, bool async) {
  MDPAnimation* a = create();
  if (a == nullptr) return nullptr;
  if (async)
    a->setAsyncMovie(cache);
  else
    a->setMovie(cache);
  return a;
}

MDPAnimation* MDPAnimation::createWithMDPFrame(engine::Array* frames) {
  MDPAnimation* a = new MDPAnimation();
  if (!a->initAnimation(false)) {
    a->release();
    return nullptr;
  }
  a->setFrames(frames);
  a->autorelease();
  return a;
}

void MDPAnimation::registerScriptTapHandler(int handler) {
  unregisterScriptTapHandler();
  m_nScriptHandler = handler;
}

void MDPAnimation::unregisterScriptTapHandler() {
  if (m_nScriptHandler != 0) {
    QZObjectHandler::remove(m_nScriptHandler);
    m_nScriptHandler = 0;
  }
}

unsigned int MDPAnimation::getTime() {
  return g_pCoreApp ? g_pCoreApp->getWorldTime() : 0;
}

int MDPAnimation::lastFrame() const {
  return m_nFrameEnd == -1 ? getFrameCount() - 1 : m_nFrameEnd;
}

// Does nothing until frames exist and the next frame is due.
void MDPAnimation::onTick(unsigned int now) {
  if (m_pFrames == nullptr || m_pFrames->count() == 0 || before(now, m_uNextFrameTime)) return;
  const int old = m_nFrameIndex;
  const int last = lastFrame();
  if (!m_bSpecialFrame) {
    int64_t index = int64_t(m_nFrameIndex) + 1;
    const unsigned int interval = m_uInterval;
    if (interval != 0) {
      unsigned int late = now - m_uNextFrameTime;
      if (late < interval) {
        // Advanced from the planned time and not from now, so small delays do not add up.
        m_uNextFrameTime += interval;
      } else {
        // Skips the frames missed. With interval 240, planned time 1000 and now 1500, late is 500
        // and k is 2: the index moves by 3 in all and the next step is due at 1720.
        unsigned int k = late / interval;
        index += k;
        m_uNextFrameTime += interval * (k + 1);
      }
    }
    if (index > last) {
      // An empty or inverted range has no span to wrap in: its start.
      int64_t span = int64_t(last) - m_nFrameStart + 1;
      // For the range 2 to 5 and index 9 the span is 4, giving 2 + 7 % 4 = 5.
      index = span >= 1 ? m_nFrameStart + (index - m_nFrameStart) % span : m_nFrameStart;
    }
    m_nFrameIndex = int(index);
  } else {
    int t = getFrameTime(m_nFrameIndex);
    // A time of zero or less holds the frame: neither index nor schedule moves.
    if (t > 0) {
      unsigned int late = now - m_uNextFrameTime;
      if (late < unsigned(t)) {
        m_nFrameIndex += 1;
        m_uNextFrameTime += unsigned(getFrameTime(m_nFrameIndex));
      } else {
        // Later than one whole frame time: the walk finds the frame due by now and the schedule
        // restarts from now. The lateness is capped because the span parameter is an int.
        m_nFrameIndex = getNextFrameByTime(m_nFrameIndex, last + 1,
                                           int(late > 0x7FFFFFFFu ? 0x7FFFFFFF : late));
        m_uNextFrameTime = now + unsigned(getFrameTime(m_nFrameIndex));
      }
    }
    if (m_nFrameIndex > last) m_nFrameIndex = m_nFrameStart;
    // The frame on display is still the right one, as in a range of one frame.
    if (m_nFrameIndex == old) return;
  }
  // The cast turns a negative index into a huge number, so one comparison rejects both ends.
  if (unsigned(m_nFrameIndex) < m_pFrames->count())
    setDisplayFrame(
        static_cast<engine::SpriteFrame*>(m_pFrames->objectAtIndex(unsigned(m_nFrameIndex))));
}

void MDPAnimation::onSetFrameIndex(int index) {
  m_nFrameIndex = index;
  if (m_pFrames != nullptr && unsigned(index) < m_pFrames->count())
    setDisplayFrame(static_cast<engine::SpriteFrame*>(m_pFrames->objectAtIndex(unsigned(index))));
  // The chosen frame gets its full time from now on. An index outside the array is stored but
  // leaves the picture as it was.
  if (g_pCoreApp != nullptr) m_uNextFrameTime = getTime() + unsigned(getFrameTime(index));
}

void MDPAnimation::setFrameRange(int start, int count) {
  m_nFrameStart = start;
  // Start 4 and count 8 give end 11; with 10 frames loaded that is cut to 9. Without frames the
  // range is kept as given, and onLoadMovieComplete applies it again once they are there.
  m_nFrameEnd = count == -1 ? -1 : int(int64_t(start) + count - 1);
  int n = getFrameCount();
  if (m_pFrames != nullptr) {
    if (m_nFrameStart > n - 1) m_nFrameStart = n - 1;
    if (m_nFrameEnd > n - 1) m_nFrameEnd = n - 1;
  }
}

void MDPAnimation::setFrameEnd(int end) {
  m_nFrameEnd = end;
  if (m_pFrames != nullptr && m_nFrameEnd > getFrameCount() - 1) m_nFrameEnd = getFrameCount() - 1;
}

void MDPAnimation::setFrameStart(int start) {
  // The range keeps its length; an open range stays open.
  int count = m_nFrameEnd == -1 ? -1 : m_nFrameEnd - m_nFrameStart + 1;
  // The range 2 to 5 moved to start 6 becomes 6 to 9, before any cut to the frame count.
  setFrameRange(start, count);
}

void MDPAnimation::setFrames(engine::Array* frames) {
  if (frames == m_pFrames) return;
  // Retained before the old array is released, as dropping the old one could otherwise free the
  // new.
  if (frames != nullptr) frames->retain();
  engine::safeRelease(m_pFrames);
  m_pFrames = frames;
  // The current index has no picture in the new array, so the old one is removed from display.
  if (frames == nullptr || unsigned(m_nFrameIndex) >= frames->count()) {
    setTexture(nullptr);
    setTextureRect(engine::Rect(0, 0, 0, 0));
  }
  if (frames != nullptr) {
    if (unsigned(m_nFrameIndex) < frames->count()) setFrameIndex(m_nFrameIndex);
    // The target hears of each new array, but not of null or of the array already set.
    invokeTarget(this);
  }
}

void MDPAnimation::setFrameInterval(int frame, int ms) {
  engine::Integer* value = new engine::Integer(ms);
  m_pFrameIntervals->setObject(value, frame);
  value->release();
}

void MDPAnimation::clearIntervals() {
  m_pFrameIntervals->removeAllObjects();
}

int MDPAnimation::getFrameTime(int frame) {
  engine::Integer* value = static_cast<engine::Integer*>(m_pFrameIntervals->objectForKey(frame));
  // A missing or zero entry means the common interval. Negative entries are returned as they are,
  // and onTick holds such a frame.
  if (value != nullptr && value->getValue() != 0) return value->getValue();
  return int(m_uInterval);
}

int MDPAnimation::getFrameSumTime(int first, int second) {
  int count = getFrameCount();
  if (m_pFrames == nullptr || first >= count || second >= count) return int(m_uInterval);
  // The distance between the frames, at least 1, is the number of frames summed, walking forward
  // from first. With 4 frames of 100 each, 1 to 3 gives 200 (frames 1 and 2), and 3 to 1 gives 200
  // as well (frames 3 and 0).
  int64_t n = std::llabs(int64_t(second) - first);
  if (n < 1) n = 1;
  // Whole turns over the frames add the sum of one turn each.
  int64_t sum = 0;
  int index = first;
  if (n > count && count > 0 && first >= 0) {
    int64_t turn = 0;
    for (int i = 0; i < count; ++i) turn += getFrameTime(i);
    sum += (n / count) * turn;
    n %= count;
  }
  for (int64_t i = 0; i < n; ++i) {
    sum += getFrameTime(index);
    ++index;
    if (index >= count) index = 0;
  }
  return int(sum);
}

// Returns the frame reached after at least span time has passed from the start of index, wrapping
// from bound to the range start. For start 0, bound 4, times of 100, index 1 and span 950, the
// first walk uses 300 and wraps to 0; 650 % 400 leaves 250, and three more steps end at frame 3.
int MDPAnimation::getNextFrameByTime(int index, int bound, int span) {
  const int start = m_nFrameStart;
  int64_t sum = 0;
  int steps = 0;
  // The walk before the range's first wrap: at most up to the bound.
  const int64_t lead = bound > index ? int64_t(bound) - index : 1;
  bool wrapped = false;
  do {
    sum += getFrameTime(index);
    ++index;
    ++steps;
    if (index >= bound) {
      index = start;
      wrapped = true;
    }
  } while (sum < span && !wrapped && steps < lead);
  if (sum >= span) return index;
  // From the range start, whole turns change nothing: skip them, then walk
  // at most one turn. A turn without positive time ends at once.
  const int64_t length = bound > start ? int64_t(bound) - start : 1;
  int64_t turn = 0;
  {
    int i = index;
    for (int64_t s = 0; s < length; ++s) {
      turn += getFrameTime(i);
      ++i;
      if (i >= bound) i = start;
    }
  }
  if (turn <= 0) return index;
  int64_t left = (int64_t(span) - sum) % turn;
  // The time ends exactly on a turn, so the range start is due.
  if (left == 0) return index;
  int64_t walked = 0;
  for (int64_t s = 0; s < length && walked < left; ++s) {
    walked += getFrameTime(index);
    ++index;
    if (index >= bound) index = start;
  }
  return index;
}

int MDPAnimation::getTotleTime() {
  int64_t sum = 0;
  for (const auto& e : m_pFrameIntervals->intEntries()) {
    int v = static_cast<engine::Integer*>(e.second)->getValue();
    // Only frames with an entry in the interval table count. Entries 100, 0 and -5 with interval
    // 240 sum to 580.
    sum += v > 0 ? v : int64_t(m_uInterval);
  }
  return int(sum);
}

void MDPAnimation::applyCacheScale() {
  // A scale the user has already changed is left alone.
  if (m_pFrameCache != nullptr && getScaleX() == 1.0f && getScaleY() == 1.0f)
    setScale(m_pFrameCache->getScaleValue());
}

void MDPAnimation::setAsyncMovie(MDPFrameCache* cache) {
  m_uInterval = kMovieInterval;
  if (cache == m_pFrameCache) return;
  // An earlier wait is ended first, so the old cache's loading no longer matters and at most one
  // registration remains.
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &MDPAnimation::onLoadMovieComplete,
                               this);
  if (cache != nullptr) cache->retain();
  engine::safeRelease(m_pFrameCache);
  m_pFrameCache = cache;
  if (cache == nullptr) {
    setFrames(nullptr);
  } else if (!cache->getLoadComplete()) {
    bus().registerEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &MDPAnimation::onLoadMovieComplete,
                               this);
    setFrames(nullptr);
  } else {
    setFrames(cache->getFrames());
    applyCacheScale();
  }
}

void MDPAnimation::onLoadMovieComplete(const EVENT*, void* userData) {
  MDPAnimation* a = static_cast<MDPAnimation*>(userData);
  if (a == nullptr) return;
  MDPFrameCache* cache = a->m_pFrameCache;
  // The event does not say here which cache finished, so each animation checks its own and keeps
  // waiting if it is not done.
  if (cache != nullptr && !cache->getLoadComplete()) return;
  if (cache != nullptr && cache->getFrameCount() > 0) {
    a->setFrames(cache->getFrames());
    if (a->m_nFrameEnd != -1)
      a->setFrameRange(a->m_nFrameStart, a->m_nFrameEnd - a->m_nFrameStart + 1);
    a->applyCacheScale();
    a->onLoadComplete();
  }
  // Reached for an empty cache too, which ends the wait without frames.
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &MDPAnimation::onLoadMovieComplete,
                               a);
}

void MDPAnimation::setTarget(engine::Object* target, engine::SEL_CallFuncO callback) {
  // The target is not retained, so its owner must keep it alive or clear it here before it goes.
  m_pTarget = target;
  m_pFunOnePrarm = callback;
}

void MDPAnimation::invokeTarget(engine::Object* object) {
  QZObjectHandler::notify(m_nScriptHandler, object, "MDPAnimation", m_pTarget, m_pFunOnePrarm);
}
