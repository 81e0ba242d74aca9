/*
 * Threads pass while m_nSignals is above zero. set() adds a signal, or stores kManualSignaled in
 * manual-reset mode, and wait() uses one up in automatic-reset mode. m_nWaiters counts the threads
 * inside wait(), so that the last one to pass can clear what is left. One mutex guards both
 * counts.
 */
#include "common/base/QZEventLock.h"

#include "common/base/QZWaitClock.h"

#include <cerrno>

QZEventLock::QZEventLock() : QZEventLock(nullptr, false, false, nullptr) {}

QZEventLock::QZEventLock(void* mutex_attributes, bool manual_reset, bool initial_state, char* name)
    : m_nWaiters(0), m_bManualReset(false), m_nSignals(0), m_bReady(false) {
  create(mutex_attributes, manual_reset, initial_state, name);
}

QZEventLock::~QZEventLock() {
  destroy();
}

int QZEventLock::create(void* mutex_attributes, bool manual_reset, bool initial_state, char*) {
  if (!m_bReady) {
    pthread_mutex_init(&m_Mutex, static_cast<pthread_mutexattr_t*>(mutex_attributes));
    qz_wait::init_condition(&m_Cond);
    m_bReady = true;
  }
  pthread_mutex_lock(&m_Mutex);
  // No thread may be inside wait() at this point: it would later decrement a waiter count that has
  // been zeroed here.
  m_nWaiters = 0;
  m_bManualReset = manual_reset;
  m_nSignals = initial_state ? kManualSignaled : 0;
  pthread_mutex_unlock(&m_Mutex);
  return 0;
}

int QZEventLock::set() {
  pthread_mutex_lock(&m_Mutex);
  if (m_bManualReset) {
    m_nSignals = kManualSignaled;
    pthread_cond_broadcast(&m_Cond);
  } else {
    if (m_nSignals < kManualSignaled) ++m_nSignals;
    pthread_cond_signal(&m_Cond);
  }
  pthread_mutex_unlock(&m_Mutex);
  return 0;
}

int QZEventLock::reset() {
  pthread_mutex_lock(&m_Mutex);
  m_nSignals = 0;
  pthread_mutex_unlock(&m_Mutex);
  return 0;
}

int QZEventLock::broadcast() {
  pthread_mutex_lock(&m_Mutex);
  // Adds no signal: woken threads check m_nSignals again, and those that find it at 0 go back to
  // sleep.
  pthread_cond_broadcast(&m_Cond);
  pthread_mutex_unlock(&m_Mutex);
  return 0;
}

int QZEventLock::wait(unsigned ms) {
  const bool forever = ms == qz_wait::kForever;
  const timespec deadline = qz_wait::deadline_after(forever ? 0 : ms);
  pthread_mutex_lock(&m_Mutex);
  ++m_nWaiters;
  while (m_nSignals == 0) {
    const int r = qz_wait::wait_once(&m_Cond, &m_Mutex, forever, deadline);
    if (r == ETIMEDOUT || (r != 0 && r != EINTR)) {
      --m_nWaiters;
      pthread_mutex_unlock(&m_Mutex);
      return r == ETIMEDOUT ? 1 : -100;
    }
  }
  --m_nWaiters;
  if (!m_bManualReset) {
    --m_nSignals;
    // After two set() calls and a single waiter, the count falls from 2 to 1 and then to 0, so the
    // next wait() blocks. An initially signalled automatic-reset event is used up the same way.
    if (m_nWaiters == 0) m_nSignals = 0;
  }
  pthread_mutex_unlock(&m_Mutex);
  return 0;
}

int QZEventLock::destroy() {
  return qz_wait::destroy_pair(&m_Cond, &m_Mutex, m_bReady);
}
