#pragma once
// The application of the world tests: the core's test application
// (tests/core/TestCoreApp.h: recorded server messages, frame(ms)) with the
// time system's millisecond clock stepped by the test through
// QZTimeSystem::setClockForTest, and a world clock the test sets.
//
//   worldtest::WorldTestApp app;      // g_pCoreApp = &app
//   app.setWorldTime(1000);           // what getWorldTime answers
//   app.frame(25);                    // app clock + 25 ms, one core frame
//
// Server messages handed to onServerMessage (the synthetic ones of the
// actors) are recorded whole (serverBytes) and, once routeToScripts is on,
// handed to the script function "onServerMessage" (category, sub-id, the
// buffer after the two bytes), as the application's router will.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/core/TestCoreApp.h"

namespace worldtest {

// The stepped millisecond clock behind the time system while an app lives.
inline uint32_t& appClock() {
  return qztest::steppedNow();
}

namespace detail {
// Installs the stepped clock before the core's constructor reads it.
struct SteppedClock {
  explicit SteppedClock(uint32_t nStart);
  ~SteppedClock();
};
}  // namespace detail

class WorldTestApp : private detail::SteppedClock, public qztest::TestCoreApp {
 public:
  explicit WorldTestApp(uint32_t nAppClock = 100000);
  ~WorldTestApp() override;

  QZCoreWorld* getGameWorld() override { return m_pWorld; }
  void onServerMessage(QZStreamBuffer* pMsg) override;

  void setWorldTime(uint32_t t) { worldTime = t; }
  void advanceWorldTime(uint32_t ms) { worldTime += ms; }
  void setGameWorld(QZCoreWorld* pWorld) { m_pWorld = pWorld; }
  void routeToScripts(bool bOn) { m_bToScripts = bOn; }

  std::vector<std::string> serverBytes;  // every message, category byte first

 private:
  QZCoreWorld* m_pWorld = nullptr;
  bool m_bToScripts = false;
};

}  // namespace worldtest
