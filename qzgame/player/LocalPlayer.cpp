/*
 * Covers the local player's creation, teardown and turn as main player, with the switch between
 * local and server combat. The local-logic flag is static and so shared by all instances, while
 * the buffs cleared on a change belong to the instance that setLocalLogic is called on. init
 * registers for actor deaths and the destructor undoes that.
 */
#include "qzgame/player/LocalPlayer.h"

#include "platform/engine/Array.h"
#include "platform/engine/NotificationCenter.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/world/QZCoreWorld.h"
#include "qzgame/world/QZGameWorld.h"

namespace {

constexpr int kStallBuffType = 163;  // holds thinking, path following and attacks

}  // namespace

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
  // The flag outlives the object, so it is reset here; if it was on, this also clears the buffs.
  setLocalLogic(false);
  cancelPadStart();
  // A later death notice must not reach a destroyed player.
  engine::NotificationCenter::sharedNotificationCenter()->removeObserver(this, "ACTOR_DIE");
  m_vMonsterNames.clear();
  releasePath();
  releaseSkills();
}

bool LocalPlayer::init() {
  if (!Human::init()) return false;
  m_bDied = false;
  m_dwWaitDeadline = 0;
  m_vMonsterNames.clear();
  releasePath();
  createSkillSubSystem();
  createSkillFlagSystem();
  createBuffSystem();
  createMoveSystem();
  engine::NotificationCenter::sharedNotificationCenter()->addObserver(
      this, static_cast<engine::SEL_CallFuncO>(&LocalPlayer::onActorDieBack), "ACTOR_DIE", nullptr);
  // Written directly, so unlike setLocalLogic this clears no buffs.
  s_btLocalLogic = 0;
  return true;
}

LocalPlayer* LocalPlayer::getMainPlayer() {
  return dynamic_cast<LocalPlayer*>(QZCoreWorld::getMainPlayer());
}

void LocalPlayer::setMainPlayer(LocalPlayer* pPlayer) {
  s_btLocalLogic = 0;
  BaseActor* pOld = QZCoreWorld::getMainPlayer();
  // Setting the current main player again must not take it out of the scene. The old player leaves
  // its parent while the world's holder still retains it, so the pointer stays valid until the
  // hand-over below.
  if (pOld != nullptr && pOld != pPlayer) {
    // A delayed pad start must not outlive the player's turn as the main one.
    if (LocalPlayer* pOldLocal = dynamic_cast<LocalPlayer*>(pOld)) pOldLocal->cancelPadStart();
    pOld->removeFromParent();
  }
  QZCoreWorld::setMainPlayer(pPlayer);
}

void LocalPlayer::setLocalLogic(bool bLocal) {
  // The local player's buffs of one mode do not carry into the other; the
  // mode it is in already keeps them.
  const uint8_t btLocal = bLocal ? 1 : 0;
  if (btLocal == s_btLocalLogic) return;
  // Cleared before the flag flips, so code that Clear runs still sees the mode being left.
  if (m_pBuffSystem != nullptr) m_pBuffSystem->Clear();
  s_btLocalLogic = btLocal;
}

uint64_t LocalPlayer::getTarget() const {
  BaseActor* pSelected = BaseActor::getSelectedActor();
  return pSelected != nullptr ? pSelected->getServerRecog() : 0;
}

void LocalPlayer::onChangeKeyBuffCount(QZDynamicBuff* pBuff, int nDelta) {
  // Both counters move together and Human's handling is skipped for this type. think reads the
  // first one to hold back passive attacking.
  if (pBuff != nullptr && pBuff->btType == kStallBuffType) {
    m_n163BuffCount += nDelta;
    m_nDenyAttackStateCount += nDelta;
    return;
  }
  Human::onChangeKeyBuffCount(pBuff, nDelta);
}
