/*
 * Keeps an actor's buffs in one list and carries them from append to removal. Append reads the
 * buff's row, merges with or replaces a held buff of the same type and group, and runs appendStep
 * for states, attributes and the effect message. OnTimeCheck counts the ticks down, lets
 * TakeEffect change HP or MP, and drops what has run out. A tick count of 0 marks a buff as
 * expired: Remove and OnDeadRemoveBuff only set that mark and leave the undoing to the next
 * OnTimeCheck, while RemoveById and Clear undo and unlist at once. Tint colours sit in a list of
 * their own, with the index of the shown one.
 */
#include "qzgame/combat/CBuffSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/base/QZSingleton.h"
#include "common/base/QZStreamBuffer.h"
#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/combat/CSkillAttrTables.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"

namespace {

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

// Narrows a 64-bit sum to 32 bits by clamping at both ends instead of wrapping: 2147483647 + 5
// gives 2147483647.
int32_t saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

// A tick count goes down by one; endless (-1) stays, and a count a script
// set to the bottom of the range stays there.
void lowerTwice(QZDynamicBuff* b) {
  // Callers rule out 0 first, since lowering it would give -1, the endless count.
  if (b->dwTwice != -1 && b->dwTwice != std::numeric_limits<int32_t>::min()) --b->dwTwice;
}

bool groupMatches(const QZDynamicBuff* b, int nGroup) {
  return nGroup == -1 || b->btGroup == nGroup;
}

// The row's "value" as the 32 bits of the type's data type.
void setValueOf(QZDynamicBuff* b, double d, int nType) {
  switch (CSkillAttrTables::AttrDataType(nType)) {
    case CSkillAttrTables::kFloat:
      b->setFloatValue(float(d));
      break;
    case 6:  // unsigned
      // The unsigned number keeps its bit pattern: 3000000000 is stored as -1294967296.
      b->setIntValue(int32_t(qzTrunc<uint32_t>(d)));
      break;
    default:
      b->setIntValue(qzTrunc<int32_t>(d));
      break;
  }
}

}  // namespace

CBuffSystem::CBuffSystem(BaseActor* pOwner)
    : m_dwNextCheckTime(BaseActor::getTime()),
      m_pOwner(pOwner),
      m_pBuffs(engine::Array::create()),
      m_nColorIndex(-1) {
  m_pBuffs->retain();
}

CBuffSystem::~CBuffSystem() {
  m_pBuffs->release();
}

// Buff ids start at 1 and rows at 0, so id 1 reads row 0. A missing provider, root or row and an
// invalid row all come back as null.
DSLData* CBuffSystem::BuffRow(int nBuffId) {
  if (nBuffId < 1) return nullptr;
  QZCBPReader* pReader = QZGameDataProvider::shareInstance()->getDataProvider("buff");
  DSLData* pRoot = pReader != nullptr ? pReader->getDSLData() : nullptr;
  DSLData* pRow = pRoot != nullptr ? pRoot->getObjectByIndex(nBuffId - 1) : nullptr;
  return (pRow != nullptr && pRow->isValid()) ? pRow : nullptr;
}

// ---- adding ----

