/*
 * One flag under the mutex carries the event: set() raises it and wakes sleepers, and wait()
 * sleeps until it is up, then lowers it again for an automatic-reset event.
 */
#include "common/base/QZEvent.h"

#include "common/base/QZWaitClock.h"

#include <cerrno>

QZEvent::QZEvent(bool manual_reset, bool initial_state)
    : m_bSignaled(false), m_bManualReset(false), m_bCondReady(false) {
  create(manual_reset, initial_state);
}

QZEvent::~QZEvent() {
  destroy();
}

int QZEvent::create(bool manual_reset, bool initial_state) {
  m_Mutex.lock();
  m_bManualReset = manual_reset;
  m_bSignaled = initial_state;
  if (!m_bCondReady) m_bCondReady = qz_wait::init_condition(&m_Cond) == 0;
  m_Mutex.unlock();
  return 0;
}

void QZEvent::set() {
  m_Mutex.lock();
  // Signals do not add up: two set() calls before a wait() let one automatic-reset waiter pass.
  if (!m_bSignaled) {
    m_bSignaled = true;
    if (m_bManualReset)
      pthread_cond_broadcast(&m_Cond);
    else
      pthread_cond_signal(&m_Cond);
  }
  m_Mutex.unlock();
}

void QZEvent::reset() {
  m_Mutex.lock();
  m_bSignaled = false;
  m_Mutex.unlock();
}

int QZEvent::wait(unsigned ms) {
  m_Mutex.lock();
  if (!m_bSignaled && ms != 0) {
    const bool forever = ms == qz_wait::kForever;
    // Fixed once before the loop, so waking early does not lengthen the total wait.
    const timespec deadline = qz_wait::deadline_after(forever ? 0 : ms);
    while (!m_bSignaled) {
      const int r = qz_wait::wait_once(&m_Cond, m_Mutex.native(), forever, deadline);
      if (r == ETIMEDOUT || (r != 0 && r != EINTR)) break;
    }
  }
  // Read again after the loop, so a set() that arrives just as the time runs out still counts as a
  // pass.
  const bool passed = m_bSignaled;
  if (passed && !m_bManualReset) m_bSignaled = false;
  m_Mutex.unlock();
  return passed ? 0 : 1;
}

int QZEvent::destroy() {
  int r = 0;
  if (m_bCondReady) {
    r = pthread_cond_destroy(&m_Cond);
    m_bCondReady = false;
  }
  return r;
}
