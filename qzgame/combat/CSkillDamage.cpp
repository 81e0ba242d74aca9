// The damage path of the attack results: the hit roll or the dodge, the
// base damage from the caster's attack value and the row's numbers, and
// CalculateDamage (critical hits, defence, monster reductions, damage
// powers, the consecutive-hit counter, rebound and the HP change). Single
// precision in the order given; every game roll from wrand.
#include "common/base/QZStreamBuffer.h"
#include "common/encrypt/wrand.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZTableNumber.h"
#include "qzgame/combat/CSkillResult.h"
#include "qzgame/combat/CombatBuffs.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatNumbers.h"
#include "qzgame/combat/CombatWorld.h"

namespace {

constexpr int kNoDamageBuffType = 167;
constexpr uint16_t kDodgeMessage = 29;
constexpr uint32_t kChainWindow = 3000;

using CombatNumbers::alive;
using CombatNumbers::ceilToInt;

// low + a uniform draw over [0, high - low], the span formed in 64 bits; no
// draw when the span is empty.
int64_t drawBetween(int64_t nLow, int64_t nHigh) {
  // Both bounds are inclusive: 5 and 8 give a span of 4, a draw of 0 to 3 and a result of 5 to 8.
  // Two int32 bounds can span 2^32, too wide for wrand's argument, so that case takes a whole
  // wrand_value.
  int64_t nSpan = nHigh - nLow + 1;
  if (nSpan <= 1) return nLow;
  uint32_t nDraw = nSpan > int64_t(UINT32_MAX) ? wrand_value() : wrand(uint32_t(nSpan));
  return nLow + nDraw;
}

}  // namespace

void CSkillResult::NormalAttack(tagSkillResultParam* pParam, int nType) {
  CombatHold<BaseActor> target(CombatWorld::findActor(pParam->targetId));
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (!alive(target.get()) || !alive(caster.get())) return;
  if (!target->isMonster() && target.get() == caster.get()) return;
  if (CombatBuffs::exists(target.get(), kNoDamageBuffType, -1)) return;
  if (!isHit(pParam, nType)) {
    OnDodge(caster.get(), target.get());
    return;
  }
  int32_t nAttack = caster->GetAttackValue(nType, false);
  Numbers n = numbersOf(pParam);
  int64_t nExtra = n.value;
  // interval is the upper bound of the extra damage, not its width: value 50 with interval 80
  // draws 50 to 80, while interval 0 or 40 leaves it at 50.
  if (n.interval != 0 && n.interval > n.value) nExtra = drawBetween(n.value, n.interval);
  // rate is in 1/10000 of the attack value: rate 15000, attack 200 and extra 60 give 1.5 * 200 +
  // 60 = 360.
  float fBase = float(n.rate) / 10000.0f * float(nAttack) + float(nExtra);
  CalculateDamage(pParam->skillId, caster.get(), target.get(), pParam, fBase, nType);
}

bool CSkillResult::isHit(tagSkillResultParam* pParam, int nType) {
  BaseActor* pTarget = CombatWorld::findActor(pParam->targetId);
  BaseActor* pCaster = CombatWorld::findActor(pParam->casterId);
  if (!alive(pTarget) || !alive(pCaster)) return false;
  if (pParam->casterId == pParam->targetId) return true;
  int64_t nHit = pCaster->getHitrate();
  int64_t nDodge = pTarget->getDogerate();
  if (nHit == 0) return false;
  // A hit rate above the dodge rate passes without a draw. Otherwise the chance is hit / (dodge +
  // 1): 80 against 99 draws 1 to 100 and misses above 80.
  if (nHit <= nDodge) {
    int64_t nSpan = nDodge + 1;
    if (nSpan <= 0) return false;
    if (int64_t(wrand(uint32_t(nSpan))) + 1 > nHit) return false;
  }
  // Type 1 is settled by the first roll; other types must also pass a second one against the magic
  // or toxic dodge rate.
  if (nType == 1) return true;
  float fDodge =
      (nType == 2 || nType == 3) ? pTarget->getMagicDogerate() : pTarget->getToxicDogerate();
  // Hit 0.25 against dodge 0.5 gives 0.75, so draws 0 to 7499 of 10000 hit. A chance of zero or
  // less fails without a draw.
  float fChance = pCaster->getMagicHitRate() + 1.0f - fDodge;
  int32_t nChance = qzTrunc<int32_t>(fChance * 10000.0f);
  return nChance > 0 && int32_t(wrand(10000)) < nChance;
}

void CSkillResult::OnDodge(BaseActor* pCaster, BaseActor* pTarget) {
  (void)pCaster;
  if (pTarget == nullptr) return;
  QZStreamBuffer* pBody = QZStreamBuffer::alloc_buffer(0);
  *pBody << static_cast<unsigned long long>(pTarget->getServerRecog());
  CombatWorld::sendWorldMessage(kDodgeMessage, pBody);
}

