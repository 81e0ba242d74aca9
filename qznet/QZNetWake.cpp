#include "qznet/QZNetWake.h"

#include <errno.h>
#include <stdint.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "qznet/QZNetLog.h"

QZNetWake::QZNetWake() : m_nFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (m_nFd < 0) qznet_log().error(" ... QZNetWake: no wake-up descriptor, errno = %d", errno);
}

QZNetWake::~QZNetWake() {
  if (m_nFd >= 0) ::close(m_nFd);
}

void QZNetWake::signal() {
  if (m_nFd < 0) return;
  const uint64_t one = 1;
  // EAGAIN only when the counter is at its limit: the waiter is woken anyway.
  while (::write(m_nFd, &one, sizeof(one)) < 0 && errno == EINTR) {
  }
}

void QZNetWake::drain() {
  if (m_nFd < 0) return;
  uint64_t count;
  while (::read(m_nFd, &count, sizeof(count)) < 0 && errno == EINTR) {
  }
}