QZDynamicBuff* CBuffSystem::Append(int nBuffId, QZDynamicBuff* pBuff) {
  if (m_pOwner == nullptr) return nullptr;
  DSLData* pRow = BuffRow(nBuffId);
  if (pRow == nullptr) return nullptr;
  const int nType = qzTrunc<uint16_t>(CombatRow::num(pRow, "type"));
  const int nGroup = qzTrunc<uint16_t>(CombatRow::num(pRow, "group"));
  if (!CSkillAttrTables::isValidType(nType)) {
    log().debug(" ... buff Append by id error,buffType=%d, buffId=%d ", nType, nBuffId);
    return nullptr;
  }
  if (nGroup > kMaxGroup) {
    log().debug(" ... buff Append by id error,nGroup=%d,buffType=%d,buffId=%d", nGroup, nType,
                nBuffId);
    return nullptr;
  }
  if (!CanAppendBuff(nType)) return nullptr;
  CombatHold<BaseActor> owner(m_pOwner);
  CombatHold<QZDynamicBuff> handed(pBuff);
  int32_t nTimes = CombatRow::i32(pRow, "times");
  // A count of 0 in the row becomes one tick, as 0 would mark the new buff as expired from the
  // start.
  if (nTimes == 0) nTimes = 1;
  QZDynamicBuff* pNew = QZDynamicBuff::create();
  setValueOf(pNew, CombatRow::num(pRow, "value"), nType);
  const int32_t nValueBits = pBuff != nullptr ? pBuff->getIntValue() : pNew->getIntValue();

  QZDynamicBuff* pResult = nullptr;
  if (QZDynamicBuff* pHeld = GetBuff(nType, nGroup)) {
    if (CombatRow::flag(pRow, "timeoverlay") && pHeld->getIntValue() == nValueBits) {
      // Only the count grows on a merge: with 3 ticks left and 5 in the row, 8 remain, and the
      // value is not applied again. An endless row leaves the held count as it is.
      if (nTimes != -1) pHeld->dwTwice = saturate(int64_t(pHeld->dwTwice) + nTimes);
      pResult = pHeld;
    } else if (pHeld->pConfig != nullptr) {
      // RemoveById undoes the held buff at once, so its attribute change is taken back before
      // appendStep applies the new one.
      RemoveById(CombatRow::i32(pHeld->pConfig, "id"));
    } else {
      RemoveById(pHeld->wBuffId);  // a script's buff has no row
    }
  }
  const bool bNew = pResult == nullptr;
  if (bNew) {
    if (pBuff == nullptr) {
      pNew->wBuffId = uint16_t(nBuffId);
      pNew->dwTwice = nTimes;
      pNew->wActWait = qzTrunc<uint16_t>(CombatRow::num(pRow, "interval"));
      pNew->pConfig = pRow;
      pNew->btType = uint8_t(nType);
      pNew->btGroup = uint8_t(nGroup);
      pNew->sBuffName = pRow->getString("name");
      pBuff = pNew;
    }
    m_pBuffs->addObject(pBuff);
    pResult = pBuff;
  }
  CombatHold<QZDynamicBuff> result(pResult);
  appendStep(pResult, bNew);
  if (CombatRow::num(pRow, "color") > 0)
    AddBuffColor(nType, nGroup, CombatRow::i32(pRow, "colorPriority"),
                 CombatRow::u32(pRow, "color"));
  // Scripts run by the append may have removed it again.
  return m_pBuffs->containsObject(pResult) ? pResult : nullptr;
}

void CBuffSystem::OnBuffAppend(QZDynamicBuff* pBuff) {
  appendStep(pBuff, true);
}

void CBuffSystem::appendStep(QZDynamicBuff* pBuff, bool bNew) {
  // A buff with no ticks stays listed but gets no states, attributes or effect; the next
  // OnTimeCheck takes it out.
  if (m_pOwner == nullptr || pBuff == nullptr || pBuff->dwTwice == 0) return;
  pBuff->bSetVest = m_pOwner->isMonster() && pBuff->getGiver() == nullptr;
  if (pBuff->btType == 163) m_pOwner->AddState(9);
  if (pBuff->btType == 117) m_pOwner->AddState(8);
  if (bNew) changeAttribute(pBuff, 1);
  const uint16_t wEffect = qzTrunc<uint16_t>(CombatRow::num(pBuff->pConfig, "effectId"));
  if (wEffect == 0 || m_pOwner->IsExistEffectByID(wEffect)) return;
  QZStreamBuffer* b = QZStreamBuffer::alloc_buffer(0);
  if (b == nullptr) return;
  *b << static_cast<unsigned long long>(0)
     << static_cast<unsigned long long>(m_pOwner->getServerRecog())
     << uint8_t(qzTrunc<uint8_t>(CombatRow::num(pBuff->pConfig, "effectType"))) << wEffect
     << uint32_t(20000000);
  CombatWorld::sendWorldMessage(19, b);
}

