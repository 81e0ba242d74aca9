// Use and train conditions: whether an actor may use a skill now, and what
// the cast costs.
#include <cstdlib>

#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CSkillCondition.h"
#include "qzgame/combat/CSkillFlagSystem.h"
#include "qzgame/combat/CombatBuffs.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"

// Decides whether an actor may use a skill and, when asked, takes the cost. CheckUseTrainContion
// picks the handler by the row's code, which is the index into this table, so entries must keep
// their places. A handler answers 0 when its condition holds and -1 when it does not;
// UtConditionTargetExist instead answers 1 with a target set and 0 without. With bConsume set, the
// HP and MP handlers also deduct their amount, while the others change nothing, so a caller can
// test a row without cost by passing false. Conditions on a target look it up from the owner's
// current target on each call.
const CSkillCondition::UseTrainHandler CSkillCondition::UseTrainHandlers[kUseCodeCount] = {
    &CSkillCondition::UtConditionNone,                 // 0
    &CSkillCondition::UtConditionLevel,                // 1
    &CSkillCondition::UtConditionCoin,                 // 2
    &CSkillCondition::UtConditionItem,                 // 3
    &CSkillCondition::UtConditionExp,                  // 4
    &CSkillCondition::UtConditionXiuwei,               // 5
    &CSkillCondition::UtConditionVocation,             // 6
    &CSkillCondition::UtConditionHp,                   // 7
    &CSkillCondition::UtConditionMp,                   // 8
    &CSkillCondition::UtConditionTargetExist,          // 9
    &CSkillCondition::UtConditionPetCount,             // 10
    &CSkillCondition::UtConditionWithBuff,             // 11
    &CSkillCondition::UtConditionWithoutBuff,          // 12
    &CSkillCondition::UtConditionTargetDistance,       // 13
    &CSkillCondition::UtConditionTargetSamePosition,   // 14
    &CSkillCondition::UtConditionFaceTarget,           // 15
    &CSkillCondition::UtConditionOneDirTarget,         // 16
    &CSkillCondition::UtConditionMountExp,             // 17
    &CSkillCondition::UtConditionHpRateBelow,          // 18
    &CSkillCondition::UtConditionSpecialTarget,        // 19
    &CSkillCondition::UtConditionTargetCanAttack,      // 20
    &CSkillCondition::UtConditionTargetEfficiency,     // 21
    &CSkillCondition::UtConditionJumpPower,            // 22
    &CSkillCondition::UtConditionBindCoin,             // 23
    &CSkillCondition::UtConditionCampTitle,            // 24
    &CSkillCondition::UtConditionBrotherCount,         // 25
    &CSkillCondition::UtConditionYAbsDis,              // 26
    &CSkillCondition::UtConditionTeamBrotherCount,     // 27
    &CSkillCondition::UtConditionBaseMaxMpRate,        // 28
    &CSkillCondition::UtConditionBaseMaxHpRate,        // 29
    &CSkillCondition::UtConditionBattleState,          // 30
    &CSkillCondition::UtConditionGuildContr,           // 31
    &CSkillCondition::UtConditionGuildSkillLevel,      // 32
    &CSkillCondition::UtConditionXpValue,              // 33
    &CSkillCondition::UtConditionMatiralDura,          // 34
    &CSkillCondition::UtConditionNone,                 // 35
    &CSkillCondition::UtConditionDigTool,              // 36
    &CSkillCondition::UtConditionAngerValue,           // 37
    &CSkillCondition::UtConditionAreaProp,             // 38
    &CSkillCondition::UtConditionCircle,               // 39
    &CSkillCondition::UtConditionLineDistance,         // 40
    &CSkillCondition::UtConditionTargetDistanceAbove,  // 41
    &CSkillCondition::UtConditionHasJobPetCount,       // 42
    &CSkillCondition::UtConditionCirclePower,          // 43
    &CSkillCondition::UtConditionGuildMainHall,        // 44
    &CSkillCondition::UtConditionGuildTech,            // 45
    &CSkillCondition::UtConditionHpRateAbove,          // 46
    &CSkillCondition::UtConditionYueLi,                // 47
    &CSkillCondition::UtConditionSuper,                // 48
    &CSkillCondition::UtSelfWithSkillFlag,             // 49
    &CSkillCondition::UtSelfWithoutSkillFlag,          // 50
};

