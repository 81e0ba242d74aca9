#pragma once
// A transfer point (race 9): its body and an effect animation from the two
// halves of the property's model id (low 16 bits the body, high 16 bits an
// entry of "clientdata/effect"); the effect bobs between y -18 and -22
// every 400 ms.
#include <cstdint>

#include "qzgame/actor/BaseActor.h"

class StdTransfer : public BaseActor {
 public:
  static constexpr uint32_t kBobPeriod = 400;

  // Constructs with the server id and runs init; autoreleased, or null.
  static StdTransfer* createTransfer(uint64_t qwServerId);
  explicit StdTransfer(uint64_t qwServerId);
  ~StdTransfer() override;

  void onTick(uint32_t nNow) override;
  void onChangePropertys(const QZActorProperty& prop) override;

  MDPAnimation* getEffect() const { return m_pEffect; }
  uint32_t getEffectId() const { return m_dwEffectId; }

 protected:
  MDPAnimation* m_pEffect;
  uint32_t m_dwEffectId;
  uint32_t m_dwNextBobTime;
  int32_t m_nBobOffset;
};
