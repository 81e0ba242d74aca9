#pragma once
// The AI of a trap: it picks no targets; when the local player stands on its
// cell and the trap may attack the player, the trap kills itself, and its
// death casts the skills of its "ai" row whose event is 1.
#include "qzgame/combat/QZAnimalAI.h"

class CTrapAI : public QZAnimalAI {
 public:
  void UpdateAI(uint32_t nNow) override;
  bool CheckEnemy() override { return false; }
};
