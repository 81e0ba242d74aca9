#pragma once
// A manual- or automatic-reset event with timed waits in milliseconds.
// wait(ms) gives 0 when the event was signalled, 1 when the time ran out;
// ms = 0xFFFFFFFF (-1) waits without limit. A manual-reset event stays
// signalled until reset(); an automatic-reset event lets one waiter pass per
// set(). set() may be called from any thread.
#include "common/base/QZMutex.h"

class QZEvent {
 public:
  explicit QZEvent(bool manual_reset = false, bool initial_state = false);
  ~QZEvent();
  QZEvent(const QZEvent&) = delete;
  QZEvent& operator=(const QZEvent&) = delete;

  int create(bool manual_reset, bool initial_state);
  void set();
  void reset();
  int wait(unsigned ms);
  int destroy();

 private:
  QZMutex m_Mutex;
  pthread_cond_t m_Cond;
  bool m_bSignaled;
  bool m_bManualReset;
  bool m_bCondReady;
};
