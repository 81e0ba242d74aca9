/*
 * Calls script handlers at periods counted in half-seconds. The map holds one entry per handler
 * id; tick advances the elapsed time, calls the entries that are due and last of all works off the
 * removal list. Erasing waits until the loop over the map is done, so a handler may register or
 * unregister handlers, itself included, while it is being called.
 */
#include "qzgame/app/QZMainTimer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Director.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/qzCoreApp.h"

namespace {

QZMainTimer* s_pInstance = nullptr;

// Half-seconds of a period, cut toward zero; out-of-range values saturate
// (the float-to-int conversion is undefined outside the int range).
int32_t halfSeconds(double value) {
  // Written as a negated test so that NaN also ends up as 0.
  if (!(value > 0)) return 0;
  if (value >= 1073741823.0) return 1073741823;
  return static_cast<int32_t>(value);
}

}  // namespace

QZMainTimer* QZMainTimer::getInstance() {
  if (s_pInstance == nullptr) {
    s_pInstance = new QZMainTimer();
    s_pInstance->init();
  }
  return s_pInstance;
}

void QZMainTimer::destroyInstance() {
  if (s_pInstance == nullptr) return;
  QZMainTimer* timer = s_pInstance;
  // Cleared before the release: a getInstance made during the teardown builds a new timer instead
  // of returning the dying one.
  s_pInstance = nullptr;
  engine::Director::sharedDirector()->getScheduler()->unscheduleSelector(
      schedule_selector(QZMainTimer::tick), timer);
  timer->release();
}

QZMainTimer::~QZMainTimer() {
  // Leaves the pointer alone when it is already null or belongs to a successor.
  if (s_pInstance == this) s_pInstance = nullptr;
  engine::Director::sharedDirector()->getScheduler()->unscheduleSelector(
      schedule_selector(QZMainTimer::tick), this);
  for (const auto& entry : m_mapHandlers) releaseHandler(entry.first);
  m_mapHandlers.clear();
  m_listRemove.clear();
}

uint32_t QZMainTimer::nowInHalfSeconds() {
  const uint32_t ms = g_pCoreApp != nullptr ? g_pCoreApp->getTime() : 0;
  // Cut to whole half-seconds: 1250 ms gives 2.
  return static_cast<uint32_t>(static_cast<float>(ms) / 500.0f);
}

void QZMainTimer::init() {
  // The first sample is taken here so that the time the application ran before the timer existed
  // does not count as elapsed.
  m_uLastSample = nowInHalfSeconds();
  engine::Director::sharedDirector()->getScheduler()->scheduleSelector(
      schedule_selector(QZMainTimer::tick), this, 0.5f, false);
}

void QZMainTimer::releaseHandler(int handler) {
  if (engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack())
    stack->removeScriptHandler(handler);
}

void QZMainTimer::registerScriptHandler(int handler, float seconds, int count) {
  if (handler == 0) return;
  // Seconds to half-seconds: 1.5 s gives 3, and 0.7 s gives 1.4, which is cut to 1.
  const double twice = static_cast<double>(seconds) + static_cast<double>(seconds);
  QZTimeData& data = m_mapHandlers[handler];
  data.handler = handler;
  // A period under half a second is taken as half a second: the due-time
  // arithmetic divides by the interval, and the first call comes one
  // interval on (for whole half-seconds elapsed, elapsed + the period cut
  // toward zero).
  data.interval = std::max<int32_t>(1, halfSeconds(twice));
  // Added in 64 bits and capped, so that a very long period cannot overflow into a due time in the
  // past.
  const int64_t due = static_cast<int64_t>(m_uElapsed) + data.interval;
  data.nextDue = static_cast<int32_t>(std::min<int64_t>(due, INT32_MAX));
  // tick subtracts before it tests, so a count of 1 or less still gets one call.
  data.count = count;
  // A registration after an unregistration keeps the entry.
  m_listRemove.remove(handler);
}

void QZMainTimer::unregisterScriptHandler(int handler) {
  // Only queued: an entry that falls due before the queue is worked off is still called. An id
  // without an entry is skipped there.
  m_listRemove.push_back(handler);
}

void QZMainTimer::tick(float) {
  retain();  // a handler may end the timer
  const uint32_t now = nowInHalfSeconds();
  m_uElapsed += now - m_uLastSample;
  m_uLastSample = now;

  engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack();
  // Insertion leaves map iterators valid. An entry added by a handler may still be visited in this
  // pass, but it is due at least one half-second later.
  for (auto it = m_mapHandlers.begin(); it != m_mapHandlers.end(); ++it) {
    QZTimeData& data = it->second;
    if (static_cast<uint32_t>(data.nextDue) > m_uElapsed) continue;
    const uint32_t late = m_uElapsed - static_cast<uint32_t>(data.nextDue);
    // Periods missed in a stall use up the count. Due at 4 with interval 2 and elapsed 9: late is
    // 5, missed is 2, so a count of 5 drops by 3 to 2, and the next due time is 4 + 3 * 2 = 10.
    const uint32_t missed = late / static_cast<uint32_t>(data.interval);
    const int64_t left = static_cast<int64_t>(data.count) - (static_cast<int64_t>(missed) + 1);
    data.count = static_cast<int32_t>(std::max<int64_t>(left, INT32_MIN));
    if (data.count <= 0) {
      // Queued before the call, so that a handler registering itself again during its last call
      // takes itself off the list and lives on.
      m_listRemove.push_back(data.handler);
    } else {
      // Past now even after a stall, so that the entry fires once per due time.
      const int64_t next =
          static_cast<int64_t>(data.nextDue) + (static_cast<int64_t>(missed) + 1) * data.interval;
      data.nextDue = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
    }
    const int handler = data.handler;
    const int count = data.count;
    if (stack != nullptr) {
      stack->pushInt(count);
      stack->executeFunctionByHandler(handler, 1);
      stack->clean();
    }
  }

  std::list<int32_t> removals;
  removals.swap(m_listRemove);
  for (int32_t handler : removals) {
    auto it = m_mapHandlers.find(handler);
    // An id can be queued twice, by its last call and by an unregistration; the second finds no
    // entry, so the handler is released once.
    if (it == m_mapHandlers.end()) continue;
    m_mapHandlers.erase(it);
    releaseHandler(handler);
  }
  // Must stay last: if a handler ended the timer, this may destroy the object.
  release();
}

const QZMainTimer::QZTimeData* QZMainTimer::findEntry(int handler) const {
  // The pointer handed out stays valid until the entry is erased.
  auto it = m_mapHandlers.find(handler);
  return it == m_mapHandlers.end() ? nullptr : &it->second;
}

std::vector<int32_t> QZMainTimer::getHandlers() const {
  std::vector<int32_t> handlers;
  handlers.reserve(m_mapHandlers.size());
  for (const auto& entry : m_mapHandlers) handlers.push_back(entry.first);
  return handlers;
}
