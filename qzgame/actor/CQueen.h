#pragma once
// The queen (race 21): a monster with a second label line above its name,
// the queen rows of the action tables (row body - 1), the "queen" package,
// and one ready stance after every attack.
#include <cstdint>

#include "qzgame/actor/StdMonster.h"

class CQueen : public StdMonster {
 public:
  // Constructs with the server id and runs init; autoreleased, or null.
  static CQueen* createQueen(uint64_t qwServerId);
  explicit CQueen(uint64_t qwServerId);
  ~CQueen() override;

  // The title label, the monster's init, the owner's bar image, the bar
  // shown.
  bool init() override;
  // Entry n of "queen".
  MDPFrameCache* onGetBodyMovieByDirectory(int nId) override;
  // After an attack: ACT_READY once instead of idling.
  void onSetToIdleAction() override;
  void onSetAction(int nAction, int nDirection) override;
  void delayForNameChanged() override;
  void onUpdateNameOffset() override;

  CNameLabel* getTitleLabel() const { return m_pTitleLabel; }
  // -1 after an attack until the next idle request, else 0.
  int getReadyMarker() const { return m_nReadyMarker; }

 protected:
  void onAttackActionSet() override { m_nReadyMarker = -1; }

  CNameLabel* m_pTitleLabel;
  int32_t m_nReadyMarker;
};
