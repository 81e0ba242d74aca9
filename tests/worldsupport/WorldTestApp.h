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
// Server messages handed to onServerMessage (from the network pump and the
// synthetic ones of the actors) are recorded whole (serverBytes). Without a
// world, once routeToScripts is on, they go to the script function
// "onServerMessage" (category, sub-id, the buffer after the two bytes).
//
// With a world (useWorld) the application routes as the game application
// does: categories 0, 4 and 5 go to the world's handlers and reach the
// scripts only when the handler answers 0; 15 and 35 go to their handlers
// and always reach the scripts, every other category only the scripts.
// getWorldTime and getGameWorld then answer from the world.
//
//   app.useWorld(QZGameWorld::shareInstance());
//   app.addTicker(QZGameWorld::shareInstance());
//   app.frame(25);   // pump: handlers, scripts; then the world's tick
#include <cstdint>
#include <string>
#include <vector>

#include "tests/core/TestCoreApp.h"

class QZGameWorld;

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

  QZCoreWorld* getGameWorld() override;
  uint32_t getWorldTime() override;
  void onServerMessage(QZStreamBuffer* pMsg) override;

  void setWorldTime(uint32_t t) { worldTime = t; }
  void advanceWorldTime(uint32_t ms) { worldTime += ms; }
  void setGameWorld(QZCoreWorld* pWorld) { m_pWorld = pWorld; }
  void routeToScripts(bool bOn) { m_bToScripts = bOn; }
  // Routes messages through the world and answers the clocks from it
  // (null: back to the settable world clock).
  void useWorld(QZGameWorld* pWorld) { m_pRouteWorld = pWorld; }

  std::vector<std::string> serverBytes;  // every message, category byte first
  // With a world: each message handed to the scripts, as
  // "category.sub-id:unread bytes".
  std::vector<std::string> scriptCalls;

 private:
  QZCoreWorld* m_pWorld = nullptr;
  QZGameWorld* m_pRouteWorld = nullptr;
  bool m_bToScripts = false;
};

// The game application's routing of one message: the world library's
// (qzworld::routeServerMessage). True when the scripts were called.
// pLeft: the unread bytes the scripts were given.
bool routeServerMessage(QZGameWorld* pWorld, QZStreamBuffer* pMsg, int* pLeft = nullptr);

}  // namespace worldtest
