// The local player's skills: which skill it uses, whether one is ready (the
// scripts have the last word through "QZSkillFunc_canUseSkill"), how a skill
// with a sing time is prepared and cast, the cooldown feedback to the
// scripts, passive attacking and the skill lists. Every skill the player
// keeps is retained while kept.
#include <algorithm>

#include "common/log/QZLog.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/QZTableNumber.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/QZUserSkill.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgame/world/QZMsgSender.h"
#include "qzgame/world/QZGameClock.h"

namespace {

// Milliseconds within which the next normal skill continues the rotation. After a longer pause the
// rotation begins again at index 0.
constexpr uint32_t kRotationWindowMs = 1000;

// A missing row reads as 0, so callers need no null check for skills without a table row or level
// info.
int rowInt(DSLData* pRow, const char* szKey) {
  return pRow != nullptr ? qzTruncInt(pRow->getNumber(szKey)) : 0;
}

// Higher priority sorts first. The comparison is strict, so stable_sort keeps skills of equal
// priority in the order they were added.
bool byPriority(const QZUserSkill* a, const QZUserSkill* b) {
  return a->priorityLevel > b->priorityLevel;
}

bool listed(const std::vector<QZUserSkill*>& list, const QZUserSkill* pSkill) {
  return std::find(list.begin(), list.end(), pSkill) != list.end();
}

}  // namespace

// The slots own one reference each, and this keeps the counts right. The new skill is retained
// before the old one is released, so a release that frees the old skill cannot take the new one
// with it. A caller that still needs the old skill afterwards must hold its own reference.
void LocalPlayer::setSkillRef(QZUserSkill*& pSlot, QZUserSkill* pSkill) {
  if (pSlot == pSkill) return;
  if (pSkill != nullptr) pSkill->retain();
  if (pSlot != nullptr) pSlot->release();
  pSlot = pSkill;
}

// A skill may sit in several slots and in both lists at once. Each place took its own reference,
// so each gives one back here.
void LocalPlayer::releaseSkills() {
  setSkillRef(m_pRequestSkill, nullptr);
  setSkillRef(m_pPrepareSkill, nullptr);
  setSkillRef(m_pNextSkill, nullptr);
  setSkillRef(m_pWaitingSkill, nullptr);
  setSkillRef(m_pDefaultSkill, nullptr);
  for (QZUserSkill* p : m_vFightSkills) p->release();
  for (QZUserSkill* p : m_vNormalSkills) p->release();
  m_vFightSkills.clear();
  m_vNormalSkills.clear();
}

// The reach is at least 1, so a skill without a distance still hits the neighbouring cells.
int LocalPlayer::skillReach(QZUserSkill* pSkill) {
  const int n = pSkill->getSpellDistance();
  return n > 0 ? n : 1;
}

// ---- choice and readiness ----

