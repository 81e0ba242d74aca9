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

}  // namespace qz_wait