namespace {

// Gives null for a null owner as well, so a handler that gets a target back knows the owner exists
// and may use it without another check.
BaseActor* targetOf(BaseActor* pOwner) {
  return pOwner != nullptr ? CombatWorld::findActor(pOwner->getTarget()) : nullptr;
}

// The distances between the two actors' cells along x and along y.
void cellGap(BaseActor* a, BaseActor* b, int& dx, int& dy) {
  int ax = 0, ay = 0, bx = 0, by = 0;
  a->GetPosition(ax, ay);
  b->GetPosition(bx, by);
  dx = std::abs(ax - bx);
  dy = std::abs(ay - by);
}

// The larger of the two gaps, so a diagonal step costs the same as a straight one: gaps of 3 and 5
// make a distance of 5.
int chebyshev(BaseActor* a, BaseActor* b) {
  int dx = 0, dy = 0;
  cellGap(a, b, dx, dy);
  return dx > dy ? dx : dy;
}

// Player characters pass; others need a target at most (or, bAtLeast, at
// least) "value" cells away.
int32_t targetDistance(BaseActor* pOwner, DSLData* pRow, bool bAtLeast) {
  if (pOwner == nullptr) return -1;
  // Must come before the target lookup: a player passes even with no target at all.
  if (pOwner->getRace() == 0) return 0;
  BaseActor* pTarget = targetOf(pOwner);
  if (pTarget == nullptr) return -1;
  const double d = chebyshev(pOwner, pTarget), v = CombatRow::num(pRow, "value");
  // Both limits are inclusive. At distance 5 with value 5 either form passes; at 6 only the "at
  // least" form does.
  return (bAtLeast ? d < v : d > v) ? -1 : 0;
}

// HP per hundred of the maximum, cut toward zero.
int32_t hpPercent(BaseActor* p) {
  // 200 HP of 300 gives 66.67 and is cut to 66, so the rate tests work on whole per cents, not on
  // the ten-thousandths of the target conditions.
  float f = float(uint32_t(p->getHP())) / float(uint32_t(p->getMaxHP())) * 100.0f;
  return qzTrunc<int32_t>(f);
}

}  // namespace

int32_t CSkillCondition::CheckUseTrainContion(BaseActor* pOwner, int nSkillId, DSLData* pRow,
                                              bool bConsume) {
  int32_t nCode = CombatRow::i32(pRow, "cond");
  // A missing row or an unknown code counts as met and costs nothing, so it does not block the
  // skill. CSkillCondition::Check rejects in the same case.
  if (pRow == nullptr || nCode < 0 || nCode >= kUseCodeCount) return 0;
  return (this->*UseTrainHandlers[nCode])(pOwner, nSkillId, pRow, bConsume);
}

#define QZ_USE_TEST(name) \
  int32_t CSkillCondition::name(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume)

// Defines a handler with a fixed answer. It ignores bConsume too, so a row with such a code never
// takes anything from the owner.
#define QZ_USE_CONSTANT(name, result) \
  QZ_USE_TEST(name) {                 \
    (void)pOwner;                     \
    (void)nSkillId;                   \
    (void)pRow;                       \
    (void)bConsume;                   \
    return result;                    \
  }

// Codes given 0 are met for any owner, even a null one; the four given -1 at the end refuse every
// owner whatever the row's value.
QZ_USE_CONSTANT(UtConditionNone, 0)
QZ_USE_CONSTANT(UtConditionCoin, 0)
QZ_USE_CONSTANT(UtConditionItem, 0)
QZ_USE_CONSTANT(UtConditionExp, 0)
QZ_USE_CONSTANT(UtConditionXiuwei, 0)
QZ_USE_CONSTANT(UtConditionMountExp, 0)
QZ_USE_CONSTANT(UtConditionSpecialTarget, 0)
QZ_USE_CONSTANT(UtConditionTargetEfficiency, 0)
QZ_USE_CONSTANT(UtConditionJumpPower, 0)
QZ_USE_CONSTANT(UtConditionBindCoin, 0)
QZ_USE_CONSTANT(UtConditionCampTitle, 0)
QZ_USE_CONSTANT(UtConditionBrotherCount, 0)
QZ_USE_CONSTANT(UtConditionTeamBrotherCount, 0)
QZ_USE_CONSTANT(UtConditionBaseMaxMpRate, 0)
QZ_USE_CONSTANT(UtConditionBaseMaxHpRate, 0)
QZ_USE_CONSTANT(UtConditionBattleState, 0)
QZ_USE_CONSTANT(UtConditionGuildContr, 0)
QZ_USE_CONSTANT(UtConditionGuildSkillLevel, 0)
QZ_USE_CONSTANT(UtConditionXpValue, 0)
QZ_USE_CONSTANT(UtConditionMatiralDura, 0)
QZ_USE_CONSTANT(UtConditionAngerValue, 0)
QZ_USE_CONSTANT(UtConditionAreaProp, 0)
QZ_USE_CONSTANT(UtConditionGuildTech, 0)
QZ_USE_CONSTANT(UtConditionYueLi, 0)
QZ_USE_CONSTANT(UtConditionSuper, 0)
QZ_USE_CONSTANT(UtConditionDigTool, -1)
QZ_USE_CONSTANT(UtConditionHasJobPetCount, -1)
QZ_USE_CONSTANT(UtConditionCirclePower, -1)
QZ_USE_CONSTANT(UtConditionGuildMainHall, -1)

