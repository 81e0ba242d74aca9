#pragma once
// Captures the lines written to the system log while the object lives (and
// silences their stderr echo unless asked to keep it).
//
//   QZLogCapture capture;
//   ...code that logs...
//   EXPECT_TRUE(capture.contains("ANDROID_E", "refused"));
#include <mutex>
#include <string>
#include <vector>

class QZLogCapture {
 public:
  struct Line {
    int priority;
    std::string tag;
    std::string text;
  };

  explicit QZLogCapture(bool echo = false);
  ~QZLogCapture();
  QZLogCapture(const QZLogCapture&) = delete;
  QZLogCapture& operator=(const QZLogCapture&) = delete;

  std::vector<Line> lines() const;
  // Lines under tag (any tag when empty) whose text holds part.
  int count(const std::string& tag, const std::string& part) const;
  bool contains(const std::string& tag, const std::string& part) const {
    return count(tag, part) > 0;
  }
  void clear();

 private:
  mutable std::mutex m_lock;
  std::vector<Line> m_lines;
};
