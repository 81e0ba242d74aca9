/*
 * Keeps an actor's learned skills and carries each cast from request to effect. UseSkill checks
 * the request, then either calls RealUseSkill at once or stores a sing that OnTimeCheck completes
 * when it is due. RealUseSkill runs or posts the ranges, then takes the costs and starts the
 * cooldowns; NearAttack skips this path and hands a record straight to m_Result. Scripts met on
 * the way can drop the owner, so the casting methods open a BusyScope and test m_pOwner again. For
 * the same reason the object must be ended through Destroy, not by a plain delete.
 */
#include "qzgame/combat/CSkillSubSystem.h"

#include <cstdlib>

#include "common/base/QZStreamBuffer.h"
#include "common/encrypt/wrand.h"
#include "platform/engine/Array.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/combat/QZUserSkill.h"
#include "qzgame/world/QZGameClock.h"

namespace {

constexpr uint16_t kSpellMessage = 18;
constexpr uint16_t kNormalAttackMessage = 26;

// The learned skill at i, or null for anything else a script put into the
// list (scripts reach the array itself).
QZUserSkill* skillAt(engine::Array* pList, unsigned i) {
  return dynamic_cast<QZUserSkill*>(pList->objectAtIndex(i));
}

}  // namespace

// The list begins with the reference from new, which the destructor gives back. An attack music
// rate of 255 means that the monster's configuration hasn't been read yet; BroadSpellSkill does
// this on first use.
CSkillSubSystem::CSkillSubSystem()
    : m_pSkills(new engine::Array()),
      m_pOwner(nullptr),
      m_wSingSkillId(0),
      m_wSingX(0),
      m_wSingY(0),
      m_pSingSkillRow(nullptr),
      m_pSingLevelRow(nullptr),
      m_dwSingDueTime(0),
      m_btAttackMusicRate(255),
      m_nAttackMusicId(-1),
      m_nBusy(0),
      m_bRetired(false) {}

CSkillSubSystem::~CSkillSubSystem() {
  m_pSkills->release();
}

void CSkillSubSystem::Destroy(CSkillSubSystem* pSystem) {
  if (pSystem == nullptr) return;
  // Cleared even when the object has to live on, because methods still running take a null owner
  // as the sign to stop.
  pSystem->m_pOwner = nullptr;
  // A busy count above 0 means one of this object's methods is still on the call stack. Deleting
  // now would pull the members from under it, so the object is only marked as retired.
  if (pSystem->m_nBusy > 0)
    pSystem->m_bRetired = true;
  else
    delete pSystem;
}

bool CSkillSubSystem::Initialize(BaseActor* pOwner) {
  m_pOwner = pOwner;
  return true;
}

// ---- learned skills ----

bool CSkillSubSystem::LearnSkill(int nId, int nLevel, bool bFlag) {
  // A known skill is updated in place, so its running cooldown and its position in the list stay.
  // The flag has opposite senses below: bNoAutoCast takes it as it is, initSkill gets it negated.
  QZUserSkill* pSkill = GetSkillInfoPtr(nId);
  if (pSkill != nullptr) {
    pSkill->nLevel = uint8_t(nLevel);
    pSkill->bNoAutoCast = bFlag ? 1 : 0;
    return true;
  }
  pSkill = new QZUserSkill();
  pSkill->initSkill(nId, nLevel, !bFlag);
  addSkill(pSkill);
  // Gives up the reference from new; from here on the list's own reference keeps the skill.
  pSkill->release();
  return true;
}

// Keeps higher priorities in front. A new skill goes before the first one of equal or lower
// priority: adding 5 to 7, 5, 3 puts it between 7 and the old 5. Priority 0 goes to the end, and a
// skill already listed isn't added twice.
void CSkillSubSystem::addSkill(QZUserSkill* pSkill) {
  if (pSkill == nullptr || m_pSkills->containsObject(pSkill)) return;
  if (pSkill->priorityLevel != 0) {
    for (unsigned i = 0; i < m_pSkills->count(); ++i) {
      QZUserSkill* pListed = skillAt(m_pSkills, i);
      if (pListed != nullptr && pListed->priorityLevel <= pSkill->priorityLevel) {
        m_pSkills->insertObject(pSkill, i);
        return;
      }
    }
  }
  m_pSkills->addObject(pSkill);
}

bool CSkillSubSystem::ForgetSkill(int nId) {
  QZUserSkill* pSkill = GetSkillInfoPtr(nId);
  if (pSkill == nullptr) return false;
  // The list's reference may be the last one, so pSkill must not be used after this. A cast in
  // progress keeps its skill through a CombatHold.
  m_pSkills->removeObject(pSkill);
  return true;
}