QZ_USE_TEST(UtConditionLevel) {
  (void)nSkillId;
  (void)bConsume;
  if (pOwner == nullptr) return -1;
  // A player of circle 1 or more meets any level demand, as in the LevelAbove target condition.
  if (pOwner->getRace() == 0 && pOwner->getcircel() >= 1) return 0;
  // The row's number is compared as a double, so a fraction in it counts. An owner exactly at the
  // level passes.
  return double(pOwner->getLevel()) < CombatRow::num(pRow, "value") ? -1 : 0;
}

QZ_USE_TEST(UtConditionVocation) {
  (void)nSkillId;
  (void)bConsume;
  // Only players have a vocation to compare, so any other race is refused. UtConditionCircle does
  // the reverse and lets other races pass.
  if (pOwner == nullptr || pOwner->getRace() != 0) return -1;
  return uint32_t(pOwner->getJob()) != CombatRow::u32(pRow, "value") ? -1 : 0;
}

QZ_USE_TEST(UtConditionHp) {
  (void)nSkillId;
  if (pOwner == nullptr) return -1;
  // Having exactly the cost is enough: 100 HP meets a value of 100, and consuming it then asks for
  // a change of -100. The refusal comes before the charge, so a failed check takes nothing.
  if (uint32_t(pOwner->getHP()) < CombatRow::u32(pRow, "value")) return -1;
  if (bConsume) pOwner->ChangeHP(qzTrunc<int32_t>(-CombatRow::num(pRow, "value")), nullptr, false);
  return 0;
}

QZ_USE_TEST(UtConditionMp) {
  (void)nSkillId;
  if (pOwner == nullptr) return -1;
  if (uint32_t(pOwner->getMP()) < CombatRow::u32(pRow, "value")) return -1;
  // The amount is negated because ChangeMP takes a signed change. It runs only with bConsume, so
  // calling again with true charges again.
  if (bConsume) pOwner->ChangeMP(qzTrunc<int32_t>(-CombatRow::num(pRow, "value")));
  return 0;
}

QZ_USE_TEST(UtConditionTargetExist) {
  (void)nSkillId;
  (void)pRow;
  (void)bConsume;
  return pOwner != nullptr && pOwner->getTarget() != 0 ? 1 : 0;
}

QZ_USE_TEST(UtConditionPetCount) {
  (void)nSkillId;
  (void)pRow;
  (void)bConsume;
  // Only tells players from other actors; neither a count nor the row is read.
  return pOwner != nullptr && pOwner->getRace() == 0 ? 0 : -1;
}

QZ_USE_TEST(UtConditionWithBuff) {
  (void)nSkillId;
  (void)bConsume;
  if (pOwner == nullptr) return -1;
  // The buff is named by the row's value alone. The target conditions pass the low half of their
  // operand where -1 stands here, so a param in a use row has no effect.
  return CombatBuffs::exists(pOwner, CombatRow::i32(pRow, "value"), -1) ? 0 : -1;
}

QZ_USE_TEST(UtConditionWithoutBuff) {
  (void)nSkillId;
  (void)bConsume;
  if (pOwner == nullptr) return -1;
  // The same lookup with the answers swapped, except that a null owner is refused by both
  // handlers.
  return CombatBuffs::exists(pOwner, CombatRow::i32(pRow, "value"), -1) ? -1 : 0;
}

QZ_USE_TEST(UtConditionTargetDistance) {
  (void)nSkillId;
  (void)bConsume;
  return targetDistance(pOwner, pRow, false);
}

QZ_USE_TEST(UtConditionTargetSamePosition) {
  (void)nSkillId;
  (void)pRow;
  (void)bConsume;
  BaseActor* pTarget = targetOf(pOwner);
  if (pTarget == nullptr) return -1;
  // Refuses when owner and target stand on the same cell and passes at any distance of 1 or more.
  return chebyshev(pOwner, pTarget) == 0 ? -1 : 0;
}

QZ_USE_TEST(UtConditionFaceTarget) {
  (void)nSkillId;
  (void)pRow;
  (void)bConsume;
  BaseActor* pTarget = targetOf(pOwner);
  if (pTarget == nullptr) return -1;
  // Same measure as the FaceTarget target condition with operand 1: a difference of 3 between the
  // direction numbers passes, 4 does not. Unlike the distance tests, players are not exempt.
  return std::abs(pOwner->getDirection() - pOwner->GetTargetDir(pTarget)) < 4 ? 0 : -1;
}