QZUserSkill* LocalPlayer::getAttackSkill(bool bUnused) {
  (void)bUnused;
  // A skill asked for by the player goes before the automatic choice. If it is not ready the
  // request stays set and the search goes on below.
  if (m_pRequestSkill != nullptr && getSkillIsReady(m_pRequestSkill)) return m_pRequestSkill;
  // The scripts' rule may add or remove fight skills: the walk goes over
  // the skills of its start, held, that are still listed when asked and
  // when chosen.
  std::vector<QZUserSkill*> vSkills = m_vFightSkills;
  for (QZUserSkill* pSkill : vSkills) pSkill->retain();
  QZUserSkill* pChosen = nullptr;
  for (QZUserSkill* pSkill : vSkills) {
    if (!listed(m_vFightSkills, pSkill)) continue;
    // castNextSkill sets m_bSkipSkill4 when too few targets stood around for skill 4. The flag
    // passes the skill over once and is used up, so the next search considers it again.
    if (getJob() == 1 && SKILL_CONFIG_ZS_BY != 0 && pSkill->nSkillId == 4 && m_bSkipSkill4) {
      m_bSkipSkill4 = false;
      continue;
    }
    // The second listed() is needed because getSkillIsReady runs the scripts, which may just have
    // removed this skill from the list.
    if (getSkillIsReady(pSkill) && listed(m_vFightSkills, pSkill)) {
      pChosen = pSkill;
      break;
    }
  }
  for (QZUserSkill* pSkill : vSkills) pSkill->release();
  if (pChosen != nullptr) return pChosen;  // listed, so still held
  if (!m_vNormalSkills.empty()) {
    // Normal skills take turns. With three skills and a saved index of 1, a cast 400 ms ago gives
    // n = 2; a saved index of 2 gives 3, which wraps to 0. The unsigned subtraction stays right
    // when the clock wraps.
    unsigned n = 0;
    if (m_dwLastNormalSkillTime != 0 && qzAppTime() - m_dwLastNormalSkillTime < kRotationWindowMs)
      n = unsigned(m_btSavedNormalIndex) + 1;
    if (n >= m_vNormalSkills.size()) n = 0;
    // The time stamp is used up here. Until a normal cast or passive attacking stamps it again,
    // further searches start at index 0.
    m_dwLastNormalSkillTime = 0;
    // This is just the proposed index. castNextSkill copies it to m_btSavedNormalIndex when a
    // normal skill is really cast in automatic fighting.
    m_btNormalIndex = uint8_t(n);
    if (getSkillIsReady(m_vNormalSkills[n])) return m_vNormalSkills[n];
  }
  if (m_pDefaultSkill != nullptr && getSkillIsReady(m_pDefaultSkill)) return m_pDefaultSkill;
  return nullptr;
}

bool LocalPlayer::getSkillIsReady(QZUserSkill* pSkill) {
  if (pSkill == nullptr) return false;
  // The common cooldown is measured on m_dwTickTime, while a skill's own dwResumeTick is measured
  // on qzAppTime. The two clocks must not be mixed in comparisons.
  if (m_dwCommonCdEnd > m_dwTickTime) return false;
  if (pSkill->dwResumeTick > qzAppTime()) {
    // A cast whose answer never came: ask the server for its cooldown.
    if (pSkill->dwResumeTick == kWaitingMark)
      QZMsgSender::sendSyncSkillCD(int16_t(pSkill->nSkillId));
    return false;
  }
  return canUseSkill(pSkill, BaseActor::getSelectedActor(), false, false);
}

bool LocalPlayer::canUseSkill(QZUserSkill* pSkill, BaseActor* pActor, bool a, bool b) {
  if (pSkill == nullptr) return false;
  // Bit 2 of specialBuffCond lets a skill through while attacking is denied: a value of 3 passes,
  // a value of 1 does not. The denial is handed to the script as an argument and does not end the
  // check here.
  const int nSpecial = rowInt(pSkill->stdSkill, "specialBuffCond");
  const bool bDenied = m_nDenyAttackStateCount > 0 && (nSpecial & 2) == 0;
  if (bDenied)
    QZSingleton<QZLog>::get_instance().debug(" ... m_nDenyAttackStateCount > 0    %d",
                                             m_nDenyAttackStateCount);
  const int nFlags = rowInt(pSkill->getCurrLevelInfo(), "wFlags");
  // The order of the tests matters. Flag 0x20 forces the player itself, flag 4 takes the given
  // actor even when it is null, and flag 2 falls back to the player if no actor was given. Flags
  // of 6 without an actor therefore give a null target.
  BaseActor* pTarget = nullptr;
  if (nFlags & 0x20)
    pTarget = this;
  else if ((nFlags & 4) || pActor != nullptr)
    pTarget = pActor;
  else if (nFlags & 2)
    pTarget = this;
  // A script call that fails counts as a refusal.
  bool bResult = false;
  if (!callGlobalLuaFunction("QZSkillFunc_canUseSkill", "ppbbb>b", static_cast<void*>(pSkill),
                             static_cast<void*>(pTarget), bDenied ? 1 : 0, a ? 1 : 0, b ? 1 : 0,
                             &bResult))
    return false;
  return bResult;
}

// ---- casting ----

void LocalPlayer::useSkill(QZUserSkill* pSkill, const engine::Point& point) {
  // The skill is merely noted here, and a later request replaces an earlier one.
  // thinkRequestedSkill checks and prepares it.
  if (isStalling()) return;
  setSkillRef(m_pRequestSkill, pSkill);
  m_ptRequest = point;
}

