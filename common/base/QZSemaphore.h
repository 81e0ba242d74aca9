#pragma once
// A counting semaphore with a maximum count.
// wait(ms): 0 when a unit was taken, 1 on time-out, -100 on another failure.
// release(n): 0, -2 when n <= 0, -100 when waking the waiters fails.
#include <pthread.h>

class QZSemaphore {
 public:
  QZSemaphore(void* mutex_attributes, unsigned initial_count, unsigned max_count, char* name);
  ~QZSemaphore();
  QZSemaphore(const QZSemaphore&) = delete;
  QZSemaphore& operator=(const QZSemaphore&) = delete;

  int wait(unsigned ms);
  int release(int n);
  int increase() { return wait(0xFFFFFFFFu); }  // takes one unit
  int decrease() { return release(1); }         // gives one back
  // -3 when the condition is still in use, -100 on another failure, else 0.
  int destroy();

 private:
  unsigned m_nCount;
  pthread_mutex_t m_Mutex;
  pthread_cond_t m_Cond;
  unsigned m_nMaxCount;
  bool m_bReady;
};
