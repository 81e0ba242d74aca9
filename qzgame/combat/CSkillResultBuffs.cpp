// The kinds that add and remove buffs, heal, change HP and MP by shares,
// and set or clear skill flags; the buff process of kinds 1 and 32.
#include "common/base/QZSingleton.h"
#include "common/encrypt/wrand.h"
#include "common/log/QZLog.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/combat/CSkillAttrTables.h"
#include "qzgame/combat/CSkillFlagSystem.h"
#include "qzgame/combat/CSkillResult.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatNumbers.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"

using CombatNumbers::alive;
using CombatNumbers::saturate;

namespace {

// The float product of a caster's value and a 1/10000 rate, cut to int.
int32_t rateShare(int32_t nValue, int32_t nRate) {
  // The product is formed in float before the division, so it can't overflow an int32_t, though
  // large values lose their low digits. A value of 250 at rate 1500 gives 37.5 and ends as 37.
  return qzTrunc<int32_t>(double(float(nValue) * float(nRate) / 10000.0f));
}

}  // namespace

// Picks the actor's number that a row's rate is multiplied with. Types 0 and 1 share one attack
// value, and nParam counts only as zero or non-zero. A null actor or an unknown type gives 0, so
// the rate then adds nothing.
int CSkillResult::GetAttackValByType(BaseActor* pActor, int nType, int nParam) {
  if (pActor == nullptr) return 0;
  switch (nType) {
    case 0:
    case 1:
      return pActor->GetAttackValue(2, nParam != 0);
    case 2:
      return pActor->GetAttackValue(3, nParam != 0);
    case 3:
      return pActor->getLevel();
    default:
      return 0;
  }
}

// fResistance is the share of the buff's time that is taken away: 0 keeps it all, 0.25 keeps three
// quarters. It never lowers the buff's value. The checks that can end the method all come before
// the buff is created, so once create has run the buff is filled in and handed to Append.
void CSkillResult::AddBufProcess(tagSkillResultParam* pParam, float fResistance) {
  if (pParam->targetId == 0) return;
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  CombatHold<BaseActor> target(CombatWorld::findActor(pParam->targetId));
  if (!caster || !alive(target.get()) || target->getBuffSystem() == nullptr) return;
  DSLData* pRes = pParam->resultRow;
  const int32_t nId = CombatRow::i32(pRes, "id");
  DSLData* pRow = CBuffSystem::BuffRow(nId);
  if (pRow == nullptr) return;
  const int32_t nType = CombatRow::i32(pRow, "type");
  if (!CSkillAttrTables::isValidType(nType)) {
    QZSingleton<QZLog>::get_instance().debug(" ... AddBufProcess buffType=%d, buffId=%d", nType,
                                             nId);
    return;
  }
  const int32_t nParamFlag = CombatRow::i32(pRes, "param");
  // The value: the rate part in 64 bits, then the row's value in the
  // type's own kind (a float type adds the integer rate part as a float).
  int64_t nValue = 0;
  const int32_t nRate = CombatRow::i32(pRes, "rate");
  if (nRate != 0) {
    const int32_t a =
        GetAttackValByType(caster.get(), CombatRow::i32(pRes, "rateType"), nParamFlag);
    // An attack value of 300 at rate 5000 gives 150. The product is made in 64 bits because two
    // large int32_t factors would overflow before the division brings them down.
    nValue = (int64_t(nRate) * a) / 10000;
  }
  QZDynamicBuff* pBuff = QZDynamicBuff::create();
  const double dRowValue = CombatRow::num(pRow, "value");
  // The attribute's data type decides which setter is used. With a rate part of 150 and a row
  // value of 2.5, a float type stores 152.5 and an integer type 152, because the row's value is
  // cut before the addition.
  switch (CSkillAttrTables::AttrDataType(nType)) {
    case CSkillAttrTables::kFloat:
      pBuff->setFloatValue(float(saturate(nValue)) + float(dRowValue));
      break;
    case 6:  // unsigned
      // Both parts are added as uint32_t, where a sum past the range wraps, and the resulting bits
      // go through the int setter.
      pBuff->setIntValue(int32_t(uint32_t(saturate(nValue)) + qzTrunc<uint32_t>(dRowValue)));
      break;
    default:
      // The inner call narrows the rate part and the outer one the sum, so the addition itself
      // runs in 64 bits and can't overflow.
      pBuff->setIntValue(saturate(saturate(nValue) + int64_t(qzTrunc<int32_t>(dRowValue))));
      break;
  }
  int32_t nWait = CombatRow::i32(pRow, "interval");
  const int32_t nIntervalRate = CombatRow::i32(pRes, "intervalRate");
  if (nIntervalRate != 0) {
    const int32_t a =
        GetAttackValByType(caster.get(), CombatRow::i32(pRes, "intervalAddType"), nParamFlag);
    // The caster's share lengthens the row's interval. With an interval of 1000, a share of 500
    // and a maxDur of 1200 the wait becomes 1200. The cap sits inside this branch, so a row
    // without intervalRate keeps its interval whatever maxDur says.
    nWait = saturate(int64_t(nWait) + rateShare(a, nIntervalRate));
    const int32_t nMaxDur = CombatRow::i32(pRes, "maxDur");
    if (nMaxDur > 0 && nWait > nMaxDur) nWait = nMaxDur;
  }
  int32_t nTicks = CombatRow::i32(pRes, "timeParam");
  const int32_t nTimeRate = CombatRow::i32(pRes, "timeRate");
  if (nTimeRate != 0) {
    const int32_t a =
        GetAttackValByType(caster.get(), CombatRow::i32(pRes, "timeAddType"), nParamFlag);
    nTicks = saturate(int64_t(nTicks) + rateShare(a, nTimeRate));
  }
  const float fKeep = 1.0f - fResistance;
  // Resistance shortens the number that carries the length. With fKeep at 0.75, a single tick with
  // a wait of 4000 gets a wait of 3000, while 10 ticks become 7 and their wait stays as it was.
  if (nTicks == 1) {
    nWait = qzTrunc<int32_t>(double(float(nWait) * fKeep));
  } else {
    nTicks = qzTrunc<int32_t>(double(float(nTicks) * fKeep));
    const int32_t nMaxTime = CombatRow::i32(pRes, "maxTime");
    // A count cut down to zero or below is raised to 1, so even full resistance leaves one tick. A
    // maxTime of zero or less means no upper limit.
    if (nTicks <= 0)
      nTicks = 1;
    else if (nMaxTime > 0 && nTicks > nMaxTime)
      nTicks = nMaxTime;
  }
  pBuff->wBuffId = uint16_t(nId);
  pBuff->wActWait = uint16_t(nWait);
  pBuff->dwTwice = nTicks;
  pBuff->pConfig = pRow;
  pBuff->btType = uint8_t(nType);
  pBuff->btGroup = uint8_t(CombatRow::u32(pRow, "group"));
  pBuff->sBuffName = pRow->getString("name");
  if (pParam->casterId != 0) pBuff->setGiver(caster.get());
  target->getBuffSystem()->Append(nId, pBuff);
}

