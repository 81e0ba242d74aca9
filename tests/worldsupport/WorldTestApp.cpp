/*
 * Runs the core's test application on a stepped clock and sends each server message down one of
 * two paths: through the world library's routing when a world is set, else through the base class
 * and, if switched on, to a Lua function. The same world pointer decides who answers for the game
 * world and its time.
 */
#include "tests/worldsupport/WorldTestApp.h"

#include "common/base/QZStreamBuffer.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzcore/core/qzTimeSystem.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgame/world/QZWorldRouting.h"

namespace worldtest {

detail::SteppedClock::SteppedClock(uint32_t nStart) {
  appClock() = nStart;
  QZTimeSystem::setClockForTest(&qztest::steppedClock);
}

// As the first base of WorldTestApp this is destroyed last, so the core's destructor still runs on
// the stepped clock.
detail::SteppedClock::~SteppedClock() {
  QZTimeSystem::setClockForTest(nullptr);
}

WorldTestApp::WorldTestApp(uint32_t nAppClock) : detail::SteppedClock(nAppClock) {}

WorldTestApp::~WorldTestApp() = default;

QZCoreWorld* WorldTestApp::getGameWorld() {
  return m_pRouteWorld != nullptr ? m_pRouteWorld : m_pWorld;
}

uint32_t WorldTestApp::getWorldTime() {
  return m_pRouteWorld != nullptr ? m_pRouteWorld->getWorldTime() : worldTime;
}

bool routeServerMessage(QZGameWorld* pWorld, QZStreamBuffer* pMsg, int* pLeft) {
  return qzworld::routeServerMessage(pWorld, pMsg, pLeft);
}

void WorldTestApp::onServerMessage(QZStreamBuffer* pMsg) {
  if (pMsg == nullptr) return;
  serverBytes.emplace_back(pMsg->get_data_ptr(), size_t(pMsg->get_data_size()));
  if (m_pRouteWorld != nullptr) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pMsg->get_data_ptr());
    const int n = pMsg->get_data_size();
    // A byte the message is too short to have is recorded as -1: the single byte 4 gives category
    // 4, sub-id -1, size 1.
    messages.push_back({n > 0 ? p[0] : -1, n > 1 ? p[1] : -1, n});
    int nLeft = 0;
    if (routeServerMessage(m_pRouteWorld, pMsg, &nLeft))
      scriptCalls.push_back(std::to_string(messages.back().category) + "." +
                            std::to_string(messages.back().subId) + ":" + std::to_string(nLeft));
    return;
  }
  qztest::TestCoreApp::onServerMessage(pMsg);  // reads the category and the sub-id
  if (!m_bToScripts) return;
  const Message& m = messages.back();
  callGlobalLuaFunction("onServerMessage", "iip>", m.category, m.subId, static_cast<void*>(pMsg));
}

}  // namespace worldtest
