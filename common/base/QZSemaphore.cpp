/*
 * wait() takes a unit, sleeping while the count is zero, and release() adds units and wakes the
 * sleepers; one mutex guards the count.
 */
#include "common/base/QZSemaphore.h"

#include "common/base/QZWaitClock.h"

#include <cerrno>

QZSemaphore::QZSemaphore(void* mutex_attributes, unsigned initial_count, unsigned max_count, char*)
    : m_nCount(initial_count < max_count ? initial_count : max_count),
      m_nMaxCount(max_count),
      m_bReady(true) {
  pthread_mutex_init(&m_Mutex, static_cast<pthread_mutexattr_t*>(mutex_attributes));
  qz_wait::init_condition(&m_Cond);
}

QZSemaphore::~QZSemaphore() {
  destroy();
}

int QZSemaphore::wait(unsigned ms) {
  const bool forever = ms == qz_wait::kForever;
  const timespec deadline = qz_wait::deadline_after(forever ? 0 : ms);
  pthread_mutex_lock(&m_Mutex);
  int result = 0;
  while (m_nCount == 0) {
    const int r = qz_wait::wait_once(&m_Cond, &m_Mutex, forever, deadline);
    if (r == ETIMEDOUT) {
      result = 1;
      break;
    }
    if (r != 0 && r != EINTR) {
      result = -100;
      break;
    }
  }
  // The result is still 0 only when the loop ended with a count above zero, so this cannot wrap; a
  // failed wait takes nothing.
  if (result == 0) --m_nCount;
  pthread_mutex_unlock(&m_Mutex);
  return result;
}

int QZSemaphore::release(int n) {
  if (n <= 0) return -2;
  pthread_mutex_lock(&m_Mutex);
  // Summed in a wider type so that it cannot wrap before the cap. With count 3 and maximum 5,
  // release(4) makes 7 and stores 5; the surplus is dropped without an error.
  const unsigned long long sum =
      static_cast<unsigned long long>(m_nCount) + static_cast<unsigned>(n);
  m_nCount = sum < m_nMaxCount ? static_cast<unsigned>(sum) : m_nMaxCount;
  // Several units may let several sleepers pass, so all are woken; those that find the count at
  // zero sleep again.
  const int r = pthread_cond_broadcast(&m_Cond);
  pthread_mutex_unlock(&m_Mutex);
  return r == 0 ? 0 : -100;
}

int QZSemaphore::destroy() {
  return qz_wait::destroy_pair(&m_Cond, &m_Mutex, m_bReady);
}