int CSkillResult::AddBuff(tagSkillResultParam* pParam) {
  // Full time and no hit roll, in contrast to AddDeBuff.
  AddBufProcess(pParam, 0.0f);
  return 0;
}

// Needs no caster and doesn't ask whether the target is alive. The buff to take off is named by
// the row's id, the same column AddBufProcess adds by.
int CSkillResult::DefBuff(tagSkillResultParam* pParam) {
  BaseActor* pTarget = CombatWorld::findActor(pParam->targetId);
  if (pTarget == nullptr || !pTarget->isAnimal() || pTarget->getBuffSystem() == nullptr) return 0;
  CombatHold<BaseActor> target(pTarget);
  pTarget->getBuffSystem()->RemoveById(CombatRow::i32(pParam->resultRow, "id"));
  return 0;
}

int CSkillResult::AddDeBuff(tagSkillResultParam* pParam) {
  BaseActor* pTarget = CombatWorld::findActor(pParam->targetId);
  BaseActor* pCaster = CombatWorld::findActor(pParam->casterId);
  // Without a buff system there is nothing to add: no hit roll either.
  if (pTarget == nullptr || pCaster == nullptr || pTarget->getBuffSystem() == nullptr) return 0;
  CombatHold<BaseActor> target(pTarget);
  if (!isHit(pParam, 4) || !alive(pTarget)) return 0;
  // The target's getToxicRenew value serves as the resistance, so it shortens the debuff and
  // leaves its strength alone. The hit roll comes first, so a miss creates no buff.
  AddBufProcess(pParam, pTarget->getToxicRenew());
  return 0;
}