void CBuffSystem::changeAttribute(QZDynamicBuff* pBuff, int nSign) {
  if (m_pOwner == nullptr) return;
  // This first switch lets through only the types the second one handles, so m_vModifying does not
  // record a buff that changes nothing. A new type has to be added to both.
  switch (pBuff->btType) {
    case 49:
    case 175:
    case 161:
    case 154:
    case 29:
    case 31:
    case 53:
      break;
    default:
      return;
  }
  // Applied once per buff and taken back once: merged appends and a removal
  // of a buff that never applied leave the attribute alone.
  auto it = std::find(m_vModifying.begin(), m_vModifying.end(), pBuff);
  if (nSign > 0) {
    if (it != m_vModifying.end()) return;
    m_vModifying.push_back(pBuff);
  } else {
    if (it == m_vModifying.end()) return;
    m_vModifying.erase(it);
  }
  // Integers add modulo 2^32, so taking a value back restores the start.
  const uint32_t d =
      nSign > 0 ? uint32_t(pBuff->getIntValue()) : 0u - uint32_t(pBuff->getIntValue());
  // Both d and f read the value afresh on removal, so it has to be the same as when it was applied
  // for the two changes to cancel.
  const float f = nSign > 0 ? pBuff->getFloatValue() : -pBuff->getFloatValue();
  BaseActor* o = m_pOwner;
  switch (pBuff->btType) {
    case 49:
      o->setMoveSpeed(o->getMoveSpeed() + d);
      break;
    case 175:
      // With a value of 5, removal adds 4294967291, and 100 + 5 + 4294967291 wraps back to 100.
      o->setSelfAttackAppend(int32_t(uint32_t(o->getSelfAttackAppend()) + d));
      break;
    case 161:
      o->setDamgeAbsorbRate(o->getDamgeAbsorbRate() + f);
      break;
    case 154:
      o->setDamageReboundPower(o->getDamageReboundPower() + f);
      break;
    case 29:
      o->setHitrate(int32_t(uint32_t(o->getHitrate()) + d));
      break;
    case 31:
      o->setDogerate(int32_t(uint32_t(o->getDogerate()) + d));
      break;
    case 53:
      o->setCrit(int32_t(uint32_t(o->getCrit()) + d));
      break;
  }
}

// ---- ticking ----

void CBuffSystem::OnTimeCheck(uint32_t dwNow) {
  if (int32_t(dwNow - m_dwNextCheckTime) < 0) return;  // wrapping difference
  m_dwNextCheckTime = dwNow + kCheckInterval;
  if (m_pOwner == nullptr) return;
  CombatHold<BaseActor> owner(m_pOwner);
  // Walking from the end keeps the indexes still to come valid when the current buff is unlisted.
  for (int i = int(m_pBuffs->count()) - 1; i >= 0; --i) {
    if (i >= int(m_pBuffs->count())) {
      i = int(m_pBuffs->count());  // the list shrank under a script: go on from its end
      continue;
    }
    QZDynamicBuff* pBuff = static_cast<QZDynamicBuff*>(m_pBuffs->objectAtIndex(unsigned(i)));
    CombatHold<QZDynamicBuff> hold(pBuff);
    if (pBuff->dwTwice != 0) {
      // The wait drops by one a check. With an interval of 3 and 2 ticks the effect comes on
      // checks 3 and 6, and the buff goes on check 6; an interval of 0 acts on each check.
      if (pBuff->wActWait != 0) --pBuff->wActWait;
      if (pBuff->wActWait == 0) {
        lowerTwice(pBuff);
        pBuff->wActWait = qzTrunc<uint16_t>(CombatRow::num(pBuff->pConfig, "interval"));
        TakeEffect(pBuff);
      }
    }
    // TakeEffect may have run scripts that removed the buff already; the list test keeps
    // OnBuffRemoved from running for it a second time.
    if (pBuff->dwTwice == 0 && m_pBuffs->containsObject(pBuff)) {
      OnBuffRemoved(pBuff);
      unlist(pBuff);
    }
  }
}

