#pragma once
// The AI of a tower: the monster AI fighting monsters only, within its
// watch distance; with nothing to fight it marches towards the goal cell of
// its row's "movePath".
#include "qzgame/combat/QZAnimalAI.h"

class CTowerAI : public QZAnimalAI {
 public:
  void initialize(DSLData* pRow) override;
  bool CheckEnemy() override;
  int getGoalX() const { return m_nGoalX; }
  int getGoalY() const { return m_nGoalY; }

 protected:
  void ThinkWithoutTarget(uint32_t nNow) override;

 private:
  int32_t m_nGoalX = 0;
  int32_t m_nGoalY = 0;
};