int CSkillResult::Cure(tagSkillResultParam* pParam) {
  if (pParam->targetId == 0 || pParam->casterId == 0) return 0;
  CombatHold<BaseActor> target(CombatWorld::findActor(pParam->targetId));
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (!caster || !alive(target.get())) return 0;
  const int64_t nLow = caster->getMinWizardAtta(), nHigh = caster->getMaxWizardAtta();
  // No draw unless the maximum lies above the minimum.
  int64_t nSum = nLow;
  if (nHigh > nLow) nSum = nLow + wrand(uint32_t(nHigh - nLow));
  // The draw is scaled by the rate and rounded up: 201 at rate 15000 is 301.5 and heals 302. The
  // row's fixed value is added afterwards and isn't scaled.
  const int32_t nHeal = CombatNumbers::ceilToInt(float(CombatRow::i32(pParam->resultRow, "rate")) /
                                                 10000.0f * float(saturate(nSum)));
  target->ChangeHP(saturate(int64_t(nHeal) + CombatRow::i32(pParam->resultRow, "value")), nullptr,
                   false);
  return 0;
}

// Two shares work in sequence: "rate" sets how much of the current HP the caster gives up, and
// "value" how much of that reaches the target. A caster with 1000 HP, rate 2500 and value 15000
// loses 250, and the target gains 375.
int CSkillResult::SelfHpCureTarget(tagSkillResultParam* pParam) {
  if (pParam->casterId == pParam->targetId) return 0;
  CombatHold<BaseActor> target(CombatWorld::findActor(pParam->targetId));
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (!alive(caster.get()) || !alive(target.get())) return 0;
  const int32_t nRate = CombatRow::i32(pParam->resultRow, "rate");
  // Tested before the caster pays, so a target at full health costs the caster nothing.
  if (target->getHP() >= target->getMaxHP() || nRate <= 0) return 0;
  // The amount is fixed here because the next call changes the caster's HP, and the target's gain
  // must rest on what was given up.
  const int32_t e = qzTrunc<int32_t>(double(float(caster->getHP()) * (float(nRate) / 10000.0f)));
  caster->ChangeHP(saturate(-int64_t(e)), nullptr, false);
  const float fShare = float(CombatRow::i32(pParam->resultRow, "value")) / 10000.0f;
  target->ChangeHP(qzTrunc<int32_t>(double(float(e) * fShare)), nullptr, false);
  return 0;
}

// The row's id selects HP (1) or MP (2), and any other id changes nothing. The share is taken from
// the target's maximum, not its current amount, and its sign decides between gain and loss: rate
// -2500 on a maximum of 800 takes 200.
int CSkillResult::RateChangeProperty(tagSkillResultParam* pParam) {
  CombatHold<BaseActor> target(CombatWorld::findActor(pParam->targetId));
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (!target || !caster || !target->isAnimal()) return 0;
  const float fShare = float(CombatRow::i32(pParam->resultRow, "rate")) / 10000.0f;
  switch (CombatRow::i32(pParam->resultRow, "id")) {
    case 1: {
      const int32_t h = qzTrunc<int32_t>(double(fShare * float(target->getMaxHP())));
      // A target already at 0 HP is left alone when the change is a loss. The test after ChangeHP
      // therefore reports a kill only when this very change brought the HP down to 0.
      if (h < 0 && target->getHP() == 0) return 0;
      target->ChangeHP(h, nullptr, false);
      if (h < 0 && target->getHP() == 0) target->OnKilledByEntity(caster.get());
      break;
    }
    case 2:
      target->ChangeMP(qzTrunc<int32_t>(double(fShare * float(target->getMaxMP()))));
      break;
    default:
      break;
  }
  return 0;
}

namespace {

// The flag owner of kinds 20 and 21: the target ("vt" 0) or the caster.
CSkillFlagSystem* flagOwner(tagSkillResultParam* pParam) {
  // Any "vt" other than 0 selects the caster. A missing actor and an actor without a flag system
  // both end as null, so the two callers need a single test.
  const bool bTarget = CombatRow::i32(pParam->resultRow, "vt") == 0;
  BaseActor* p = CombatWorld::findActor(bTarget ? pParam->targetId : pParam->casterId);
  return p != nullptr ? p->getSkillFlagSystem() : nullptr;
}

}  // namespace

int CSkillResult::AddSkillFlag(tagSkillResultParam* pParam) {
  if (CSkillFlagSystem* f = flagOwner(pParam))
    f->Set(CombatRow::i32(pParam->resultRow, "id"), CombatRow::i32(pParam->resultRow, "value"),
           CombatRow::i32(pParam->resultRow, "timeParam"));
  return 0;
}

int CSkillResult::DelSkillFlag(tagSkillResultParam* pParam) {
  // Clears flag "value" (kind 20 sets flag "id").
  if (CSkillFlagSystem* f = flagOwner(pParam))
    f->Remove(CombatRow::i32(pParam->resultRow, "value"));
  return 0;
}
