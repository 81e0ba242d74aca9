#include "tests/worldsupport/WorldTestApp.h"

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

}  // namespace worldtest
