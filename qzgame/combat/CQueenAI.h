#pragma once
// The AI of a queen: it fights enemies inside its master's guard circle
// (5 cells), jumps next to its master when it lags beyond its transfer
// distance, walks back beyond its follow distance, and wanders near the
// master otherwise. Without a living master it does nothing.
#include "qzgame/combat/QZAnimalAI.h"

class CQueenAI : public QZAnimalAI {
 public:
  void UpdateAI(uint32_t nNow) override;
  void initialize(DSLData* pRow) override;
  bool CheckEnemy() override;
  uint8_t getTransferDis() const { return m_btTransferDis; }
  uint8_t getFollowDis() const { return m_btFollowDis; }
  int getWanderX() const { return m_nWanderX; }
  int getWanderY() const { return m_nWanderY; }

 private:
  BaseActor* master() const;
  bool cellTaken(int x, int y);

  uint8_t m_btTransferDis = 0;
  uint8_t m_btFollowDis = 1;
  int32_t m_nWanderX = 0;
  int32_t m_nWanderY = 0;
};