bool LocalPlayer::thinkRequestedSkill() {
  // The requested skill is already being sung. Going on would break that singing and start it
  // over. Past this point a request must be set, since pSkill is used without a null check.
  if (m_pRequestSkill == m_pPrepareSkill) return true;
  onBreakSkillPreparative();
  QZUserSkill* pSkill = m_pRequestSkill;
  pSkill->retain();  // the request is dropped below either way
  if (canUseSkill(pSkill, BaseActor::getSelectedActor(), true, false))
    prepareSkill(getDirection(), BaseActor::getSelectedActor(), pSkill, m_ptRequest);
  setSkillRef(m_pRequestSkill, nullptr);
  m_ptRequest = engine::Point();
  pSkill->release();
  return true;
}

void LocalPlayer::prepareSkill(int nDir, BaseActor* pActor, QZUserSkill* pSkill,
                               const engine::Point& point) {
  // This drops the prepare slot's reference, so a caller passing the skill being prepared must
  // hold it itself, as thinkRequestedSkill does.
  onBreakSkillPreparative();
  const int nSing = rowInt(pSkill->getCurrLevelInfo(), "singTime");
  // Without a sing time the cast becomes the next action at once and the prepare fields stay
  // cleared.
  if (nSing <= 0) {
    setActionBySkill(nDir, pActor, pSkill, point);
    return;
  }
  const bool bZero = point.x == 0 && point.y == 0;
  // With neither a cell nor an actor there is nothing to aim at, so no singing starts.
  if (bZero && pActor == nullptr) return;
  setSkillRef(m_pPrepareSkill, pSkill);
  // The end is set on the tick clock: a singTime of 1500 begun at tick 10000 ends at 11500.
  m_dwPrepareEnd = m_dwTickTime + uint32_t(nSing);
  m_nPrepareDir = nDir;
  // The actor is kept by its server id and not by pointer, because it may be gone when the singing
  // ends. 0 means no actor.
  m_qwPrepareTarget = pActor != nullptr ? pActor->getServerRecog() : 0;
  m_ptPrepare = point;
  rawSetNextAction(ACT_PREPARE, uint32_t(nDir));
  // The mark makes getSkillIsReady refuse the skill while it is sung. skillPreparate and
  // onBreakSkillPreparative take it off again.
  pSkill->dwResumeTick = kWaitingMark;
}

void LocalPlayer::skillPreparate() {
  QZUserSkill* pSkill = m_pPrepareSkill;
  if (pSkill == nullptr) return;
  // Clearing the slot below may drop the last reference, so the skill is held until the action is
  // set.
  pSkill->retain();
  pSkill->dwResumeTick = 0;
  // The target may have left while the player sang: look it up again.
  BaseActor* pActor =
      m_qwPrepareTarget != 0 ? QZGameWorld::shareInstance()->findActor(m_qwPrepareTarget) : nullptr;
  // Point and direction are copied out before the prepare state is cleared, so that
  // setActionBySkill starts with no singing pending.
  const engine::Point point = m_ptPrepare;
  const int nDir = m_nPrepareDir;
  setSkillRef(m_pPrepareSkill, nullptr);
  m_qwPrepareTarget = 0;
  m_dwPrepareEnd = 0;
  m_ptPrepare = engine::Point();
  // If the actor has left and no cell was given, the cast is dropped without an action.
  if (pActor != nullptr || point.x != 0 || point.y != 0)
    setActionBySkill(nDir, pActor, pSkill, point);
  pSkill->release();
}

void LocalPlayer::onBreakSkillPreparative() {
  Human::onBreakSkillPreparative();
  // The waiting mark alone is taken back. A real cooldown time in dwResumeTick stays as it is.
  if (m_pPrepareSkill != nullptr && m_pPrepareSkill->dwResumeTick == kWaitingMark)
    m_pPrepareSkill->dwResumeTick = 0;
  setSkillRef(m_pPrepareSkill, nullptr);
  m_qwPrepareTarget = 0;
  m_dwPrepareEnd = 0;
  m_ptPrepare = engine::Point();
}

