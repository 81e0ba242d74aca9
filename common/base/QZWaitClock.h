#pragma once
// Deadlines for the timed waits of the events and semaphores. Conditions are
// created on the monotonic clock, so a change of the wall clock neither
// shortens nor stretches a wait.
#include <pthread.h>
#include <time.h>

namespace qz_wait {

const unsigned kForever = 0xFFFFFFFFu;

// Initialises a condition variable that times out on the monotonic clock.
int init_condition(pthread_cond_t* cond);

// The absolute deadline ms milliseconds from now.
timespec deadline_after(unsigned ms);

// One wait on the condition (mutex held): until the deadline, or without
// one when `forever`. The result of pthread_cond_(timed)wait.
int wait_once(pthread_cond_t* cond, pthread_mutex_t* mutex, bool forever, const timespec& deadline);

// Destroys a condition and its mutex once they are ready (0 when not): -3
// while threads still wait on the condition (both are kept, `ready` stays
// true), else 0, or -100 when the condition failed; `ready` becomes false.
int destroy_pair(pthread_cond_t* cond, pthread_mutex_t* mutex, bool& ready);

}  // namespace qz_wait
