// The fixture of the actor rule tests: the world fixture with a real map,
// the UI atlases of the actor overlays, and LiveActors the test keeps.
#pragma once

#include <vector>

#include "../render/RenderTestSupport.h"
#include "ActorFixtures.h"
#include "LiveActor.h"
#include "platform/engine/AutoreleasePool.h"
#include "tests/worldsupport/WorldFixture.h"

namespace actortest {

class LiveActors : public worldtest::WorldFixture {
 protected:
  // A 64 x 64 view, the atlases and the map (30 x 30 open cells unless
  // given).
  void setUpWorld(const qztest::MapSpec& map = qztest::MapSpec::open(30, 30)) {
    rendertest::useView(64, 64);
    loadUIAtlases(m_Dir);
    loadMap(map);
  }
  void TearDown() override {
    for (BaseActor* a : m_vActors) a->release();
    m_vActors.clear();
    engine::AutoreleasePool::sharedPool()->clear();
    dropUIAtlases();
    WorldFixture::TearDown();
  }
  // A retained actor on cell (10, 10).
  LiveActor* actor(uint64_t id = 7, int race = 1, bool main = false) {
    LiveActor* a = LiveActor::create(id, race, main);
    a->retain();
    a->setCurrentXY(10, 10);
    m_vActors.push_back(a);
    return a;
  }
  // The world clock ms on, then one tick of the actor.
  void tick(BaseActor* a, uint32_t ms = 25) {
    m_pApp->advanceWorldTime(ms);
    a->tick(m_pApp->getWorldTime());
  }
  std::vector<BaseActor*> m_vActors;
};

}  // namespace actortest
