// The actor of the actor tests: every action it is given lasts a fixed time
// (kActionTime ms, none for the idle and dead stances), and it records the
// actions it played and the HP changes it was given.
#pragma once

#include <utility>
#include <vector>

#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/GameActions.h"

namespace actortest {

class TestActor : public BaseActor {
 public:
  static constexpr uint32_t kActionTime = 400;

  static TestActor* create(uint64_t qwServerId, bool bMain = false) {
    TestActor* a = new TestActor(qwServerId, bMain);
    if (!a->init()) {
      a->release();
      return nullptr;
    }
    a->autorelease();
    return a;
  }

  void onSetAction(int nAction, int nDirection) override {
    m_nAction = nAction;
    m_nDirection = nDirection;
    actions.push_back({nAction, nDirection});
    if (nAction != ACT_IDLE && nAction != ACT_DEAD) m_dwNextActionTime = getTime() + kActionTime;
  }
  void ChangeHP(int nDelta, BaseActor*, bool) override { hpChanges.push_back(nDelta); }
  void onChangeDescription(const CharDescription& desc) override { descriptions.push_back(&desc); }
  void onChangePropertys(const QZActorProperty& prop) override { properties.push_back(&prop); }

  void setDied(bool b) { m_bDied = b; }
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

  std::vector<std::pair<int, int>> actions;
  std::vector<int> hpChanges;
  std::vector<const CharDescription*> descriptions;
  std::vector<const QZActorProperty*> properties;

 private:
  TestActor(uint64_t qwServerId, bool bMain) : BaseActor(qwServerId) {
    m_nMainActor = bMain ? 1 : 0;
  }
};

}  // namespace actortest