QZUserSkill* CSkillSubSystem::GetSkillInfoPtr(int nId) {
  for (unsigned i = 0; i < m_pSkills->count(); ++i) {
    QZUserSkill* pSkill = skillAt(m_pSkills, i);
    if (pSkill != nullptr && pSkill->nSkillId == nId) return pSkill;
  }
  return nullptr;
}

int CSkillSubSystem::GetSkillLevel(int nId) {
  // A return of 0 means not learned, and UseSkill treats a learned skill at level 0 the same way.
  QZUserSkill* pSkill = GetSkillInfoPtr(nId);
  return pSkill != nullptr ? pSkill->nLevel : 0;
}

void CSkillSubSystem::DelSkillCdTemporary(int nId) {
  QZUserSkill* pSkill = GetSkillInfoPtr(nId);
  if (pSkill != nullptr && qzAppTime() < pSkill->dwResumeTick) pSkill->dwResumeTick = 0;
}

// The larger of the two axis distances, so a diagonal step counts as one cell: offsets of 3 and 2
// give 3. Coordinates become int before the subtraction so that a negative difference survives.
int CSkillSubSystem::GetAttackDistance(BaseActor* a, BaseActor* b) {
  if (a == nullptr || b == nullptr) return 0;
  int dx = std::abs(int(a->getDestX()) - int(b->getDestX()));
  int dy = std::abs(int(a->getDestY()) - int(b->getDestY()));
  return dx > dy ? dx : dy;
}

// ---- casting ----

void CSkillSubSystem::clearSing() {
  // The zero id is what marks the absence of a sing; the other fields mean something only while it
  // is set.
  m_wSingSkillId = 0;
  m_wSingX = m_wSingY = 0;
  m_pSingSkillRow = m_pSingLevelRow = nullptr;
  m_dwSingDueTime = 0;
}

int CSkillSubSystem::UseSkill(int nId, int x, int y, bool bFlag, int nValue, bool bIgnoreCooldown) {
  (void)bFlag;
  (void)nValue;
  // Opened before the holds, so it is closed after them and this object is still counted as busy
  // while they let go of the owner and the skill.
  BusyScope busy(this);
  if (m_pOwner == nullptr) return -1;
  CombatHold<BaseActor> owner(m_pOwner);
  QZUserSkill* pFound = GetSkillInfoPtr(nId);
  CombatHold<QZUserSkill> skill(pFound);
  DSLData* pSkillRow = QZUserSkill::findRow(nId);
  if (pSkillRow == nullptr) return -1;
  if (pFound == nullptr || pFound->nLevel == 0) return -1;
  DSLData* pLevelRow = pFound->getCurrLevelInfo();
  if (pLevelRow == nullptr) return -1;

  int32_t nType = CombatRow::i32(pSkillRow, "skillType");
  int32_t nClass = CombatRow::i32(pSkillRow, "skillClass");
  // Monsters may use class 4 only. Race 0 is barred from types 1, 4 and 6, race 4 from 1 and 6,
  // and other races pass.
  if (m_pOwner->isMonster()) {
    if (nClass != 4) return -1;
  } else if (m_pOwner->getRace() == 0) {
    if (nType == 1 || nType == 4 || nType == 6) return -1;
  } else if (m_pOwner->getRace() == 4) {
    if (nType == 1 || nType == 6) return -1;
  }
  if (!bIgnoreCooldown && pFound->dwResumeTick > qzAppTime()) return -1;

  bool bOtherSinging = false;
  if (m_wSingSkillId != 0) {
    // Asking again for the skill being sung is refused, so repeated requests can't restart its
    // time. A different skill breaks the sing off and is then cast at once, even if its own row
    // has a singTime.
    if (m_wSingSkillId == nId) return -1;  // its sing is under way
    EndSingSpell(true);
    bOtherSinging = true;
  }

  DSLData* pConds = CombatRow::array(pLevelRow, "spellConds");
  // This pass only checks (last argument false), and the first non-zero code becomes the result.
  // Costs are taken in RealUseSkill, so a sing that is broken off has cost nothing.
  for (unsigned i = 0; i < CombatRow::count(pConds); ++i) {
    int32_t nCode =
        m_Condition.CheckUseTrainContion(m_pOwner, nId, CombatRow::at(pConds, i), false);
    if (nCode != 0) return nCode;
  }
  if (m_pOwner == nullptr) return -1;  // dropped by a script meanwhile
  if (m_pOwner->getMainActor() == 0)
    BroadSpellSkill(nId, pFound->nLevel, m_pOwner->getDirection(), 0);

  int32_t nSing = CombatRow::i32(pLevelRow, "singTime");
  if (nSing <= 0 || bOtherSinging) return RealUseSkill(nId, pSkillRow, pLevelRow, pFound, x, y);
  m_wSingSkillId = uint16_t(nId);
  m_wSingX = uint16_t(x);
  m_wSingY = uint16_t(y);
  m_pSingSkillRow = pSkillRow;
  m_pSingLevelRow = pLevelRow;
  // The due time is on the world clock, while cooldowns use qzAppTime. The time handed to
  // OnTimeCheck must therefore be world time.
  m_dwSingDueTime = qzWorldTime() + uint32_t(nSing);
  return 0;
}