int32_t CBuffSystem::healLimit(int32_t nAmount) const {
  // Going through float rounds large amounts, so 16777217 becomes 16777216.
  const int32_t x = qzTrunc<int32_t>(double(float(nAmount)));
  if (x <= 0) return x;
  QZDynamicBuff* pLimit = GetBuff(149, -1);
  if (pLimit == nullptr) return x;
  // The limit is a relative change: with -0.5, 100 becomes 50; at -1 or less nothing is left;
  // above 0 the amount stays as it was, since a heal is not raised here.
  const double y = std::trunc(double(x) * (double(pLimit->getFloatValue()) + 1.0));
  if (!(y >= 1.0)) return 0;  // below 1 (or not a number)
  if (y <= double(x)) return int32_t(y);
  return x;
}

void CBuffSystem::expire(QZDynamicBuff* pBuff) {
  pBuff->dwTwice = 0;
  pBuff->wActWait = 0;
}

void CBuffSystem::TakeEffect(QZDynamicBuff* pBuff) {
  if (pBuff == nullptr || m_pOwner == nullptr) return;
  // A script's buff may carry any type: only the 176 known ones act.
  if (!CSkillAttrTables::isValidType(pBuff->btType)) return;
  if (CSkillAttrTables::AttrNeedCalc(pBuff->btType) != 0 || m_pOwner->isDied()) return;
  CombatHold<BaseActor> owner(m_pOwner);
  CombatHold<QZDynamicBuff> hold(pBuff);
  BaseActor* o = m_pOwner;
  DSLData* pRow = pBuff->pConfig;
  const int nType = pBuff->btType;
  // Types 1 and 2 work on HP, 3 and 4 on MP. Types 1 and 3 carry an amount, 2 and 4 a share of the
  // maximum: 0.25 of 400 gives 100.
  const bool bHp = nType == 1 || nType == 2;
  if (nType < 1 || nType > 4) return;
  const int nMax = bHp ? o->getMaxHP() : o->getMaxMP();
  auto change = [&](int32_t n) {
    if (bHp)
      o->ChangeHP(n, nullptr, false);
    else
      o->ChangeMP(n);
  };
  auto current = [&]() { return bHp ? o->getHP() : o->getMP(); };
  if ((nType == 1 || nType == 3) && CombatRow::num(pRow, "param") > 0) {
    // Here the value is a reserve that refills what is missing, at most param2 a tick. At 700 of
    // 1000 with param2 200 and a reserve of 500, 200 is given and 300 stays. A full owner uses
    // none of it.
    int64_t nMissing = int64_t(nMax) - current();
    if (nMissing <= 0) return;
    const int32_t nMost = CombatRow::i32(pRow, "param2");
    if (nMissing > nMost) nMissing = nMost;
    const int32_t nGive = saturate(nMissing);
    pBuff->setIntValue(saturate(int64_t(pBuff->getIntValue()) - nGive));
    // The reserve has paid the full amount by now: a limit of -0.5 halves what the owner gets, not
    // what is used up.
    change(healLimit(nGive));
    if (pBuff->getIntValue() <= 0)
      expire(pBuff);
    else
      ChangeBuffValue(pBuff);
    return;
  }
  if (nType == 1 || nType == 3)
    change(healLimit(pBuff->getIntValue()));
  else
    change(healLimit(qzTrunc<int32_t>(double(pBuff->getFloatValue() * float(nMax)))));
  if (CombatRow::flag(pRow, "fullDel") && current() >= (bHp ? o->getMaxHP() : o->getMaxMP()))
    expire(pBuff);
  // For types 2 and 4 this looks at the bits of a float, whose sign bit also makes the integer
  // negative, so the test works for both kinds.
  if (pBuff->getIntValue() > 0) return;
  // A harmful buff: its giver is the attacker.
  BaseActor* pGiver = pBuff->getGiver();
  CombatHold<BaseActor> giver(pGiver);
  if (pGiver != nullptr) {
    if (o->getTarget() != 0) o->setTarget(pGiver);
    if (o->isMonster()) o->OnAttacked(pGiver);
  }
  if (o->getHP() == 0) o->OnKilledByEntity(pGiver);
}

