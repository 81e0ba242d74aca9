// The actor's tick and the carrying out of its messages.
#include <cstdlib>

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/engine/Number.h"
#include "platform/engine/String.h"
#include "platform/render/Sprite.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/actor/QZTableNumber.h"
#include "qzgame/combat/CBuffSystem.h"

namespace {

QZLog& log() {
  // One shared instance serves the file; the reference is looked up per call, so nothing here owns
  // the log.
  return QZSingleton<QZLog>::get_instance();
}

// The % operator keeps the sign of the dividend, so a second fold is needed: -3 gives -3 + 8 = 5,
// and 11 gives 3 + 8 = 11, then 3.
int mod8(int n) {
  return ((n % 8) + 8) % 8;
}

// The regeneration values of "globalconfig", read on first use.
struct RenewConfig {
  bool bLoaded = false;
  int nHpAdd = 0;
  float fHpRate = 0;
  int nMpAdd = 0;
  float fMpRate = 0;

  void load() {
    if (bLoaded) return;
    // Set before the lookup, so a missing reader or root is not tried again on later ticks; the
    // four values stay 0 and both gains come out as 0.
    bLoaded = true;
    QZCBPReader* pReader =
        QZGameDataProvider::shareInstance()->getDataProvider(CORE_CBP_GLOBALCONFIG);
    DSLData* pRoot = pReader ? pReader->getDSLData() : nullptr;
    if (pRoot == nullptr) return;
    nHpAdd = qzTruncInt(pRoot->getNumber("nHpRenewAdd"));
    fHpRate = float(pRoot->getNumber("fHpRenewRate"));
    nMpAdd = qzTruncInt(pRoot->getNumber("nMpRenewAdd"));
    fMpRate = float(pRoot->getNumber("fMpRenewRate"));
  }
};
RenewConfig s_renew;

// trunc(float(trunc(float(max) x rate) + add) x (renew + 1))
int renewGain(int nMax, float fRate, int nAdd, float fRenew) {
  // With max 1003, rate 0.25, add 5 and renew 0.5: 250.75 is cut to 250, then 255 x 1.5 = 382.5 is
  // cut to 382. The add joins in 64 bits, so a large base cannot overflow the sum.
  int base = qzTruncInt(double(float(nMax) * fRate));
  return qzTruncInt(double(float(int64_t(base) + nAdd) * (fRenew + 1.0f)));
}

// The object of a message as the kind a type expects; null with a log line
// when it is missing or of another kind.
template <typename T>
T* objectAs(engine::Object* pObject, const ActorMessage* pMsg) {
  // The cast gives null for a null object too, so both failures meet here and differ only in the
  // log text. The result is borrowed: no reference is taken.
  T* p = dynamic_cast<T*>(pObject);
  if (p == nullptr)
    log().error(" ... BaseActor message %d: %s object", pMsg->m_nType,
                pObject ? "mismatched" : "missing");
  return p;
}

}  // namespace

void BaseActor::resetRenewConfigForTest() {
  // Drops the load flag with the values, so the next regeneration reads the configuration again.
  s_renew = RenewConfig();
}

// ---- queues ----

void BaseActor::postActionMessage(int nType, int p1, int p2, int p3, engine::Object* pObject1,
                                  engine::Object* pObject2, engine::Object* pObject3) {
  // Action messages wait until the current action has run its time, or until a ready stance gives
  // way to them; see onTick.
  m_qActionMsgs.emplace_back(nType, p1, p2, p3, pObject1, pObject2, pObject3);
}

void BaseActor::postActionMessage(int nType, int p1, int p2, int p3, const SpecialMoveInfo& move) {
  m_qActionMsgs.emplace_back(nType, p1, p2, p3, move);
}

void BaseActor::postActorMessage(int nType, int p1, int p2, int p3, engine::Object* pObject1,
                                 engine::Object* pObject2, engine::Object* pObject3) {
  // This queue does not wait for the action: onTick takes one entry from it per tick, even in the
  // middle of an attack or a jump.
  m_qActorMsgs.emplace_back(nType, p1, p2, p3, pObject1, pObject2, pObject3);
}

