// The local player's control loop: whenever its current action has played
// out it decides (think), acts on itself (doNextAction), sends the request
// and, after an attack, a cast or a collect, waits for the server's answer
// or at most kAnswerWaitMs of ticks.
#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/QZUserSkill.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgame/world/QZFire.h"
#include "qzgame/world/QZMsgSender.h"

// ---- the loop ----

void LocalPlayer::onTick(uint32_t nNow) {
  // Stored first, so decisions made during Human::onTick count from this tick.
  m_dwTickTime = nNow;
  // The signed difference survives the wrap of the tick counter: with now 0xFFFFFF00 and deadline
  // 0x100 it is -512, so the wait goes on, where a plain comparison would end it at once.
  if (m_dwWaitDeadline != 0 && int32_t(nNow - m_dwWaitDeadline) >= 0) m_dwWaitDeadline = 0;
  Human::onTick(nNow);
}

void LocalPlayer::onSetToIdleAction() {
  // No decision is made while an answer is awaited, after death or during the ready hold. The next
  // action is zeroed first so an old choice is not repeated; if think picks nothing or
  // doNextAction returns 0, Human's idle handling follows.
  if (m_dwWaitDeadline == 0 && !isDied() && getReadyEndTime() == 0) {
    m_nNextActionType = 0;
    think();
    if (m_nNextActionType != 0 && doNextAction()) return;
  }
  Human::onSetToIdleAction();
}

// Tries activities in a fixed order: requested skill, passive attacking, pad step, attack target,
// prepared skill, path. An early return leaves the later ones for another decision. Automatic
// fighting runs first without returning, so what it sets up can be taken up by the steps below.
void LocalPlayer::think() {
  if (getPassengger() || GameMap::shareInstance()->isLoadingMap() || HasState(9)) return;
  if (m_bAutoFighting) autoFight();
  if (m_pRequestSkill != nullptr && thinkRequestedSkill()) return;
  if (m_bPassiveAttacking && m_n163BuffCount == 0) {
    doPassiveAttacking();
    return;
  }
  if (m_bPassiveMoving && !moving()) {
    if (padStep()) return;
  }
  BaseActor* pSelected = BaseActor::getSelectedActor();
  // Skipped while a skill is being prepared, so the attack does not cut it short, and when the
  // player has selected itself.
  if (m_bAttackTarget && m_pPrepareSkill == nullptr && pSelected != this) {
    if (pSelected == nullptr) {
      m_bAttackTarget = false;
    } else if (pSelected->isDied()) {
      BaseActor::setSelectedActor(nullptr);
      m_bAttackTarget = false;
    } else {
      tryAttackActor(pSelected);
    }
    return;
  }
  if (m_pPrepareSkill != nullptr && int32_t(m_dwTickTime - m_dwPrepareEnd) >= 0) {
    skillPreparate();
    return;
  }
  if (m_bUnderPath && !moving()) moveOnPath();
}

