// A test application on the core: records every server message and the
// order of the frame's work, with a settable world time. The frame clock is
// stepped through the time system's seam.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/QZStreamBuffer.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzGlobalSchedule.h"
#include "qzcore/core/qzTimeSystem.h"

namespace qztest {

struct FrameLog {
  std::vector<std::string> lines;
  void add(const std::string& what, uint32_t t) { lines.push_back(what + "@" + std::to_string(t)); }
};

// The stepped millisecond clock the tests drive.
inline uint32_t& steppedNow() {
  static uint32_t s_now = 0;
  return s_now;
}
inline uint32_t steppedClock() {
  return steppedNow();
}

class TestCoreApp : public QZCoreApp {
 public:
  struct Message {
    int category;
    int subId;
    int size;
  };

  explicit TestCoreApp(FrameLog* log = nullptr) : m_pLog(log) { g_pCoreApp = this; }
  ~TestCoreApp() override {
    if (g_pCoreApp == this) g_pCoreApp = nullptr;
    release();
    QZGlobalSchedule::stop();
  }

  void start() override {}
  void onServerMessage(QZStreamBuffer* pMsg) override {
    Message m;
    m.size = pMsg->get_data_size();
    m.category = pMsg->is_read_able() ? pMsg->readUnsignedChar() : -1;
    m.subId = pMsg->is_read_able() ? pMsg->readUnsignedChar() : -1;
    messages.push_back(m);
    if (m_pLog)
      m_pLog->add("msg " + std::to_string(m.category) + "." + std::to_string(m.subId), getTime());
  }
  void onRender() override {}
  void onExit() override {}
  uint32_t getWorldTime() override { return worldTime; }
  QZCoreWorld* getGameWorld() override { return nullptr; }
  engine::Scene* getScene() override { return nullptr; }

  // One frame, the clock stepped by ms first.
  void frame(uint32_t ms) {
    steppedNow() += ms;
    update();
  }

  std::vector<Message> messages;
  uint32_t worldTime = 0;

 private:
  FrameLog* m_pLog;
};

}  // namespace qztest
