// The base actor as the health, look and rule tests use it: every rule is
// the base actor's own; only its actions are played the test's way (a
// fixed time each, none for the idle and dead stances, each recorded), and
// the fields the server would set are open to the test.
#pragma once

#include <utility>
#include <vector>

#include <string>

#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/GameActions.h"

namespace actortest {

class LiveActor : public BaseActor {
 public:
  static constexpr uint32_t kActionTime = 400;

  static LiveActor* create(uint64_t qwServerId, int nRace = 1, bool bMain = false) {
    LiveActor* a = new LiveActor(qwServerId, bMain);
    a->m_nRace = nRace;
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

  void setRace(int n) { m_nRace = n; }
  void setMain(bool b) { m_nMainActor = b ? 1 : 0; }
  void setLife(int nHp, int nMaxHp, int nMp = 0, int nMaxMp = 0) {
    m_nHP = nHp;
    m_nMaxHP = nMaxHp;
    m_nMP = nMp;
    m_nMaxMP = nMaxMp;
  }
  void setDied(bool b) { m_bDied = b; }
  void setCharName(const std::string& s) { m_szCharName = s; }
  bool isRefreshPending() const { return m_bRefreshPending; }

  std::vector<std::pair<int, int>> actions;

 protected:
  LiveActor(uint64_t qwServerId, bool bMain) : BaseActor(qwServerId) {
    m_nMainActor = bMain ? 1 : 0;
  }
};

}  // namespace actortest