void CSkillSubSystem::OnTimeCheck(uint32_t dwNow) {
  if (m_wSingSkillId == 0) return;
  BusyScope busy(this);
  if (m_pOwner == nullptr || m_pOwner->isDied()) {
    clearSing();
    return;
  }
  // The signed difference stays right when the 32-bit clock wraps: with now at 0xFFFFFFF0 and due
  // at 0x10 it is -32, so the sing keeps waiting. A plain comparison would fire it early.
  if (int32_t(dwNow - m_dwSingDueTime) < 0) return;
  int nId = m_wSingSkillId;
  // Looked up again because the skill may have been forgotten during the sing. RealUseSkill
  // accepts null and then just sets no cooldown for it.
  QZUserSkill* pSkill = GetSkillInfoPtr(nId);
  RealUseSkill(nId, m_pSingSkillRow, m_pSingLevelRow, pSkill, m_wSingX, m_wSingY);
  // RealUseSkill normally clears the sing itself, but not when it returns early. Comparing ids
  // spares a different sing that was started meanwhile.
  if (m_wSingSkillId == nId) clearSing();
}

void CSkillSubSystem::postActRange(int nId, DSLData* pSkillRow, DSLData* pLevelRow, int x, int y,
                                   DSLData* pActRange) {
  QZEntityMsg* pMsg = QZEntityMsg::create(QZEntityMsg::kActRange, m_pOwner);
  pMsg->m_dwDueTime = CombatRow::u32(pActRange, "delay");
  // The slot numbers are an agreement with the code that handles the message, so they can't be
  // renumbered on this side alone.
  pMsg->setInt(0, nId);
  pMsg->setRow(1, pSkillRow);
  pMsg->setRow(2, pLevelRow);
  pMsg->setInt(4, x);
  pMsg->setInt(5, y);
  pMsg->setRow(6, pActRange);
  // The target at cast time, by id (low word), for scripts that read it.
  pMsg->setInt(7, int32_t(uint32_t(m_pOwner->getTarget())));
  m_pOwner->_PostEntityMsg(pMsg);
}

int CSkillSubSystem::RealUseSkill(int nId, DSLData* pSkillRow, DSLData* pLevelRow,
                                  QZUserSkill* pSkill, int x, int y) {
  BusyScope busy(this);
  if (m_pOwner == nullptr) return -1;
  CombatHold<BaseActor> owner(m_pOwner);
  CombatHold<QZUserSkill> skill(pSkill);
  // The stored sing is cleared before any range runs, so whatever the ranges set off doesn't find
  // this skill still being sung.
  if (m_wSingSkillId == nId) clearSing();

  DSLData* pRanges = CombatRow::array(pLevelRow, "actRange");
  engine::Array* pScratch = engine::Array::create();
  for (unsigned i = 0; i < CombatRow::count(pRanges); ++i) {
    DSLData* pRange = CombatRow::at(pRanges, i);
    if (pRange == nullptr) continue;
    // Delayed ranges are only posted and have no say in the result; ranges without a delay run
    // now, in row order.
    if (CombatRow::i32(pRange, "delay") > 0) {
      postActRange(nId, pSkillRow, pLevelRow, x, y, pRange);
      continue;
    }
    int nResult = execActRange(nId, pSkillRow, pLevelRow, pSkill, x, y, pRange, pScratch);
    // A non-zero result ends the cast before costs and cooldowns. Ranges already run or posted are
    // not taken back.
    if (nResult != 0) {
      pScratch->removeAllObjects();
      return nResult;
    }
    if (m_pOwner == nullptr) return 0;  // dropped by a script meanwhile
  }
  pScratch->removeAllObjects();

  DSLData* pConds = CombatRow::array(pLevelRow, "spellConds");
  for (unsigned i = 0; i < CombatRow::count(pConds); ++i) {
    DSLData* pCond = CombatRow::at(pConds, i);
    // Only conditions marked "consume" with a non-zero value are run again, now with true to take
    // the cost. Their result is ignored, since the effects have already happened.
    if (CombatRow::flag(pCond, "consume") && CombatRow::num(pCond, "value") != 0)
      m_Condition.CheckUseTrainContion(m_pOwner, nId, pCond, true);
  }
  if (m_pOwner == nullptr || m_pOwner->getMainActor() != 0) return 0;

  const uint32_t dwNow = qzAppTime();
  int32_t nCooldown = CombatRow::i32(pLevelRow, "cooldownTime");
  if (nCooldown > 0 && pSkill != nullptr) pSkill->dwResumeTick = dwNow + uint32_t(nCooldown);
  int32_t nCommon = CombatRow::i32(pSkillRow, "commonCd");
  if (nCommon > 0) {
    const uint32_t dwUntil = dwNow + uint32_t(nCommon);
    for (unsigned i = 0; i < m_pSkills->count(); ++i) {
      QZUserSkill* pOther = skillAt(m_pSkills, i);
      if (pOther == nullptr || CombatRow::flag(pOther->stdSkill, "NormalAttackSkill")) continue;
      // The common cooldown only lengthens. At time 1000 with a cooldown of 5000 and a common one
      // of 1000, the cast skill stays at 6000 and idle skills move to 2000. Normal attack skills
      // are left out.
      if (pOther->dwResumeTick < dwUntil) pOther->dwResumeTick = dwUntil;
    }
  }
  return 0;
}

