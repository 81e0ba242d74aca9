// A wake-up descriptor (eventfd) for a thread that waits in poll: any thread
// signals it, the waiting thread polls its descriptor for reading and drains
// it. Signals never get lost: one that comes before the wait makes the wait
// return at once.
#pragma once

class QZNetWake {
 public:
  QZNetWake();
  ~QZNetWake();
  QZNetWake(const QZNetWake&) = delete;
  QZNetWake& operator=(const QZNetWake&) = delete;

  bool isOpen() const { return m_nFd >= 0; }
  // The descriptor to poll for reading; -1 when it could not be created.
  int fd() const { return m_nFd; }
  // Any thread: wakes the waiting thread (or its next wait).
  void signal();
  // The waiting thread: takes every signal given so far.
  void drain();

 private:
  int m_nFd;
};
