// The local player's side of the server's answers: the action result, a
// stop, and the server's correction of its cell.
#include "qzgame/actor/GameActions.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"

void LocalPlayer::actionAccepted(int nAction, uint32_t dwValue, bool bSuccess) {
  (void)nAction;
  (void)dwValue;
  m_dwWaitDeadline = 0;
  if (m_pWaitingSkill != nullptr) useSkillResult(bSuccess);
}

void LocalPlayer::actionRefused() {
  CombatHold<LocalPlayer> self(this);  // a ride's path ends, which the scripts are told of
  setCurrentXY(m_nConfirmedX, m_nConfirmedY);
  m_dwWaitDeadline = 0;
  clearReadyEndTime();
  m_nAttackIndex = 10000;
  if (isBarrierFreeRide()) abortFindPath();
  setAction(0, getDirection());
  if (m_pWaitingSkill != nullptr || m_pPrepareSkill != nullptr) useSkillResult(false);
}

void LocalPlayer::stopAction() {
  if (getNewMoveing()) {
    stopNewMove();
    setAction(0, getDirection());
  }
  m_nNextActionType = 0;
  m_bPassiveMoving = false;
  m_bPassiveFirstStep = false;
  m_bPassiveAttacking = false;
  m_bAttackTarget = false;
  if (m_bChasePath) abortFindPath();  // which ends the chase
}

void LocalPlayer::onSyncCurrentXY(int x, int y) {
  if (moving()) endMove();
  setAction(0, getDirection());
  m_nConfirmedX = x;
  m_nConfirmedY = y;
  if (GameMap::shareInstance()->isLoadingMap()) {
    onSetCurrentXY(x, y);
    return;
  }
  const bool bPath = m_bUnderPath;
  if (bPath) suspendFindPath();
  onSetCurrentXY(x, y);
  if (bPath) resumeFindPath();
}
