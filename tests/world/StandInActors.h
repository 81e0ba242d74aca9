// The actors of the world tests: the actor tests' live actor (the base
// actor's own rules, each action lasting a fixed time and recorded) with
// its queues open, made by the world for every class whose own actor is not
// given (the makers are put back after each test).
#pragma once

#include <vector>

#include "qzgame/world/QZGameWorld.h"
#include "tests/actor/LiveActor.h"

namespace worldtest {

class StandInActor : public actortest::LiveActor {
 public:
  static BaseActor* make(unsigned long long qwId) { return create(qwId, false); }
  static BaseActor* makeMain(unsigned long long qwId) { return create(qwId, true); }
  static StandInActor* create(unsigned long long qwId, bool bMain) {
    StandInActor* a = new StandInActor(qwId, bMain);
    if (!a->init()) {
      a->release();
      return nullptr;
    }
    a->autorelease();
    return a;
  }

  const std::vector<ActorMessage>& actionQueue() const { return m_qActionMsgs; }
  const std::vector<ActorMessage>& actorQueue() const { return m_qActorMsgs; }
  // Whether any recorded action is this one.
  bool played(int nAction) const {
    for (const auto& a : actions)
      if (a.first == nAction) return true;
    return false;
  }

 private:
  StandInActor(unsigned long long qwId, bool bMain) : LiveActor(qwId, bMain) {}
};

// The queues of any actor.
struct ActorQueues : BaseActor {
  static const std::vector<ActorMessage>& action(const BaseActor* a) {
    return a->*(&ActorQueues::m_qActionMsgs);
  }
  static const std::vector<ActorMessage>& actor(const BaseActor* a) {
    return a->*(&ActorQueues::m_qActorMsgs);
  }
};

// Stands the test actor in for the player characters, NPCs, transfer
// points, queens and monsters (the local player, plain actors and plants
// are the real ones); restores the makers on scope end.
class StandInMakers {
 public:
  StandInMakers() {
    for (int i = 0; i < QZGameWorld::kActorClassCount; ++i) {
      auto c = QZGameWorld::ActorClass(i);
      m_saved[i] = QZGameWorld::getActorMaker(c);
      if (c != QZGameWorld::kMainPlayerClass && c != QZGameWorld::kPlainClass &&
          c != QZGameWorld::kPlantClass)
        QZGameWorld::setActorMaker(c, &StandInActor::make);
    }
  }
  ~StandInMakers() {
    for (int i = 0; i < QZGameWorld::kActorClassCount; ++i)
      QZGameWorld::setActorMaker(QZGameWorld::ActorClass(i), m_saved[i]);
  }

 private:
  QZGameWorld::ActorMaker m_saved[QZGameWorld::kActorClassCount];
};

}  // namespace worldtest