QZ_USE_TEST(UtConditionOneDirTarget) {
  (void)nSkillId;
  (void)pRow;
  (void)bConsume;
  BaseActor* pTarget = targetOf(pOwner);
  if (pTarget == nullptr) return -1;
  return std::abs(pTarget->getDirection() - pOwner->getDirection()) < 4 ? 0 : -1;
}

QZ_USE_TEST(UtConditionHpRateBelow) {
  (void)nSkillId;
  (void)bConsume;
  if (pOwner == nullptr) return -1;
  // Inclusive on the whole per cent: 200 HP of 300 counts as 66 and passes a value of 66, although
  // the exact rate is slightly higher.
  return double(hpPercent(pOwner)) > CombatRow::num(pRow, "value") ? -1 : 0;
}

QZ_USE_TEST(UtConditionTargetCanAttack) {
  (void)nSkillId;
  (void)pRow;
  (void)bConsume;
  BaseActor* pTarget = targetOf(pOwner);
  // The kind of target is checked first, so one that is not an animal is refused without asking
  // whether it can be attacked.
  if (pTarget == nullptr || !pTarget->isAnimal()) return -1;
  // Operand 1 asks for "can attack"; 0 would turn the test round. It is a variable because the
  // handler takes its operand by reference.
  int32_t nOperand = 1;
  return CanAttack(pOwner, pTarget, nOperand) ? 0 : -1;
}

QZ_USE_TEST(UtConditionYAbsDis) {
  (void)nSkillId;
  (void)bConsume;
  BaseActor* pTarget = targetOf(pOwner);
  if (pTarget == nullptr) return -1;
  int dx = 0, dy = 0;
  cellGap(pOwner, pTarget, dx, dy);
  // Only the gap along y is limited. With dx 9, dy 2 and value 2 the test passes, however far
  // apart the two are along x.
  return double(dy) > CombatRow::num(pRow, "value") ? -1 : 0;
}

QZ_USE_TEST(UtConditionCircle) {
  (void)nSkillId;
  (void)bConsume;
  if (pOwner == nullptr) return -1;
  // Other races pass without a circle, so a row demanding one restricts players only.
  if (pOwner->getRace() != 0) return 0;
  return double(pOwner->getcircel()) >= CombatRow::num(pRow, "value") ? 0 : -1;
}

QZ_USE_TEST(UtConditionLineDistance) {
  (void)nSkillId;
  (void)bConsume;
  BaseActor* pTarget = targetOf(pOwner);
  if (pTarget == nullptr) return -1;
  int dx = 0, dy = 0;
  cellGap(pOwner, pTarget, dx, dy);
  // On the same cell there is no line between the two, so a distance of 0 is refused even though
  // it is within any limit.
  if (dx == 0 && dy == 0) return -1;
  // A line runs along x, along y or on an exact diagonal: gaps 4 and 0 or 3 and 3 qualify, 3 and 2
  // do not.
  if (dx != 0 && dy != 0 && dx != dy) return -1;
  // On a diagonal both gaps are equal, and on a straight line one is 0, so the larger is the
  // number of steps.
  return double(dx > dy ? dx : dy) <= CombatRow::num(pRow, "value") ? 0 : -1;
}

QZ_USE_TEST(UtConditionTargetDistanceAbove) {
  (void)nSkillId;
  (void)bConsume;
  return targetDistance(pOwner, pRow, true);
}

QZ_USE_TEST(UtConditionHpRateAbove) {
  (void)nSkillId;
  (void)bConsume;
  if (pOwner == nullptr) return -1;
  // Works on the cut percentage: 200 HP of 300 counts as 66 and fails a value of 67. Exactly the
  // value passes, here and in UtConditionHpRateBelow.
  return double(hpPercent(pOwner)) < CombatRow::num(pRow, "value") ? -1 : 0;
}

QZ_USE_TEST(UtSelfWithSkillFlag) {
  (void)nSkillId;
  (void)bConsume;
  if (pOwner == nullptr || pOwner->getSkillFlagSystem() == nullptr) return -1;
  int32_t nValue = 0;
  // Whether the flag is present decides; the number stored under it is fetched but not used.
  return pOwner->getSkillFlagSystem()->GetValue(CombatRow::i32(pRow, "value"), nValue) ? 0 : -1;
}

QZ_USE_TEST(UtSelfWithoutSkillFlag) {
  (void)nSkillId;
  (void)bConsume;
  // An owner without a flag system is refused, not taken as one that lacks the flag.
  if (pOwner == nullptr || pOwner->getSkillFlagSystem() == nullptr) return -1;
  int32_t nValue = 0;
  return pOwner->getSkillFlagSystem()->GetValue(CombatRow::i32(pRow, "value"), nValue) ? -1 : 0;
}
