/*
 * Creates condition variables, computes deadlines for them and tears them down; init_condition and
 * deadline_after must use the same clock, or timed waits would compare unrelated times.
 */
#include "common/base/QZWaitClock.h"

#include <cerrno>

namespace qz_wait {

int init_condition(pthread_cond_t* cond) {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  const int r = pthread_cond_init(cond, &attr);
  pthread_condattr_destroy(&attr);
  return r;
}

timespec deadline_after(unsigned ms) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += ms / 1000;
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  // From 10.8 s, 1500 ms gives 11 s and 1,300,000,000 ns, carried to 12.3 s. The carry is needed
  // because timed waits reject nanoseconds of a full second or more.
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

int wait_once(pthread_cond_t* cond, pthread_mutex_t* mutex, bool forever,
              const timespec& deadline) {
  return forever ? pthread_cond_wait(cond, mutex) : pthread_cond_timedwait(cond, mutex, &deadline);
}

int destroy_pair(pthread_cond_t* cond, pthread_mutex_t* mutex, bool& ready) {
  if (!ready) return 0;
  const int r = pthread_cond_destroy(cond);
  if (r == EBUSY) return -3;
  pthread_mutex_destroy(mutex);
  ready = false;
  return r == 0 ? 0 : -100;
}

}  // namespace qz_wait
