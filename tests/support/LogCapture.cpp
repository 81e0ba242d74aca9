/*
 * Collects log lines through a hook installed in SystemLog, with a mutex around the list so that
 * logging and reading may overlap.
 */
#include "tests/support/LogCapture.h"

#include "platform/log/SystemLog.h"

QZLogCapture::QZLogCapture(bool echo) {
  SystemLog::set_echo(echo);
  SystemLog::set_hook([this](int priority, const char* tag, const char* text) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.push_back(Line{priority, tag, text});
  });
}

QZLogCapture::~QZLogCapture() {
  // The hook holds this object's address, so it goes before the members do.
  SystemLog::set_hook(nullptr);
  SystemLog::set_echo(true);
}

// Returns a copy, which the caller can walk without the lock.
std::vector<QZLogCapture::Line> QZLogCapture::lines() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lines;
}

int QZLogCapture::count(const std::string& tag, const std::string& part) const {
  std::lock_guard<std::mutex> guard(m_lock);
  int n = 0;
  for (const Line& line : m_lines)
    if ((tag.empty() || line.tag == tag) && line.text.find(part) != std::string::npos) ++n;
  return n;
}

void QZLogCapture::clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_lines.clear();
}