void LocalPlayer::setActionBySkill(int nDir, BaseActor* pActor, QZUserSkill* pSkill,
                                   const engine::Point& point) {
  setSkillRef(m_pNextSkill, pSkill);
  // An NPC is never the target of a skill; the cast goes on as if no actor had been given.
  if (pActor != nullptr && pActor->isNPC()) pActor = nullptr;
  DSLData* pRow = pSkill->stdSkill;
  DSLData* pLevel = pSkill->getCurrLevelInfo();
  const int nSpellType = rowInt(pRow, "skillSpellType");
  engine::Point pt = point;
  const engine::Point own{float(getDestX()), float(getDestY())};
  // Spell type 3 takes just a direction from the point or actor. The skill is then aimed at the
  // player's own cell, so the point is cleared and the player becomes the actor.
  if (nSpellType == 3) {
    if (pt.x != 0 || pt.y != 0)
      nDir = QZMathUtils::calcForwardDirection(own, pt);
    else if (pActor != nullptr)
      nDir = QZMathUtils::calcForwardDirection(
          own, engine::Point{float(pActor->getDestX()), float(pActor->getDestY())});
    pt = engine::Point();
    pActor = this;
  }
  if (pt.x != 0 || pt.y != 0) {
    // Given both a point and an actor, the cast follows the actor in automatic fighting, or when
    // MagicLock and the skill's row both allow it. Otherwise it goes to the bare cell with target
    // id 0.
    const bool bLock =
        pActor != nullptr &&
        (m_bAutoFighting || (MagicLock != 0 && pRow != nullptr && pRow->getBool("magicLock")));
    if (bLock) {
      m_qwSkillTarget = pActor->getServerRecog();
      m_nSkillTargetX = pActor->getDestX();
      m_nSkillTargetY = pActor->getDestY();
    } else {
      m_qwSkillTarget = 0;
      m_nSkillTargetX = qzTruncInt(pt.x);
      m_nSkillTargetY = qzTruncInt(pt.y);
    }
  } else {
    // Without a point, type 2 falls back to the player, as do types 0 and 4. For other types
    // without an actor pOn stays null and the stored target is left unchanged.
    BaseActor* pOn = nullptr;
    if (nSpellType == 2)
      pOn = pActor != nullptr ? pActor : this;
    else if (pActor != nullptr)
      pOn = pActor;
    else if (nSpellType == 0 || nSpellType == 4)
      pOn = this;
    if (pOn != nullptr) {
      m_qwSkillTarget = pOn->getServerRecog();
      m_nSkillTargetX = pOn->getDestX();
      m_nSkillTargetY = pOn->getDestY();
    }
  }
  // A ranged skill turns the player towards the target cell. On the player's own cell there is no
  // direction to compute, so the current one is kept. Skills of distance 1 or less record the
  // actor to hit instead.
  if (rowInt(pLevel, "spellDistance") > 1) {
    nDir =
        (m_nSkillTargetX == getDestX() && m_nSkillTargetY == getDestY())
            ? getDirection()
            : QZMathUtils::calcDirection(getDestX(), getDestY(), m_nSkillTargetX, m_nSkillTargetY);
  } else {
    m_qwHitTarget = pActor != nullptr ? pActor->getServerRecog() : 0;
  }
  rawSetNextAction(ACT_SKILL, uint32_t(nDir));
}

void LocalPlayer::useSkillResult(bool bSuccess) {
  CombatHold<LocalPlayer> self(this);  // the cooldown's handler may let go of the main player
  // The slot filled by castNextSkill tells which skill this answer belongs to. Without one, just
  // the breaking of a sung skill below can apply.
  if (QZUserSkill* pSkill = m_pWaitingSkill) {
    const uint32_t now = qzAppTime();
    const int nCommon = rowInt(pSkill->stdSkill, "commonCd");
    if (bSuccess && m_bCooldownsApply) {
      const int nCooldown = rowInt(pSkill->getCurrLevelInfo(), "cooldownTime");
      // A skill without its own cooldownTime uses commonCd: with cooldownTime 0, commonCd 800 and
      // now 50000 it is ready again at 50800.
      pSkill->dwResumeTick = now + uint32_t(nCooldown > 0 ? nCooldown : nCommon);
      m_dwCommonCdEnd = m_dwTickTime + uint32_t(nCommon);
    } else {
      // After a refusal, or when cooldowns do not apply, the waiting mark is removed so the skill
      // can be tried again at once.
      pSkill->dwResumeTick = 0;
      m_dwCommonCdEnd = 0;
      m_vAttackQueue.clear();
    }
    // The times are set before the scripts are told, so the handler reads the new state.
    callGlobalLuaFunction("onSkillCDChange", "p>", static_cast<void*>(pSkill));
    setSkillRef(m_pWaitingSkill, nullptr);
  }
  if (!bSuccess && m_pPrepareSkill != nullptr) onBreakSkillPreparative();
}

