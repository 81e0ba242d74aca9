#pragma once
// A plain (not recursive) POSIX mutex.
// Results: 0 success, -4 invalid mutex, -5/-6 deadlock, -100 other failure.
#include <pthread.h>

class QZMutex {
 public:
  QZMutex();
  ~QZMutex();
  QZMutex(const QZMutex&) = delete;
  QZMutex& operator=(const QZMutex&) = delete;

  int lock();
  int unlock();
  // 1 when the mutex was taken (the caller then unlocks it), 0 when it is
  // busy or the attempt failed.
  int try_lock();

  pthread_mutex_t* native() { return &m_mutex; }

 private:
  pthread_mutex_t m_mutex;
};
