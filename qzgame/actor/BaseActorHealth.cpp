// Health, damage display and motion of the base actor: the operations the
// tick and the message table call. Their rules come with the health and
// motion code; until then they change nothing but the bar's visibility.
#include "qzgame/actor/BaseActor.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"

void BaseActor::ChangeHP(int nDelta, BaseActor* pAttacker, bool bFlag) {
  (void)nDelta;
  (void)pAttacker;
  (void)bFlag;
}

void BaseActor::ChangeMP(int nDelta) {
  (void)nDelta;
}

void BaseActor::healthSpellChanged(int nDelta, bool bFlag) {
  (void)nDelta;
  (void)bFlag;
}

void BaseActor::die() {}

void BaseActor::relive() {}

void BaseActor::makeDamageEffect(int nValue, bool bFlag1, bool bFlag2, int nValue2, bool bExp,
                                 bool bCrit) {
  (void)nValue;
  (void)bFlag1;
  (void)bFlag2;
  (void)nValue2;
  (void)bExp;
  (void)bCrit;
}

void BaseActor::doMakeDamageEffect() {}

void BaseActor::setProgressBarVisible(bool bVisible) {
  if (m_pHPBar) m_pHPBar->setVisible(bVisible);
}

void BaseActor::jumpTo(int x, int y, bool bParabola, int nSteps, int nValue) {
  (void)x;
  (void)y;
  (void)bParabola;
  (void)nSteps;
  (void)nValue;
}

void BaseActor::runJump() {}

void BaseActor::onRunJump() {}

void BaseActor::onEndJump() {}

void BaseActor::runSprint() {}

void BaseActor::onRunSprint() {}

void BaseActor::onEndSprint() {}