int LocalPlayer::doNextAction() {
  // Taken before moveTo changes the cell, because actionRefused returns here: a refused step from
  // (10, 10) to (11, 10) ends at (10, 10) again.
  m_nConfirmedX = getCurrentX();
  m_nConfirmedY = getCurrentY();
  const int nType = m_nNextActionType;
  // Any action other than a preparation breaks the one in progress.
  if (m_pPrepareSkill != nullptr && nType != 0 && nType != ACT_PREPARE) onBreakSkillPreparative();
  // The low three bits hold the direction, so a parameter of 13 gives 5.
  const int nDir = int(m_nNextActionParam & 7);
  bool bWait = false;
  switch (nType) {
    case ACT_WALK:
    case ACT_RUN: {
      const int nStepDir = m_MoveAction.nDir;
      moveTo(m_MoveAction.targetX, m_MoveAction.targetY, uint32_t(m_MoveAction.nSpeed));
      if (!getLocalLogic())
        QZMsgSender::sendMove(nType == ACT_RUN ? 1 : 0, uint16_t(getCurrentX()),
                              uint16_t(getCurrentY()), uint16_t(nStepDir));
      else
        QZFire::CollideAt(m_MoveAction.targetX, m_MoveAction.targetY, this);
      GameSounds::getInstance()->playSound(kStepSound);
      setAction(nType, nStepDir);
      break;
    }
    case ACT_ATTACK: {
      // Without a chosen target the hit goes to whoever stands one cell ahead. Negative cells are
      // skipped because the cast to uint16_t would turn -1 into 65535.
      if (m_qwHitTarget == 0) {
        int x = getCurrentX(), y = getCurrentY();
        QZMathUtils::NewPosition(x, y, getDirection(), 1);
        if (x >= 0 && y >= 0)
          if (BaseActor* pAhead =
                  QZGameWorld::shareInstance()->findActorByXY(uint16_t(x), uint16_t(y)))
            m_qwHitTarget = pAhead->getServerRecog();
      }
      if (getLocalLogic()) {
        if (m_pSkillSystem != nullptr) m_pSkillSystem->NearAttack(nullptr, 0, 0);
      } else {
        QZMsgSender::sendNormalHit(m_qwHitTarget);
        bWait = true;
      }
      // Forgotten after use, so the next hit does not strike the same target by default.
      m_qwHitTarget = 0;
      hit(m_vDefaultAttack, uint8_t(nDir));
      break;
    }
    case ACT_SKILL:
      // With no skill to cast only the action is set, and no answer is awaited.
      if (m_pNextSkill == nullptr) {
        setAction(ACT_SKILL, nDir);
        break;
      }
      // A failed cast returns before the deadline is set, and onSetToIdleAction falls back to
      // idling.
      if (!castNextSkill(nDir)) return 0;
      bWait = !getLocalLogic();
      break;
    case ACT_PREPARE:
      setSkillRef(m_pNextSkill, nullptr);
      setAction(ACT_PREPARE, nDir);
      break;
    case ACT_COLLECT: {
      if (BaseActor* pSelected = BaseActor::getSelectedActor())
        QZMsgSender::sendCollect(m_qwHitTarget, int16_t(pSelected->getDestX()),
                                 int16_t(pSelected->getDestY()), uint8_t(nDir));
      // Otherwise the next decision would attack the selected actor.
      m_bAttackTarget = false;
      setAction(ACT_COLLECT, nDir);
      bWait = !getLocalLogic();
      break;
    }
    default:
      setAction(nType, nDir);
      break;
  }
  // A request made at tick 5000 blocks decisions until 8000 unless the answer comes sooner.
  if (bWait) m_dwWaitDeadline = m_dwTickTime + kAnswerWaitMs;
  return 1;
}

// ---- deaths ----

void LocalPlayer::onActorDieBack(engine::Object* pObject) {
  BaseActor* pActor = dynamic_cast<BaseActor*>(pObject);
  // The notice comes for other actors too. For the player's own death stopAction also clears
  // m_bAttackTarget, so the second test below then fails.
  if (pActor == this) {
    abortFindPath();
    onBreakSkillPreparative();
    stopAction();
    setSkillRef(m_pRequestSkill, nullptr);
    m_ptRequest = engine::Point();
  }
  if (m_bAttackTarget && pActor != nullptr && pActor == BaseActor::getSelectedActor()) {
    onBreakSkillPreparative();
    stopAction();
  }
}

// ---- other overrides ----

void LocalPlayer::ChangeHP(int nDelta, BaseActor* pAttacker, bool bFlag) {
  Human::ChangeHP(nDelta, pAttacker, bFlag);
  // Only a loss tints the body red; healing leaves the colour alone.
  if (nDelta < 0) {
    setBodyColor(0xFF0000);
    m_dwBodyColorEndTime = getTime() + 100;
  }
}

void LocalPlayer::onChangePropertys(const QZActorProperty& prop) {
  Human::onChangePropertys(prop);
  // Recomputed only when the change carries a state, and after Human has handled it. State 12
  // switches the cooldowns off.
  if (QZActorProperty::isSet(prop.state)) m_bCooldownsApply = !HasState(12);
}

void LocalPlayer::setContinuousChop(uint32_t n) {
  BaseActor::setContinuousChop(n);
  // Sent after the count is passed on, so a script that reads it back does not run ahead of the
  // change.
  callGlobalLuaFunction("QZDataEventDispatcher_dispatchEvent", "i>", 21);
}