void CSkillResult::CalculateDamage(int nSkillId, BaseActor* pCaster, BaseActor* pTarget,
                                   tagSkillResultParam* pParam, float fValue, int nType) {
  (void)nSkillId;
  if (pCaster == nullptr || pTarget == nullptr) return;
  if (!(fValue > 0.0f)) return;
  if (pTarget->getHP() == 0 || pCaster->getHP() == 0) return;
  CombatHold<BaseActor> holdCaster(pCaster);
  CombatHold<BaseActor> holdTarget(pTarget);

  bool bCritical = false;
  // The margin is in 1/10000: crit 2500 against tenacity 500 leaves 2000, a 20% chance.
  int64_t nCrit = int64_t(pCaster->getCrit()) - pTarget->getTenacity();
  if (nCrit > 0 && int64_t(wrand(10000)) < nCrit) {
    bCritical = true;
    fValue = fValue * pCaster->getCritValue();
  }
  // Added after the critical factor, so it is not multiplied: 100 at factor 2 plus 30 gives 230,
  // not 260.
  fValue = fValue + float(pCaster->getSelfAttackAppend());

  int64_t nDefence = 0;
  if (pParam == nullptr || pParam->ignoreDefence == 0) {
    int64_t nLow = nType == 1 ? pTarget->getMinHysicalDefence() : pTarget->getMinMagicDefence();
    int64_t nHigh = nType == 1 ? pTarget->getMaxHysicalDefence() : pTarget->getMaxMagicDefence();
    nDefence = nLow >= nHigh ? nHigh : drawBetween(nLow, nHigh);
    if (nDefence < 0) nDefence = 0;
  }
  float v = fValue - float(nDefence);

  if (pTarget->isMonster() && pCaster->isActor()) {
    int32_t nReduce = pTarget->getDelActorValue();
    int32_t nRate = pTarget->getDelActorRate();
    // The flat cut comes before the rate: 500 with a cut of 100 and a rate of 2500 becomes 400 *
    // 0.75 = 300.
    if (nReduce != 0) v = v - float(nReduce);
    if (nRate > 0) v = v * (float(10000 - nRate) / 10000.0f);
  }
  // Powers 0.5 against 0.25 give a factor of 1.25. At zero or below the damage is set to 1, since
  // a negative factor would turn a v already below zero positive.
  float fPower = pCaster->getDamagePower() + 1.0f - pTarget->getDeductDamagePower();
  if (fPower > 0.0f)
    v = v * fPower;
  else
    v = 1.0f;

  pTarget->OnAttacked(pCaster);
  // However strong the defence, a hit that got this far costs at least 1; the negated test catches
  // NaN too.
  if (!(v > 0.0f)) v = 1.0f;

  if (pCaster->getMainActor() != 0 && g_pCoreApp != nullptr) {
    uint32_t dwNow = g_pCoreApp->getTime();
    // The signed difference stays right across a clock wrap. After a hit at 10000, one at 12999
    // counts up and one at 13000 starts again from 1.
    if (int32_t(pCaster->getLastChopTick() + kChainWindow - dwNow) > 0)
      pCaster->setContinuousChop(pCaster->getContinuousChop() + 1);
    else
      pCaster->setContinuousChop(1);
    pCaster->setLastChopTick(dwNow);
  }

  int32_t nDamage = ceilToInt(v);
  float fRebound = pTarget->getDamageReboundPower();
  if (fRebound > 0.0f) {
    // The rebound is a share of the full damage, even beyond the HP the target has left,
    // truncated: 13 at 0.25 returns 3. The hit below lands whatever this did to the caster.
    int32_t nBack = qzTrunc<int32_t>(float(nDamage) * fRebound);
    if (nBack > 0) pCaster->ChangeHP(-nBack, pTarget, false);
  }
  pTarget->ChangeHP(-nDamage, pCaster, bCritical);
  pTarget->addSkillEffectByID(36, 4, 0);
  if (pTarget->getHP() == 0) pTarget->OnKilledByEntity(pCaster);
}

int CSkillResult::GetAttackParam(BaseActor* pActor, int& nValue1, int& nValue2) {
  (void)pActor;
  (void)nValue1;
  (void)nValue2;
  return 1;
}

bool CSkillResult::isWarChariotSkill(tagSkillResultParam* pParam) {
  (void)pParam;
  return false;
}

void CSkillResult::CalculateDamageWarChariot(BaseActor* pCaster, BaseActor* pTarget,
                                             tagSkillResultParam* pParam, float fValue) {
  (void)pCaster;
  (void)pTarget;
  (void)pParam;
  (void)fValue;
}

// ---- the attack kinds ----

int CSkillResult::PhysicAttack(tagSkillResultParam* pParam) {
  NormalAttack(pParam, 1);
  return 0;
}

int CSkillResult::MagicAttack(tagSkillResultParam* pParam) {
  NormalAttack(pParam, 2);
  return 0;
}

int CSkillResult::WizardAttack(tagSkillResultParam* pParam) {
  NormalAttack(pParam, 3);
  return 0;
}

int CSkillResult::MaxAttack(tagSkillResultParam* pParam) {
  BaseActor* pCaster = CombatWorld::findActor(pParam->casterId);
  if (!alive(pCaster)) return 0;
  int p = pCaster->getMaxPhysicalAtta(), m = pCaster->getMaxMagicAtta(),
      w = pCaster->getMaxWizardAtta();
  // Physical wins only when above both others, and magic must beat wizard: equal magic and wizard
  // values give 3, while 300, 300 and 200 give 2.
  int nType = p > m ? (p > w ? 1 : 3) : (m > w ? 2 : 3);
  NormalAttack(pParam, nType);
  return 0;
}