bool LocalPlayer::castNextSkill(int nParamDir) {
  QZUserSkill* pSkill = m_pNextSkill;
  // Skill 4 of job 1 needs at least two attackable actors around the player. Otherwise nothing is
  // cast, and the flag makes getAttackSkill pass it over once.
  if (getJob() == 1 && SKILL_CONFIG_ZS_BY != 0 && pSkill->nSkillId == 4 &&
      !checkAroundActorCount(2)) {
    m_bSkipSkill4 = true;
    m_bAttackTarget = true;
    return false;
  }
  const bool bTargetCell = m_nSkillTargetX != 0 || m_nSkillTargetY != 0;
  const bool bOwnCell = m_nSkillTargetX == getDestX() && m_nSkillTargetY == getDestY();
  const engine::Point own{float(getDestX()), float(getDestY())};
  const engine::Point target{float(m_nSkillTargetX), float(m_nSkillTargetY)};
  int nDir;
  // While attacking passively the pad's direction counts, then the one given by the caller. A
  // target cell other than the player's own overrides both.
  if (m_bPassiveAttacking) {
    nDir = m_nPassiveDir >= 0 ? m_nPassiveDir : nParamDir;
    if (m_nSkillTargetX != 0 && m_nSkillTargetY != 0 && !bOwnCell)
      nDir = QZMathUtils::calcForwardDirection(own, target);
  } else {
    nDir = (!bTargetCell || bOwnCell) ? getDirection()
                                      : QZMathUtils::calcForwardDirection(own, target);
  }
  BaseActor::setDirection(nDir);
  if (getLocalLogic()) {
    if (m_pSkillSystem != nullptr)
      m_pSkillSystem->UseSkill(pSkill->nSkillId, m_nSkillTargetX, m_nSkillTargetY, true, 0, false);
  } else {
    QZMsgSender::sendUseSkill(int16_t(pSkill->nSkillId), m_qwSkillTarget, int16_t(m_nSkillTargetX),
                              int16_t(m_nSkillTargetY), uint8_t(nDir));
  }
  if (m_bAutoFighting && pSkill->stdSkill != nullptr &&
      pSkill->stdSkill->getBool("NormalAttackSkill")) {
    m_btSavedNormalIndex = m_btNormalIndex;
    m_dwLastNormalSkillTime = qzAppTime();
  }
  // The waiting slot must be filled before useSkillResult runs below, since that is where it finds
  // the skill.
  setSkillRef(m_pWaitingSkill, pSkill);
  // The steps are copied out of the level's table first, because after the slots are cleared the
  // skill may be gone.
  std::vector<SkillAction> steps;
  if (DSLData* pLevel = pSkill->getCurrLevelInfo()) {
    if (DSLData* pActions = pLevel->getArrayData("actions")) {
      for (int i = 0; i < int(pActions->getArraySize()); ++i) {
        DSLData* pAct = pActions->getObjectByIndex(i);
        if (pAct == nullptr) continue;
        SkillAction step(qzTrunc<uint8_t>(pAct->getNumber("act")),
                         qzTrunc<uint16_t>(pAct->getNumber("effect")));
        const uint8_t btType = qzTrunc<uint8_t>(pAct->getNumber("type"));
        step.m_btEffectType = btType != 0 ? btType : 1;
        steps.push_back(step);
      }
    }
  }
  // With local logic the result is known at once and the cooldown starts here. Otherwise the skill
  // carries the waiting mark until useSkillResult gets the answer.
  if (getLocalLogic()) {
    useSkillResult(true);
  } else {
    pSkill->dwResumeTick = kWaitingMark;
    callGlobalLuaFunction("onSkillCDChange", "p>", static_cast<void*>(pSkill));
  }
  // With local logic the waiting slot is already empty, so these lines may release the last
  // reference. pSkill must not be used after them.
  setSkillRef(m_pNextSkill, nullptr);
  setSkillRef(m_pRequestSkill, nullptr);
  hit(steps, uint8_t(nDir));
  return true;
}

