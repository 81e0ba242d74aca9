// The actor of the actor tests: it plays its actions as LiveActor does (a
// fixed time each, each recorded) and records the HP changes, descriptions
// and property records it is given instead of applying them.
#pragma once

#include <utility>
#include <vector>

#include "LiveActor.h"

namespace actortest {

class TestActor : public LiveActor {
 public:
  static TestActor* create(uint64_t qwServerId, bool bMain = false) {
    TestActor* a = new TestActor(qwServerId, bMain);
    if (!a->init()) {
      a->release();
      return nullptr;
    }
    a->autorelease();
    return a;
  }

  void ChangeHP(int nDelta, BaseActor*, bool) override { hpChanges.push_back(nDelta); }
  void onChangeDescription(const CharDescription& desc) override { descriptions.push_back(&desc); }
  void onChangePropertys(const QZActorProperty& prop) override { properties.push_back(prop); }

  void setMaxHp(int n) { m_nMaxHP = n; }
  void setMaxMp(int n) { m_nMaxMP = n; }
  uint32_t getFadeTime() const { return m_dwFadeTime; }
  uint32_t getPrepareEndTime() const { return m_dwPrepareEndTime; }
  bool isSprinting() const { return m_bSprinting; }
  const std::vector<uint8_t>& sprintDirs() const { return m_vSprintDirs; }
  // The last action played, or (-2, -2).
  std::pair<int, int> last() const {
    return actions.empty() ? std::make_pair(-2, -2) : actions.back();
  }

  std::vector<int> hpChanges;
  std::vector<const CharDescription*> descriptions;
  std::vector<QZActorProperty> properties;  // the records applied, as applied

 private:
  TestActor(uint64_t qwServerId, bool bMain) : LiveActor(qwServerId, bMain) {}
};

}  // namespace actortest
