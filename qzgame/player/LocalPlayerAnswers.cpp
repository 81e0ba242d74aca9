// The local player's side of the server's answers: the action result, a
// stop, and the server's correction of its cell.
#include "qzgame/actor/GameActions.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"

void LocalPlayer::actionAccepted(int nAction, uint32_t dwValue, bool bSuccess) {
  (void)nAction;
  (void)dwValue;
  (void)bSuccess;
  m_dwWaitDeadline = 0;
}

void LocalPlayer::actionRefused() {
  setCurrentXY(m_nConfirmedX, m_nConfirmedY);
  m_dwWaitDeadline = 0;
  m_nReadyEndTime = 0;
  m_nAttackIndex = 10000;  // ends any attack step list being played
  setAction(ACT_IDLE, getDirection());
}

void LocalPlayer::stopAction() {
  if (getNewMoveing()) {
    stopNewMove();
    setAction(ACT_IDLE, getDirection());
  }
  m_nPassiveDir = -1;
  s_btPassivePending = 0;
}

void LocalPlayer::onSyncCurrentXY(int x, int y) {
  endMove();
  setToIdleAction();
  m_nConfirmedX = x;
  m_nConfirmedY = y;
  onSetCurrentXY(x, y);
}
