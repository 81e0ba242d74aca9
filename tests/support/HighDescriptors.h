#pragma once
// Makes the next descriptors the process opens have numbers above 1,024,
// the most a select() set can hold: raises the soft descriptor limit (within
// the hard limit) and holds descriptors up to that number. Everything is
// given back when the object goes away.
//
//   QZHighDescriptors high;
//   if (!high.skipReason().empty()) GTEST_SKIP() << high.skipReason();
//   ASSERT_TRUE(high.error().empty()) << high.error();
//   ... sockets made now are numbered above 1,024 ...
#include <sys/resource.h>

#include <string>
#include <vector>

class QZHighDescriptors {
 public:
  QZHighDescriptors();
  ~QZHighDescriptors();
  QZHighDescriptors(const QZHighDescriptors&) = delete;
  QZHighDescriptors& operator=(const QZHighDescriptors&) = delete;

  // Why the limit cannot be raised this far ("" when it could).
  const std::string& skipReason() const { return m_strSkip; }
  // What failed while the descriptors were taken ("" when none did).
  const std::string& error() const { return m_strError; }

 private:
  rlimit m_old;
  bool m_bRaised = false;
  std::vector<int> m_fds;
  std::string m_strSkip;
  std::string m_strError;
};