// ---- removing ----

void CBuffSystem::OnBuffRemoved(QZDynamicBuff* pBuff) {
  // No scripts run from here (and the owner may be in its destructor, its
  // local-logic switch clearing the list): the owner is not held.
  if (m_pOwner == nullptr || pBuff == nullptr) return;
  // ExistsByType skips buffs without ticks, so an expired buff does not keep its own state up,
  // while another live one of the type does.
  if (!ExistsByType(163, -1)) m_pOwner->RemoveState(9);
  if (!ExistsByType(117, -1)) m_pOwner->RemoveState(8);
  changeAttribute(pBuff, -1);
  const int nEffect = qzTrunc<uint16_t>(CombatRow::num(pBuff->pConfig, "effectId"));
  if (nEffect != 0) m_pOwner->removeSkillEffectByID(nEffect);
  if (CombatRow::num(pBuff->pConfig, "color") != 0) RemoveBuffColor(pBuff->btType, pBuff->btGroup);
}

void CBuffSystem::unlist(QZDynamicBuff* pBuff) {
  auto it = std::find(m_vModifying.begin(), m_vModifying.end(), pBuff);
  // m_vModifying holds plain pointers. changeAttribute leaves the entry when the buff's type has
  // changed since, and a leftover could match a later buff at the same address.
  if (it != m_vModifying.end()) m_vModifying.erase(it);
  m_pBuffs->removeObject(pBuff);
}

int CBuffSystem::Remove(int nType, int nGroup) {
  if (nType < 1) return 0;
  if (nType >= CSkillAttrTables::kTypeCount) {
    log().debug(" ... buff Remove error,buffType=%d ", nType);
    return 0;
  }
  if (nGroup < -1 || nGroup > kMaxGroup) {
    log().debug(" ... buff Remove error,nGroup=%d ", nGroup);
    return 0;
  }
  int n = 0;
  for (engine::Object* o : *m_pBuffs) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(o);
    if (b->btType == nType && groupMatches(b, nGroup)) {
      // The buff is only marked here and still counts in Count and GetBuff until the next
      // OnTimeCheck.
      expire(b);
      ++n;
    }
  }
  return n;
}

int CBuffSystem::RemoveGroupBuff(int nLowGroup, int nHighGroup) {
  std::vector<std::pair<int, int>> vPicked;
  for (engine::Object* o : *m_pBuffs) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(o);
    if (b->btGroup >= nLowGroup && b->btGroup <= nHighGroup)
      vPicked.emplace_back(b->btType, b->btGroup);
  }
  int n = 0;
  for (const auto& p : vPicked) n += Remove(p.first, p.second);
  return n;
}

bool CBuffSystem::RemoveById(int nBuffId) {
  for (int i = int(m_pBuffs->count()) - 1; i >= 0; --i) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(m_pBuffs->objectAtIndex(unsigned(i)));
    if (b->wBuffId != nBuffId) continue;
    CombatHold<QZDynamicBuff> hold(b);
    OnBuffRemoved(b);
    unlist(b);
    return true;
  }
  return false;
}

