/*
 * Fills the low descriptor numbers with duplicates of /dev/null, since the system hands out the
 * lowest free number first. A constructor has no return value, so it stops early with either a
 * skip reason or an error text for the caller to check.
 */
#include "tests/support/HighDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
const rlim_t kWant = 1200;  // room for the held numbers and the test's own
const int kAbove = 1024;
}  // namespace

QZHighDescriptors::QZHighDescriptors() {
  if (getrlimit(RLIMIT_NOFILE, &m_old) != 0) {
    m_strError = std::string("getrlimit: ") + strerror(errno);
    return;
  }
  if (m_old.rlim_cur != RLIM_INFINITY && m_old.rlim_cur < kWant) {
    if (m_old.rlim_max != RLIM_INFINITY && m_old.rlim_max < kWant) {
      m_strSkip = "the descriptor limit " + std::to_string(m_old.rlim_max) + " is below " +
                  std::to_string(kWant);
      return;
    }
    // Only the soft limit changes; the hard limit is copied unchanged.
    rlimit raised = m_old;
    raised.rlim_cur = kWant;
    if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
      m_strSkip = "cannot raise the descriptor limit";
      return;
    }
    m_bRaised = true;
  }
  const int devnull = ::open("/dev/null", O_RDONLY);
  if (devnull < 0) {
    m_strError = std::string("open /dev/null: ") + strerror(errno);
    return;
  }
  m_fds.push_back(devnull);
  // Ends once a number of 1024 or more is held; numbers already open elsewhere are passed over.
  while (m_fds.back() < kAbove) {
    const int fd = ::dup(devnull);
    if (fd < 0) {
      m_strError = std::string("dup: ") + strerror(errno);
      return;
    }
    m_fds.push_back(fd);
  }
}

QZHighDescriptors::~QZHighDescriptors() {
  for (int fd : m_fds) ::close(fd);
  if (m_bRaised) setrlimit(RLIMIT_NOFILE, &m_old);
}
