/*
 * Wraps the pthread calls and turns their error numbers into small negative results; try_lock()
 * instead gives 1 for success, so its result must not be tested like that of lock().
 */
#include "common/base/QZMutex.h"

#include <cerrno>

QZMutex::QZMutex() {
  pthread_mutex_init(&m_mutex, nullptr);
}

QZMutex::~QZMutex() {
  pthread_mutex_destroy(&m_mutex);
}

int QZMutex::lock() {
  switch (pthread_mutex_lock(&m_mutex)) {
    case 0:
      return 0;
    case EINVAL:
      return -4;
    case EDEADLK:
      return -5;
    default:
      return -100;
  }
}

int QZMutex::unlock() {
  switch (pthread_mutex_unlock(&m_mutex)) {
    case 0:
      return 0;
    case EINVAL:
      return -4;
    case EPERM:
      return -6;
    default:
      return -100;
  }
}

int QZMutex::try_lock() {
  return pthread_mutex_trylock(&m_mutex) == 0 ? 1 : 0;
}