void CBuffSystem::Clear() {
  while (m_pBuffs->count() > 0) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(m_pBuffs->lastObject());
    CombatHold<QZDynamicBuff> hold(b);
    // Expiring first takes the buff out of ExistsByType, so OnBuffRemoved can lift a state when
    // this was its last buff.
    expire(b);
    OnBuffRemoved(b);
    unlist(b);
  }
}

void CBuffSystem::OnDeadRemoveBuff() {
  for (int i = int(m_pBuffs->count()) - 1; i >= 0; --i) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(m_pBuffs->objectAtIndex(unsigned(i)));
    if (CombatRow::flag(b->pConfig, "dieremove")) expire(b);
  }
}

void CBuffSystem::ReduceBuffTime(QZDynamicBuff* pBuff, int nSeconds) {
  if (pBuff == nullptr || pBuff->dwTwice == -1) return;
  // Each round buys one interval with one tick. Cutting 9 from a wait of 2, an interval of 5 and 3
  // ticks gives 7 and 2, then 12 and 1, and ends with a wait of 3 and 1 tick. The round limit
  // bounds the loop when the interval is 0 and the count is large.
  for (int nRound = 0; nRound < 1000; ++nRound) {
    if (nSeconds <= pBuff->wActWait) {
      pBuff->wActWait = uint16_t(int64_t(pBuff->wActWait) - nSeconds);
      return;
    }
    if (pBuff->dwTwice == 0) {
      expire(pBuff);
      return;
    }
    pBuff->wActWait = uint16_t(pBuff->wActWait + pBuff->wInterval);
    lowerTwice(pBuff);
  }
}

void CBuffSystem::ReleaseGivers() {
  for (engine::Object* o : *m_pBuffs) static_cast<QZDynamicBuff*>(o)->setGiver(nullptr);
}

// ---- queries ----

QZDynamicBuff* CBuffSystem::GetBuff(int nType, int nGroup) const {
  if (m_pOwner == nullptr) return nullptr;
  for (engine::Object* o : *m_pBuffs) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(o);
    // Expired buffs still in the list are found too, unlike in ExistsByType, so Append can give a
    // marked buff new ticks.
    if (b->btType == nType && groupMatches(b, nGroup)) return b;
  }
  return nullptr;
}

QZDynamicBuff* CBuffSystem::GetBuffById(int nBuffId) const {
  if (m_pOwner == nullptr) return nullptr;
  for (engine::Object* o : *m_pBuffs) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(o);
    if (b->wBuffId == nBuffId) return b;
  }
  return nullptr;
}

QZDynamicBuff* CBuffSystem::GetFirstBuff(int nType) const {
  for (engine::Object* o : *m_pBuffs) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(o);
    if (b->btType == nType) return b;
  }
  return nullptr;
}

int32_t CBuffSystem::GetBuffRemainTimeById(int nBuffId) const {
  QZDynamicBuff* b = GetBuffById(nBuffId);
  return b != nullptr ? b->endTime : 0;
}

int32_t CBuffSystem::GetBuffRemainTime(int nType, int nGroup) const {
  if (nType < 1 || nType >= CSkillAttrTables::kTypeCount) return 0;
  QZDynamicBuff* b = nGroup == -1 ? GetFirstBuff(nType) : GetBuff(nType, nGroup);
  return b != nullptr ? b->endTime : 0;
}

bool CBuffSystem::ExistsByType(int nType, int nGroup) const {
  for (engine::Object* o : *m_pBuffs) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(o);
    if (b->dwTwice != 0 && b->btType == nType && groupMatches(b, nGroup)) return true;
  }
  return false;
}

bool CBuffSystem::ExistsById(int nBuffId) const {
  DSLData* pRow = BuffRow(nBuffId);
  if (pRow == nullptr) return false;
  return ExistsByType(qzTrunc<uint16_t>(pRow->getNumber("type")),
                      qzTrunc<uint16_t>(pRow->getNumber("group")));
}

