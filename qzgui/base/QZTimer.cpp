/*
 * Turns scheduler ticks into a count of elapsed intervals and reports to script handlers. start
 * and restart stamp m_uLastTime and schedule onChanged, which measures from that stamp, moves it
 * to now, adds to the count and calls either the changed handler or onCompleted. The scheduler
 * decides when a tick comes and the UI clock how many intervals it is worth, so late ticks can
 * complete the timer in fewer calls than were scheduled.
 */
#include "qzgui/base/QZTimer.h"

#include <algorithm>
#include <climits>

#include "platform/engine/ScriptEngineProtocol.h"
#include "qzcore/loader/QZObjectHandler.h"
#include "qzgui/base/QZUIClock.h"

namespace QZGUI {

QZTimer* QZTimer::create(int totalCount, float interval) {
  QZTimer* timer = new QZTimer(totalCount, interval);
  timer->autorelease();
  return timer;
}

QZTimer::QZTimer(int totalCount, float interval)
    : m_bRunning(false),
      m_nTotalCount(totalCount),
      m_nChangedHandler(0),
      m_nCompletedHandler(0),
      m_fInterval(interval),
      m_nCurCount(0),
      m_uLastTime(0) {}

QZTimer::~QZTimer() {
  unschedule(schedule_selector(QZTimer::onChanged));
  QZObjectHandler::remove(m_nChangedHandler);
  QZObjectHandler::remove(m_nCompletedHandler);
}

void QZTimer::scheduleTick() {
  // A fresh schedule (the scheduler would only change the interval of one
  // still in place, keeping its old repeat count), called total count
  // times, the first after one interval; a paused timer runs again.
  unschedule(schedule_selector(QZTimer::onChanged));
  // isRunning is the engine node's state, separate from m_bRunning, which the callers have already
  // set.
  if (isRunning()) resumeSchedulerAndActions();
  float interval = std::max(0.0f, m_fInterval);
  // Clamped before the cast, which would turn -1 into 4294967295 repeats.
  unsigned int repeat = m_nTotalCount > 0 ? static_cast<unsigned int>(m_nTotalCount) : 0u;
  schedule(schedule_selector(QZTimer::onChanged), interval, repeat, interval);
}

// The count is not reset: a timer paused at 3 of 10 and started again goes on from 3.
void QZTimer::start() {
  m_bRunning = true;
  m_uLastTime = getUISecondNow();
  scheduleTick();
}

void QZTimer::pause() {
  pauseSchedulerAndActions();
  m_bRunning = false;
}

void QZTimer::resume() {
  resumeSchedulerAndActions();
  m_bRunning = true;
}

void QZTimer::stop() {
  // A paused timer is not running, so it returns here with its count and schedule kept.
  if (!m_bRunning) return;
  m_nCurCount = 0;
  m_bRunning = false;
  unschedule(schedule_selector(QZTimer::onChanged));
}

void QZTimer::restart(int totalCount) {
  // stop clears the count and m_bRunning, so it has to precede the assignments below.
  if (m_bRunning) stop();
  m_nTotalCount = totalCount;
  m_uLastTime = getUISecondNow();
  m_bRunning = true;
  scheduleTick();
}

int QZTimer::intervalsSince(uint32_t now) const {
  // The negated comparison also catches NaN, so the division below only sees a positive interval.
  if (!(m_fInterval > 0.0f)) return 1;
  // Unsigned subtraction survives a wrap of the clock: from 4294967196 to 100 is 200 ms.
  float elapsed = static_cast<float>(now - m_uLastTime);
  // The interval is in seconds and the clock in milliseconds. Adding 0.5 before the cut rounds: at
  // 1 s, 2600 ms gives 3.1 and counts 3, while 400 ms gives 0.9 and counts 0.
  double passed = elapsed / m_fInterval / 1000.0 + 0.5;
  return passed >= double(INT_MAX) ? INT_MAX : static_cast<int>(passed);
}

int QZTimer::getPassTime() const {
  return intervalsSince(getUISecondNow());
}

void QZTimer::onChanged(float dt) {
  uint32_t now = getUISecondNow();
  int passed = intervalsSince(now);
  m_uLastTime = now;
  // Added as long long and capped, since passed can itself be INT_MAX.
  m_nCurCount = static_cast<int>(std::min<long long>(INT_MAX, (long long)m_nCurCount + passed));
  if (m_nCurCount >= m_nTotalCount) {
    onCompleted(dt);
    return;
  }
  callHandler(m_nChangedHandler, dt);
}

void QZTimer::onCompleted(float dt) {
  retain();  // the handler may let go of the timer
  callHandler(m_nCompletedHandler, dt);
  stop();
  release();
}

void QZTimer::callHandler(int handler, float dt) {
  // 0 stands for no handler.
  if (handler == 0) return;
  if (engine::ScriptEngineProtocol* script = engine::ScriptEngineManager::getScriptEngine())
    script->executeSchedule(handler, dt);
}

void QZTimer::registerChangedHandler(int handler) {
  // Without this return, registering the same id again would drop the handler still in use.
  if (handler == m_nChangedHandler) return;
  QZObjectHandler::remove(m_nChangedHandler);
  m_nChangedHandler = handler;
}

void QZTimer::registerCompletedHandler(int handler) {
  if (handler == m_nCompletedHandler) return;
  QZObjectHandler::remove(m_nCompletedHandler);
  m_nCompletedHandler = handler;
}

}  // namespace QZGUI