// The queue must not be empty, since front() is read unchecked; the callers test that first.
void BaseActor::dispatchFront(std::vector<ActorMessage>& queue) {
  // The entry leaves the queue before it runs: whatever the handler posts or
  // removes meanwhile never meets the message under way.
  ActorMessage msg(queue.front());
  queue.erase(queue.begin());
  dispatchActorMsg(&msg);
  msg.destory();
}

// Searches the action queue only; entries of that type in the actor queue stay. Returns how many
// were removed.
int BaseActor::removeMessage(int nType) {
  int n = 0;
  for (auto it = m_qActionMsgs.begin(); it != m_qActionMsgs.end();) {
    if (it->m_nType == nType) {
      it->destory();
      // erase already yields the following entry, so the iterator advances by hand only when
      // nothing was removed.
      it = m_qActionMsgs.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  return n;
}

void BaseActor::doActorMsg(int nType, int, int, int, const CharDescription* pDesc) {
  // Applied at once, past both queues; the three numbers are ignored, and so is a type other than
  // 42.
  if (nType != 42) return;
  if (pDesc == nullptr) {
    log().error(" ... BaseActor::doActorMsg %d without a description", nType);
    return;
  }
  changeDescription(*pDesc);
}

void BaseActor::doActorMsg(int nType, int, int, int, const QZActorProperty* pProp) {
  // Type 10000 works through this direct call; the same number arriving through a queue does
  // nothing in the message table.
  if (nType != 10000) return;
  if (pProp == nullptr) {
    log().error(" ... BaseActor::doActorMsg %d without properties", nType);
    return;
  }
  changePropertys(*pProp);
}

// ---- entity messages ----

void BaseActor::_PostEntityMsg(QZEntityMsg* pMsg) {
  if (pMsg == nullptr) return;
  // The due time arrives as a delay and becomes a point in time: 500 posted at 2000 is due at
  // 2500. A zero is kept, which makes the message due in whichever tick meets it first.
  if (pMsg->m_dwDueTime != 0) pMsg->m_dwDueTime += getTime();
  // ProcessEntityMsg ignores a message without this mark.
  pMsg->m_bPosted = true;
  if (m_pEntityMsgs == nullptr) m_pEntityMsgs = new engine::Array();
  m_pEntityMsgs->addObject(pMsg);
}

void BaseActor::ClearDelayDelEntityMsg() {
  m_bPurgePending = false;
  if (m_pEntityMsgs == nullptr) return;
  // Walks from the back, so a removal shifts only entries already visited. The test comes before
  // the decrement takes effect, so the unsigned index stops cleanly at 0 and an empty array is
  // skipped.
  for (unsigned i = m_pEntityMsgs->count(); i-- > 0;) {
    QZEntityMsg* pMsg = static_cast<QZEntityMsg*>(m_pEntityMsgs->objectAtIndex(i));
    if (pMsg->m_bDone) m_pEntityMsgs->removeObjectAtIndex(i);
  }
}

void BaseActor::ProcessEntityMsg(QZEntityMsg* pMsg) {
  // Neither the due time nor the done mark is checked here; onTick does both before calling.
  if (pMsg == nullptr || !pMsg->m_bPosted) return;
  switch (pMsg->m_nType) {
    case QZEntityMsg::kSkillResult:
      processSkillResultMsg(pMsg);
      break;
    case QZEntityMsg::kEffectReport:
      processEffectReportMsg(pMsg);
      break;
    case QZEntityMsg::kSceneEffect:
      processSceneEffectMsg(pMsg);
      break;
    case QZEntityMsg::kHpChange: {
      int32_t nDelta = 0;
      // A message without a readable first number changes nothing, yet onTick still marks it done.
      if (!pMsg->getInt(0, nDelta)) return;
      // A dead actor can still gain HP, but a loss or a zero change no longer reaches it.
      if (nDelta > 0 || !isDied()) ChangeHP(nDelta, nullptr, false);
      break;
    }
    case QZEntityMsg::kDeath:
      OnEntityDeath();
      break;
    case QZEntityMsg::kActRange:
      processActRangeMsg(pMsg);
      break;
    default:
      break;
  }
}

// ---- the tick ----

void BaseActor::onTick(uint32_t nNow) {
  retain();  // a message may make the world let go of the actor
  // Messages finished in the previous tick leave the array here, before the loop starts, so no
  // removal by the purge disturbs the indices while they are in use.
  if (m_bPurgePending) ClearDelayDelEntityMsg();
  systemsTimeCheckBefore(nNow);

  if (m_pEntityMsgs != nullptr) {
    const unsigned n = m_pEntityMsgs->count();  // later posts wait a tick
    // The count is read again as well, because a handler may shrink the array below the n taken at
    // the start.
    for (unsigned i = 0; i < n && i < m_pEntityMsgs->count(); ++i) {
      QZEntityMsg* pMsg = static_cast<QZEntityMsg*>(m_pEntityMsgs->objectAtIndex(i));
      if (pMsg->m_bDone || pMsg->m_dwDueTime > nNow) continue;
      // Keeps the message alive for the two writes below, even if its handler drops it from the
      // array.
      pMsg->retain();
      ProcessEntityMsg(pMsg);
      // Marked done whatever the handler made of it, so a message runs once; the array entry
      // itself goes at the start of the next tick.
      pMsg->m_bDone = true;
      m_bPurgePending = true;
      pMsg->release();
    }
  }
  systemsTimeCheckAfter(nNow);

  MapMoveObject::onTick(nNow);
  if (!m_qActorMsgs.empty()) dispatchFront(m_qActorMsgs);
  if (m_bRefreshPending) {
    // Cleared before the call, so a refresh requested while refreshing is kept.
    m_bRefreshPending = false;
    refreshAction();
  }
  // The comparison is strict: after an effect at 1000 the limit is 1030, and the next one can run
  // from 1031.
  if (!m_qDamageData.empty() && m_dwNextDamageTime < nNow) {
    doMakeDamageEffect();
    m_dwNextDamageTime = nNow + 30;
  }

  // While jump points remain, attack steps, sprint and action messages all wait.
  if (!m_vJumpPoints.empty()) {
    runJump();
  } else {
    // An action normally holds the actor until its time is over; a ready stance may be cut short
    // as soon as a message is waiting.
    bool bReady = nNow >= m_dwNextActionTime ||
                  ((m_nAction == ACT_READY || m_nAction == ACT_READY2) && !m_qActionMsgs.empty());
    if (bReady) {
      // The branch is empty because the call itself plays the step. When the steps have run out it
      // returns false, and the sprint or the message queue gets its turn in this same tick.
      if (!m_vAttackQueue.empty() && doNextAttackAction()) {
      } else if (m_bSprinting) {
        runSprint();
      } else {
        int nRemembered = m_nAction;
        // -1 stands for "no action chosen yet". If the handler sets none, as with a buff or name
        // message, the old action is put back before idling, so that an idle or dead pose already
        // showing is recognised and not restarted.
        m_nAction = -1;
        if (!m_qActionMsgs.empty()) dispatchFront(m_qActionMsgs);
        if (m_nAction == -1) {
          m_nAction = nRemembered;
          setToIdleAction();
        }
      }
      // The action has just been chosen anew, so a refresh requested meanwhile would be redundant.
      m_bRefreshPending = false;
    }
  }

  // Opacity falls by 25 per step: 255, 230 and so on to 30 and 5, after which the next due check
  // removes the actor. Without a body animation the opacity counts as 0 and the actor goes at
  // once.
  if (m_dwFadeTime != 0 && m_dwFadeTime <= nNow) {
    int nOpacity = m_pBodyAnima ? m_pBodyAnima->getOpacity() : 0;
    if (nOpacity > 25) {
      fadeSurface(nOpacity - 25);
      // Counted from the old due time, not from now, so late ticks do not stretch the fade.
      m_dwFadeTime += 100;
    } else {
      disappear();
      m_dwFadeTime = 0;
    }
  }
  updateAnimation(nNow);
  if (m_dwNameChangeTime != 0 && m_dwNameChangeTime <= nNow) delayForNameChanged();
  updateEffects(nNow);
  regenerate(nNow);
  if (m_dwBodyColorEndTime != 0 && m_dwBodyColorEndTime <= nNow) {
    // A passing tint (a hit's flash) gives way to the buffs' lasting one.
    setBodyColor(m_pBuffSystem != nullptr ? m_pBuffSystem->GetShownColor() : 0);
    m_dwBodyColorEndTime = 0;
  }
  // Must stay last: this may be the final reference, and no member may be touched after it.
  release();
}

void BaseActor::regenerate(uint32_t nNow) {
  // The timer is asked first and rearms even for a dead actor, so one that is revived waits for
  // the next period instead of gaining at once.
  if (!m_renewTimer.CheckAndSet(nNow, true) || isDied() || !m_bAIType) return;
  s_renew.load();
  ChangeHP(renewGain(m_nMaxHP, s_renew.fHpRate, s_renew.nHpAdd, m_fHpRenew), nullptr, false);
  ChangeMP(renewGain(m_nMaxMP, s_renew.fMpRate, s_renew.nMpAdd, m_fMpRenew));
}

// ---- actions ----

void BaseActor::onSetToIdleAction() {
  // Death comes before the AI, so a dead actor is not asked for new moves.
  if (isDied()) {
    if (m_nAction != ACT_DEAD) setAction(ACT_DEAD, getDirection());
    return;
  }
  // The AI is consulted only when no message waits, so posted orders go first. What it posts lands
  // in the same queue, and its first message runs immediately, without an idle pose in between.
  if (m_pAI != nullptr && m_qActionMsgs.empty()) {
    onUpdataAI(getTime());
    if (!m_qActionMsgs.empty()) {
      dispatchFront(m_qActionMsgs);
      return;
    }
  }
  if (getNewMoveing()) return;
  if (m_nAction != ACT_IDLE) setAction(ACT_IDLE, getDirection());
}

void BaseActor::onRefreshAction() {
  // Setting the action again restarts its animation and its time. The old frame and end time are
  // put back if the restart fell behind: from frame 5 back to 3, frame 5 is restored.
  int nFrame = m_pBodyAnima ? m_pBodyAnima->getFrameIndex() : 0;
  uint32_t dwNext = m_dwNextActionTime;
  setAction(m_nAction, getDirection());
  if (m_pBodyAnima && m_pBodyAnima->getFrameIndex() < nFrame) {
    m_dwNextActionTime = dwNext;
    m_pBodyAnima->setFrameIndex(nFrame);
  }
}

void BaseActor::hit(const std::vector<SkillAction>& steps, uint8_t btDirection) {
  m_vAttackQueue.insert(m_vAttackQueue.begin(), steps.begin(), steps.end());
  // The index restarts because the new steps stand at the front of the queue.
  m_nAttackIndex = 0;
  // Set before the first step plays, since that step takes its direction from the actor. An empty
  // list on an empty queue therefore only turns the actor.
  m_nDirection = btDirection;
  doNextAttackAction();
}

bool BaseActor::doNextAttackAction() {
  // The queue is cleared on the call after the last step, once that step's action time is over,
  // and not when the step starts.
  if (m_nAttackIndex >= m_vAttackQueue.size()) {
    m_vAttackQueue.clear();
    return false;
  }
  // A copy, so the step stays valid if setting the action changes the queue.
  const SkillAction step = m_vAttackQueue[m_nAttackIndex];
  setAction(ACT_HIT1 + step.m_btAct, getDirection());
  if (step.m_wEffect != 0 && g_pCoreApp != nullptr && g_pCoreApp->getShowSkillEffect())
    addSkillEffectByID(step.m_wEffect, step.m_btEffectType, 0);
  ++m_nAttackIndex;
  return true;
}

// ---- the message table ----

void BaseActor::onDispatchActorMsg(ActorMessage* pMsg) {
  // A case that sets no action leaves the -1 from onTick in place, and onTick then falls back to
  // idle.
  const int p1 = pMsg->m_nParam1, p2 = pMsg->m_nParam2, p3 = pMsg->m_nParam3;
  switch (pMsg->m_nType) {
    case 1: {
      QZDynamicBuff* pBuff = objectAs<QZDynamicBuff>(pMsg->m_pObject1, pMsg);
      if (pBuff) addBuff(pBuff);
      break;
    }
    case 2:
      removeBuff(p1, p2);
      break;
    case 3:
      removeTypedBuff(p1);
      break;
    // Accepted without effect. The labels are needed: through the default case these types would
    // send the actor to idle.
    case 40:
    case 41:
    case 44:
    case 53:
    case 56:
    case 62:
    case 63:
    case 1120:
    case 10000:
    case 10001:
    case 20012:
    case 20019:
      break;
    case 43: {
      engine::String* pName = objectAs<engine::String>(pMsg->m_pObject1, pMsg);
      if (pName == nullptr) break;
      spiliterNameStr(pName->getString());
      nameChanged();
      break;
    }
    case 60:
      makeDamageEffect(0, false, true, 0, false, false);
      break;
    case 61:
      // The two values are independent, so one message can show two effects, one, or none.
      if (p3 != 0) makeDamageEffect(p3, false, true, 0, false, false);
      if (p1 != 0) makeDamageEffect(0, false, true, p1, false, false);
      break;
    case 656:
      // Keeps the low 24 bits: 0xFF12AB34 becomes 0x12AB34.
      m_dwNameColor = uint32_t(p1) & 0xFFFFFFu;
      nameChanged();
      break;
    case 800:
    case 803:
      disappear();
      break;
    case 801:
    case 807:
      syncCurrentXY(p1, p2);
      setDirection(p3);
      break;
    case 1111:
      makeDamageEffect(p2, false, true, 0, true, false);
      break;
    case 20001:
    case 20007:
      // A zero in either coordinate means the actor stays where it is and only its action and
      // direction change.
      if (p1 != 0 && p2 != 0 && (p1 != getCurrentX() || p2 != getCurrentY())) setCurrentXY(p1, p2);
      setAction(ACT_IDLE, p3);
      break;
    case 20002:
    case 20010: {
      const bool bRun = pMsg->m_nType == 20010;
      setAction(bRun ? ACT_RUN : ACT_WALK, p3);
      // The message names the target cell, so the start is found by stepping back from it, two
      // cells for a run and one for a walk. Direction 6 gives mod8(10) = 2, the opposite way.
      engine::Point start = QZMathUtils::calcForwardPosition(engine::Point(float(p1), float(p2)),
                                                             mod8(p3 + 4), bRun ? 2 : 1);
      int sx = int(start.x), sy = int(start.y);
      // If the previous move ended at this start, the position is left alone and the moves join
      // without a jump.
      if (sx != m_wDestX || sy != m_wDestY) setCurrentXY(sx, sy);
      moveTo(p1, p2, bRun ? 0 : getMoveSpeed() / 2);
      break;
    }
    case 20003: {
      // A null array is an empty step list; anything else must be an array
      // of steps.
      std::vector<SkillAction> steps;
      if (pMsg->m_pObject1 != nullptr) {
        engine::Array* pSteps = objectAs<engine::Array>(pMsg->m_pObject1, pMsg);
        if (pSteps == nullptr) break;
        for (engine::Object* o : *pSteps) {
          SkillAction* pStep = objectAs<SkillAction>(o, pMsg);
          // One wrong entry drops the whole attack; nothing has been passed to hit yet.
          if (pStep == nullptr) return;
          steps.push_back(*pStep);
        }
      }
      hit(steps, uint8_t(p3));
      break;
    }
    case 20004:
      if (m_pBodyRoot) m_pBodyRoot->setScaleX(1);
      m_bDied = false;
      break;
    case 20005:
      // A dead actor other than the main one is handed to the fade in onTick; the rest disappear
      // immediately.
      if (isDied() && !m_nMainActor) {
        m_dwFadeTime = getTime();
        fadeSurface(255);
        if (m_pBodyRoot) m_pBodyRoot->setVisible(false);
      } else {
        disappear();
      }
      break;
    case 20006:
      die();
      setAction(ACT_DIE, getDirection());
      break;
    case 20008:
      if (p1 != getCurrentX() || p2 != getCurrentY()) setCurrentXY(p1, p2);
      setAction(ACT_COLLECT, p3);
      break;
    case 20009: {
      engine::Array* pDirs = objectAs<engine::Array>(pMsg->m_pObject1, pMsg);
      if (pDirs == nullptr) break;
      // Checked in full before any state changes, so a bad entry leaves speed and sprint untouched
      // and the static cast further down is valid.
      for (engine::Object* o : *pDirs)
        if (objectAs<engine::Integer>(o, pMsg) == nullptr) return;
      // A non-empty list means a sprint is under way and the normal speed is already saved; saving
      // again would record the sprint's speed instead.
      if (m_vSprintDirs.empty()) {
        m_dwSavedMoveSpeed = getMoveSpeed();
        setMoveSpeed(100);
      } else {
        m_vSprintDirs.clear();
      }
      m_bSprinting = true;
      for (engine::Object* o : *pDirs)
        m_vSprintDirs.push_back(uint8_t(static_cast<engine::Integer*>(o)->getValue()));
      setCurrentXY(p1, p2);
      m_nDirection = m_nSprintDir;
      runSprint();
      break;
    }
    case 20011:
      setAction(ACT_STRUCK, getDirection());
      break;
    case 20013: {
      // The object is optional here: a missing one, or one of another kind, counts as 0 and is not
      // logged.
      engine::Integer* pValue = dynamic_cast<engine::Integer*>(pMsg->m_pObject1);
      jumpTo(p1, p2, false, 10, pValue ? pValue->getValue() : 0);
      setAction(ACT_LEAP, p3);
      break;
    }
    case 20014: {
      int nDelay = 0;
      if (pMsg->m_pObject1 != nullptr) {
        engine::Integer* pDelay = objectAs<engine::Integer>(pMsg->m_pObject1, pMsg);
        if (pDelay == nullptr) break;
        nDelay = pDelay->getValue();
      }
      m_dwPrepareEndTime = getTime() + uint32_t(nDelay);
      setAction(ACT_PREPARE, p3);
      break;
    }
    case 20016:
      // Needs at least one element in the default attack. The element is overwritten in place,
      // with the act cut to 8 bits and the effect to 16.
      m_vDefaultAttack[0].m_btAct = uint8_t(p1);
      m_vDefaultAttack[0].m_wEffect = uint16_t(p2);
      hit(m_vDefaultAttack, uint8_t(p3));
      break;
    case 20017:
      setAction(ACT_IDLE, getDirection());
      break;
    case 20018: {
      if (!m_nMainActor) break;
      int nDir = QZMathUtils::calcDirection(getCurrentX(), getCurrentY(), p1, p2);
      // Half the move speed per step: speed 600 and p3 = 2 give 600.
      uint32_t nDuration = (getMoveSpeed() / 2) * uint32_t(p3);
      setAction(p3 > 1 ? ACT_RUN : ACT_WALK, nDir);
      moveTo(p1, p2, nDuration);
      break;
    }
    case 20020:
      // The fourth argument grows with the column distance: from column 10 to 14 it is 5, and
      // within one column it is 1, so it does not reach 0.
      jumpTo(p1, p2, true, std::abs(p1 - getCurrentX()) + 1, 0);
      setAction(ACT_FLY, getDirection());
      break;
    case 20021: {
      const SpecialMoveInfo& move = pMsg->m_specialMove;
      if (m_vSprintDirs.empty()) {
        m_dwSavedMoveSpeed = getMoveSpeed();
        setMoveSpeed(move.m_wSpeed);
      } else {
        m_vSprintDirs.clear();
      }
      m_bSprinting = true;
      m_nSprintDir = p3;
      int nMoveDir = p3;
      // Turns the movement half way round while the facing stays p3: 1 becomes 5, and 6 becomes 2.
      if (move.m_bReverse) nMoveDir = p3 <= 3 ? p3 + 4 : p3 - 4;
      m_vSprintDirs.push_back(uint8_t(nMoveDir));
      m_bAltAction = move.m_bAltAction;
      onRunSprint();
      break;
    }
    case 20022:
      setAction(ACT_FALL, getDirection());
      break;
    // Unknown types end here as well, so they put the actor to idle.
    case 20015:
    default:
      setToIdleAction();
      break;
  }
}
