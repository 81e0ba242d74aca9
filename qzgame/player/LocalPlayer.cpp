#include "qzgame/player/LocalPlayer.h"

#include "qzgame/world/QZCoreWorld.h"

uint8_t LocalPlayer::AutoPick = 1;
uint8_t LocalPlayer::MagicLock = 1;
uint8_t LocalPlayer::SKILL_CONFIG_DS_SZ = 1;
uint8_t LocalPlayer::SKILL_CONFIG_DS_KD = 1;
uint8_t LocalPlayer::SKILL_CONFIG_FS_KD = 1;
uint8_t LocalPlayer::SKILL_CONFIG_DS_YS = 0;
uint8_t LocalPlayer::SKILL_CONFIG_FS_KJ = 0;
uint8_t LocalPlayer::SKILL_CONFIG_ZS_LH = 0;
uint8_t LocalPlayer::SKILL_CONFIG_ZS_BY = 0;

uint8_t LocalPlayer::s_btLocalLogic = 0;
uint8_t LocalPlayer::s_btPassivePending = 0;

LocalPlayer* LocalPlayer::createLocalPlayer(uint64_t qwServerId) {
  return initAutoreleased(new LocalPlayer(qwServerId));
}

LocalPlayer::LocalPlayer(uint64_t qwServerId)
    : Human(qwServerId), m_nAttackMode(0), m_nPassiveDir(-1), m_dwWaitDeadline(0) {
  m_nMainActor = 1;
}

LocalPlayer::~LocalPlayer() {
  setLocalLogic(false);
  m_vMonsterNames.clear();
}

bool LocalPlayer::init() {
  if (!Human::init()) return false;
  m_bDied = false;
  m_dwWaitDeadline = 0;
  m_vMonsterNames.clear();
  createSkillSubSystem();
  createSkillFlagSystem();
  s_btLocalLogic = 0;
  return true;
}

LocalPlayer* LocalPlayer::getMainPlayer() {
  return dynamic_cast<LocalPlayer*>(QZCoreWorld::getMainPlayer());
}

void LocalPlayer::setMainPlayer(LocalPlayer* pPlayer) {
  s_btLocalLogic = 0;
  BaseActor* pOld = QZCoreWorld::getMainPlayer();
  if (pOld != nullptr && pOld != pPlayer) pOld->removeFromParent();
  QZCoreWorld::setMainPlayer(pPlayer);
}

void LocalPlayer::setLocalLogic(bool bLocal) {
  // The buff system, once the combat systems exist, is emptied on a change.
  s_btLocalLogic = bLocal ? 1 : 0;
}
