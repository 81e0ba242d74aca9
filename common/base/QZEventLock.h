#pragma once
// An event with a signal count and a waiter count. A manual-reset event,
// once set, lets every waiter pass until reset(); an automatic-reset event
// lets one waiter pass per set(), and the last waiter to pass drops surplus
// signals. wait(ms): 0 passed, 1 time-out, -100 another failure.
#include <pthread.h>

class QZEventLock {
 public:
  static const int kManualSignaled = 0x0FFFFFFF;

  QZEventLock();
  QZEventLock(void* mutex_attributes, bool manual_reset, bool initial_state, char* name);
  ~QZEventLock();
  QZEventLock(const QZEventLock&) = delete;
  QZEventLock& operator=(const QZEventLock&) = delete;

  int create(void* mutex_attributes, bool manual_reset, bool initial_state, char* name);
  int set();
  int reset();
  int broadcast();
  int wait(unsigned ms);
  int destroy();

 private:
  int m_nWaiters;
  bool m_bManualReset;
  pthread_mutex_t m_Mutex;
  pthread_cond_t m_Cond;
  int m_nSignals;
  bool m_bReady;
};