bool CBuffSystem::ExistsByTypeAndId(unsigned short wType, int nGroup, int nBuffId) const {
  for (engine::Object* o : *m_pBuffs) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(o);
    if (b->dwTwice == 0 || b->btType != wType) continue;
    // For a given group a buff of the same id does not count: asked for group 2 and id 7, a live
    // buff 9 in group 2 answers true, buff 7 does not. With group -1 the id plays no part.
    if (nGroup == -1 || (b->btGroup == nGroup && b->wBuffId != nBuffId)) return true;
  }
  return false;
}

int CBuffSystem::BuffCount(int nType) const {
  int n = 0;
  for (engine::Object* o : *m_pBuffs)
    if (static_cast<QZDynamicBuff*>(o)->btType == nType) ++n;
  return n;
}

int CBuffSystem::BuffCount(int nType, int nGroup) const {
  int n = 0;
  for (engine::Object* o : *m_pBuffs) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(o);
    if (b->btType == nType && b->btGroup == nGroup) ++n;
  }
  return n;
}

int CBuffSystem::Count() const {
  return int(m_pBuffs->count());
}

QZDynamicBuff* CBuffSystem::BuffAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= Count()) return nullptr;
  return static_cast<QZDynamicBuff*>(m_pBuffs->objectAtIndex(unsigned(nIndex)));
}

// ---- tint colours ----

void CBuffSystem::applyColor(uint32_t dwColor) {
  if (m_pOwner != nullptr) m_pOwner->setBodyColor(dwColor);
}

void CBuffSystem::AddBuffColor(int nType, int nGroup, int nPriority, uint32_t dwColor) {
  const tagBuffColorData entry{nType, nGroup, nPriority, dwColor};
  if (m_nColorIndex < 0 || m_nColorIndex >= int(m_vColors.size())) {
    m_vColors.push_back(entry);
    m_nColorIndex = int(m_vColors.size()) - 1;
    applyColor(dwColor);
    return;
  }
  const tagBuffColorData& shown = m_vColors[size_t(m_nColorIndex)];
  if (shown.type == nType && shown.group == nGroup) return;
  // Compared before push_back, which may move the entries and leave shown dangling. An equal
  // priority waits: against a shown 2, another 2 is only stored and a 3 takes over.
  const bool bHigher = nPriority > shown.priority;
  m_vColors.push_back(entry);
  if (bHigher) {
    m_nColorIndex = int(m_vColors.size()) - 1;
    applyColor(dwColor);
  }
}

void CBuffSystem::RemoveBuffColor(int nType, int nGroup) {
  // After an erase the next entry sits at the same index, so i moves on only when nothing was
  // erased.
  for (size_t i = 0; i < m_vColors.size();) {
    if (m_vColors[i].type == nType && (nGroup < 0 || m_vColors[i].group == nGroup))
      m_vColors.erase(m_vColors.begin() + long(i));
    else
      ++i;
  }
  // The first entry of the highest priority, negative ones included: a tint
  // shows while its buff lasts, as it does when appended alone.
  int nBest = -1;
  int32_t nBestPriority = 0;
  for (size_t i = 0; i < m_vColors.size(); ++i) {
    if (nBest < 0 || m_vColors[i].priority > nBestPriority) {
      nBest = int(i);
      nBestPriority = m_vColors[i].priority;
    }
  }
  // Erasing shifts the entries, so the index is worked out anew: priorities 1, 3, 3 give index 1.
  // Colour 0 goes out when none is left.
  m_nColorIndex = nBest;
  applyColor(nBest >= 0 ? m_vColors[size_t(nBest)].color : 0);
}

void CBuffSystem::ClearAllColor() {
  // The index is negative only while no colour is stored, so returning here leaves nothing behind.
  if (m_nColorIndex < 0 || m_nColorIndex >= int(m_vColors.size())) return;
  m_nColorIndex = -1;
  applyColor(0);
  m_vColors.clear();
}
