#include "tests/worldsupport/WorldTestApp.h"

#include "common/base/QZStreamBuffer.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzcore/core/qzTimeSystem.h"

namespace worldtest {

detail::SteppedClock::SteppedClock(uint32_t nStart) {
  appClock() = nStart;
  QZTimeSystem::setClockForTest(&qztest::steppedClock);
}

detail::SteppedClock::~SteppedClock() {
  QZTimeSystem::setClockForTest(nullptr);
}

WorldTestApp::WorldTestApp(uint32_t nAppClock) : detail::SteppedClock(nAppClock) {}

WorldTestApp::~WorldTestApp() = default;

void WorldTestApp::onServerMessage(QZStreamBuffer* pMsg) {
  if (pMsg == nullptr) return;
  serverBytes.emplace_back(pMsg->get_data_ptr(), size_t(pMsg->get_data_size()));
  qztest::TestCoreApp::onServerMessage(pMsg);  // reads the category and the sub-id
  if (!m_bToScripts) return;
  const Message& m = messages.back();
  callGlobalLuaFunction("onServerMessage", "iip>", m.category, m.subId, static_cast<void*>(pMsg));
}

}  // namespace worldtest