// ---- near attack and broadcasts ----

int CSkillSubSystem::NearAttack(BaseActor* pActor, int nAct, int nEffect) {
  (void)pActor;
  BusyScope busy(this);
  if (m_pOwner == nullptr) return -1;
  CombatHold<BaseActor> owner(m_pOwner);
  // The attack goes to the owner's current target; pActor plays no part. Everything is checked
  // before the broadcast, so a refused attack isn't announced.
  CombatHold<BaseActor> target(CombatWorld::findActor(m_pOwner->getTarget()));
  if (!target) return -1;
  int32_t nOperand = 1;
  if (!m_Condition.CanAttack(m_pOwner, target.get(), nOperand)) return -1;
  if (GetAttackDistance(m_pOwner, target.get()) > 2) return -1;
  if (m_pOwner->getMainActor() == 0) BroadSpellSkill(0, nAct, m_pOwner->getDirection(), nEffect);

  tagSkillResult* pRecord = new tagSkillResult();
  pRecord->type = 3;
  // The hit lands after 70 percent of the attack time: 1000 gives a delay of 700. A negative
  // result is raised to 0.
  pRecord->delay = qzTrunc<int32_t>(double(m_pOwner->getCurrAttackSpeed()) * 0.7);
  if (pRecord->delay < 0) pRecord->delay = 0;
  pRecord->rate = 10000;
  tagSkillResultParam param;
  param.casterId = m_pOwner->getServerRecog();
  param.targetId = target->getServerRecog();
  param.record = pRecord;
  param.useRecord = 1;
  m_Result.DoResult(&param, false);
  return 0;
}

void CSkillSubSystem::BroadSpellSkill(int nId, int nValue, int nDirection, int nValue2) {
  if (m_pOwner == nullptr) return;
  int32_t nSound = 0;
  if (m_pOwner->isMonster()) {
    DSLData* pConfig = m_pOwner->getMonsterConfig();
    // The two sound columns are read once and kept. Later a rate of 30 plays the sound when the
    // draw is 30 or less, and a rate of 0 never does.
    if (m_btAttackMusicRate == 255 && pConfig != nullptr) {
      m_btAttackMusicRate = uint8_t(CombatRow::u32(pConfig, "attackMusicRate"));
      m_nAttackMusicId = CombatRow::i32(pConfig, "attackMusicId");
    }
    // Without a configuration row there is no attack sound (nothing cached).
    if (pConfig != nullptr && m_nAttackMusicId != 0 && m_btAttackMusicRate != 0 &&
        m_btAttackMusicRate >= wrand(101))
      nSound = m_nAttackMusicId;
  }
  QZStreamBuffer* pBody = QZStreamBuffer::alloc_buffer(0);
  *pBody << static_cast<unsigned long long>(m_pOwner->getServerRecog());
  // Id 0 stands for the plain attack, which has its own message number and layout. Both bodies
  // start with the 64-bit actor id and end with the sound; field order and widths must match what
  // the receiver reads.
  if (nId != 0) {
    *pBody << static_cast<unsigned short>(nId) << static_cast<unsigned char>(nValue)
           << static_cast<unsigned char>(nDirection) << nSound;
    CombatWorld::sendWorldMessage(kSpellMessage, pBody);
  } else {
    *pBody << static_cast<unsigned char>(nValue) << static_cast<unsigned char>(nDirection)
           << static_cast<unsigned short>(nValue2) << nSound;
    CombatWorld::sendWorldMessage(kNormalAttackMessage, pBody);
  }
}