// ---- lists ----

void LocalPlayer::setDefaultSkill(QZUserSkill* pSkill) {
  if (pSkill == m_pDefaultSkill) return;
  // Removing the default skill while it is the next action also stops that action. Replacing it
  // with another skill lets the action go on.
  if (pSkill == nullptr && m_pDefaultSkill != nullptr && m_pNextSkill == m_pDefaultSkill) {
    setSkillRef(m_pNextSkill, nullptr);
    stopAction();
  }
  setSkillRef(m_pDefaultSkill, pSkill);
}

void LocalPlayer::addFightSkill(QZUserSkill* pSkill) {
  if (pSkill == nullptr || listed(m_vFightSkills, pSkill)) return;
  pSkill->retain();
  pSkill->bInFightList = 1;
  m_vFightSkills.push_back(pSkill);
  // Sorting on each addition keeps the list in the order getAttackSkill walks it, highest priority
  // first.
  std::stable_sort(m_vFightSkills.begin(), m_vFightSkills.end(), byPriority);
}

int LocalPlayer::delFightSkill(int nSkillId) {
  for (auto it = m_vFightSkills.begin(); it != m_vFightSkills.end(); ++it) {
    if ((*it)->nSkillId != nSkillId) continue;
    QZUserSkill* pSkill = *it;
    pSkill->bInFightList = 0;
    m_vFightSkills.erase(it);
    // The release comes last because it may free the skill.
    pSkill->release();
    return 1;
  }
  return 0;
}

QZUserSkill* LocalPlayer::getFightSkill(int nSkillId) const {
  for (QZUserSkill* p : m_vFightSkills)
    if (p->nSkillId == nSkillId) return p;
  return nullptr;
}

void LocalPlayer::addNormalSkill(QZUserSkill* pSkill) {
  if (pSkill == nullptr || listed(m_vNormalSkills, pSkill)) return;
  pSkill->retain();
  m_vNormalSkills.push_back(pSkill);
  std::stable_sort(m_vNormalSkills.begin(), m_vNormalSkills.end(), byPriority);
}

// ---- passive attacking ----

void LocalPlayer::startPassiveAttacking() {
  if (getSwimming() || getSwimmingKiss()) return;
  CombatHold<LocalPlayer> self(this);  // a stopped chase's end is told to the scripts
  // A hit already running is left to finish; other actions are stopped.
  if (getAction() != ACT_HIT1) stopAction();
  m_bPassiveAttacking = true;
  releasePath();
  m_bPassiveFirstStep = false;
  setSkillRef(m_pRequestSkill, nullptr);
}

void LocalPlayer::doPassiveAttacking() {
  const uint32_t now = qzAppTime();
  unsigned n = 0;
  // The rotation steps on from m_btNormalIndex at each call: with three skills and calls 400 ms
  // apart it runs 0, 1, 2, 0. A pause of 1000 ms or more starts it at 0.
  if (m_dwLastNormalSkillTime != 0 && now - m_dwLastNormalSkillTime < kRotationWindowMs)
    n = unsigned(m_btNormalIndex) + 1;
  if (n >= m_vNormalSkills.size()) n = 0;
  m_btNormalIndex = uint8_t(n);
  int nId = 0;
  if (!m_vNormalSkills.empty())
    nId = m_vNormalSkills[n]->nSkillId;
  else if (m_pDefaultSkill != nullptr)
    nId = m_pDefaultSkill->nSkillId;
  m_dwLastNormalSkillTime = now;
  // The cast is left to the script. An id of 0 means there is neither a normal nor a default
  // skill, and nothing is called.
  if (nId != 0) callGlobalLuaFunction("QZSkillFunc_UseSkillBySkillId", "i>", nId);
}
