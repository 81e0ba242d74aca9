// Target conditions: whether a candidate is reached by an act.
#include <cstdlib>
#include <cstring>

#include "common/encrypt/wrand.h"
#include "platform/engine/Array.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CSkillCondition.h"
#include "qzgame/combat/CSkillFlagSystem.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatBuffs.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/combat/QZUserSkill.h"

// Decides whether a candidate actor is reached by a skill act, as told by one condition row. Check
// reads the row's code, packs its value and param into one operand, and calls the member function
// this table holds at that index. A position in the table is thus the condition code used by the
// data: moving an entry changes the meaning of existing rows, and a new code needs an entry here
// and a higher kTargetCodeCount. The handlers change no member; they read the caster, the target
// and the world. Tests of a yes/no fact compare it with operand != 0, so an operand of 0 asks for
// the opposite.
const CSkillCondition::Handler CSkillCondition::Handlers[kTargetCodeCount] = {
    &CSkillCondition::IsError,                 // 0
    &CSkillCondition::IsEnermy,                // 1
    &CSkillCondition::IsFriendly,              // 2
    &CSkillCondition::IsSelf,                  // 3
    &CSkillCondition::IsTeammate,              // 4
    &CSkillCondition::IsMonster,               // 5
    &CSkillCondition::IsActor,                 // 6
    &CSkillCondition::LevelAbove,              // 7
    &CSkillCondition::LevelBelow,              // 8
    &CSkillCondition::PkBelow,                 // 9
    &CSkillCondition::PkAbove,                 // 10
    &CSkillCondition::Probalility,             // 11
    &CSkillCondition::IsDeath,                 // 12
    &CSkillCondition::CanAttack,               // 13
    &CSkillCondition::LevelDisBelow,           // 14
    &CSkillCondition::RevertLevelDisBelow,     // 15
    &CSkillCondition::WithBuff,                // 16
    &CSkillCondition::WithoutBuff,             // 17
    &CSkillCondition::TrainOk,                 // 18
    &CSkillCondition::WithSkillFlag,           // 19
    &CSkillCondition::WithoutSkillFlag,        // 20
    &CSkillCondition::SelfWithSkillFlag,       // 21
    &CSkillCondition::SelfWithoutSkillFlag,    // 22
    &CSkillCondition::HpAbove,                 // 23
    &CSkillCondition::HpBelow,                 // 24
    &CSkillCondition::MpAbove,                 // 25
    &CSkillCondition::MpBelow,                 // 26
    &CSkillCondition::SameGuild,               // 27
    &CSkillCondition::FaceTarget,              // 28
    &CSkillCondition::TargetOneDir,            // 29
    &CSkillCondition::IsSpecialMonster,        // 30
    &CSkillCondition::SelSameCamp,             // 31
    &CSkillCondition::SelfHpRateAbove,         // 32
    &CSkillCondition::SelfHpRateBelow,         // 33
    &CSkillCondition::SelfIsBrother,           // 34
    &CSkillCondition::IsMaster,                // 35
    &CSkillCondition::IsSpecialTypeMonster,    // 36
    &CSkillCondition::IsMagicAttackMaxAbove,   // 37
    &CSkillCondition::IsMagicAttackMaxBelow,   // 38
    &CSkillCondition::IsWizardAttackMaxAbove,  // 39
    &CSkillCondition::IsWizardAttackMaxBelow,  // 40
    &CSkillCondition::IsSelfMetiralItemId,     // 41
    &CSkillCondition::IsMagicPass,             // 42
    &CSkillCondition::IsSpeciaWeapon,          // 43
    &CSkillCondition::IsVhmMember,             // 44
    &CSkillCondition::HasLandscape,            // 45
    &CSkillCondition::WithoutLandscape,        // 46
    &CSkillCondition::FbId,                    // 47
    &CSkillCondition::SelfSpecialMonster,      // 48
    &CSkillCondition::IsModelId,               // 49
    &CSkillCondition::SceneHasMonster,         // 50
    &CSkillCondition::SceneWithoutMonster,     // 51
    &CSkillCondition::SelfLevelBelow,          // 52
    &CSkillCondition::SelfLevelAbove,          // 53
    &CSkillCondition::SelfSceneId,             // 54
    &CSkillCondition::SceneMonsterCount,       // 55
    &CSkillCondition::MobPetCount,             // 56
    &CSkillCondition::EntityType,              // 57
    &CSkillCondition::EntityVocation,          // 58
    &CSkillCondition::HasSpecialEquip,         // 59
    &CSkillCondition::CircleAbove,             // 60
    &CSkillCondition::CircleBelow,             // 61
    &CSkillCondition::SelfWithBuff,            // 62
    &CSkillCondition::SelfWithoutBuff,         // 63
    &CSkillCondition::SelfJobPet,              // 64
    &CSkillCondition::SelfCircleBelow,         // 65
    &CSkillCondition::RevertCircleBelow,       // 66
    &CSkillCondition::SelfLearnSkill,          // 67
};

namespace {

// The circle counts for player characters only.
int circleOf(BaseActor* p) {
  // Actors of any race but 0 count as circle 0, so the circle tests can take them without a
  // separate case.
  return p->getRace() == 0 ? p->getcircel() : 0;
}

// HP or MP per 10000 of the maximum, in single precision.
float hpRate(BaseActor* p) {
  // 300 HP of 1200 gives 2500. With HP and maximum both 0 the quotient is NaN, and then neither
  // the "above" nor the "below" test holds.
  return float(p->getHP()) / float(p->getMaxHP()) * 10000.0f;
}
float mpRate(BaseActor* p) {
  return float(p->getMP()) / float(p->getMaxMP()) * 10000.0f;
}

// Reads the flag system without a null check, so each caller tests getSkillFlagSystem first. Only
// the presence of the flag counts; the value fetched with it is dropped.
bool flagSet(BaseActor* p, int nId) {
  int32_t nValue = 0;
  return p->getSkillFlagSystem()->GetValue(nId, nValue);
}

// The operand carries two numbers here: the row's value from the high half and its param from the
// low half.
bool buffOf(BaseActor* p, int32_t nOperand) {
  return CombatBuffs::exists(p, CSkillCondition::HighHalf(nOperand),
                             CSkillCondition::LowHalf(nOperand));
}

}  // namespace

int32_t CSkillCondition::PackOperand(int32_t nValue, int32_t nParam) {
  // A param of 0 leaves the value whole, so handlers that compare the operand directly get all 32
  // bits of it.
  if (nParam == 0) return nValue;
  // Value 5 with param 3 becomes 5 * 65536 + 3 = 327683. Only the low 16 bits of each number
  // survive the packing. The shift is done unsigned so that a negative or large value does not
  // overflow a signed type.
  return int32_t((uint32_t(nValue) << 16) | (uint32_t(nParam) & 0xFFFFu));
}

bool CSkillCondition::Check(BaseActor* pCaster, BaseActor* pTarget, DSLData* pRow) {
  int32_t nCode = CombatRow::i32(pRow, "cond");
  // A missing row or an unknown code reaches nobody. The use conditions take the opposite view and
  // let such a row pass. The range test must come before the table is indexed.
  if (pRow == nullptr || nCode < 0 || nCode >= kTargetCodeCount) return false;
  int32_t nOperand = PackOperand(CombatRow::i32(pRow, "value"), CombatRow::i32(pRow, "param"));
  // Handlers take the operand by reference, so it has to be a named variable; it is local to this
  // call, and the row itself stays untouched.
  return (this->*Handlers[nCode])(pCaster, pTarget, nOperand);
}

// Defines a handler that answers false for any caster, target and operand. Unlike the yes/no
// tests, an operand of 0 does not turn the answer round.
#define QZ_NEVER(name)                                                                    \
  bool CSkillCondition::name(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand) { \
    (void)pCaster;                                                                        \
    (void)pTarget;                                                                        \
    (void)nOperand;                                                                       \
    return false;                                                                         \
  }

QZ_NEVER(IsError)
QZ_NEVER(IsTeammate)
QZ_NEVER(PkBelow)
QZ_NEVER(PkAbove)
QZ_NEVER(TrainOk)
QZ_NEVER(SameGuild)
QZ_NEVER(SelSameCamp)
QZ_NEVER(SelfIsBrother)
QZ_NEVER(IsSelfMetiralItemId)
QZ_NEVER(IsMagicPass)
QZ_NEVER(IsSpeciaWeapon)
QZ_NEVER(IsVhmMember)
QZ_NEVER(HasLandscape)
QZ_NEVER(FbId)
QZ_NEVER(SelfSceneId)
QZ_NEVER(SceneMonsterCount)
QZ_NEVER(MobPetCount)
QZ_NEVER(HasSpecialEquip)
QZ_NEVER(SelfJobPet)

#define QZ_TARGET_TEST(name) \
  bool CSkillCondition::name(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand)

QZ_TARGET_TEST(IsEnermy) {
  // A missing actor fails the test before the operand is looked at, so operand 0 does not turn it
  // into a match.
  if (pCaster == nullptr || pTarget == nullptr) return false;
  // Operand 1 accepts targets the caster can attack, operand 0 those it cannot.
  return pCaster->CanAttack(pTarget, nullptr, false) == (nOperand != 0);
}

QZ_TARGET_TEST(IsFriendly) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  // The exact reverse of IsEnermy once both actors exist: operand 1 accepts whoever the caster
  // cannot attack, which can include actors that are merely neutral.
  return pCaster->CanAttack(pTarget, nullptr, false) != (nOperand != 0);
}

QZ_TARGET_TEST(IsSelf) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  // Identity is compared by server recog, not by pointer.
  return (pCaster->getServerRecog() == pTarget->getServerRecog()) == (nOperand != 0);
}

QZ_TARGET_TEST(IsMonster) {
  (void)pCaster;
  return pTarget != nullptr && pTarget->isMonster() == (nOperand != 0);
}

QZ_TARGET_TEST(IsActor) {
  (void)pCaster;
  return pTarget != nullptr && (pTarget->getRace() == 0) == (nOperand != 0);
}

QZ_TARGET_TEST(LevelAbove) {
  (void)pCaster;
  if (pTarget == nullptr) return false;
  // A player of circle 1 or more counts as above any level, so a player of circle 1 at level 10
  // passes an operand of 80.
  if (pTarget->getRace() == 0 && pTarget->getcircel() >= 1) return true;
  return pTarget->getLevel() >= nOperand;
}

QZ_TARGET_TEST(LevelBelow) {
  (void)pCaster;
  if (pTarget == nullptr) return false;
  if (pTarget->getRace() == 0 && pTarget->getcircel() >= 1) return false;
  // Inclusive like LevelAbove: a level 40 target without a circle passes both tests for operand
  // 40.
  return pTarget->getLevel() <= nOperand;
}

QZ_TARGET_TEST(Probalility) {
  (void)pCaster;
  (void)pTarget;
  // The operand is a chance in ten thousandths, and a draw equal to it still passes. The cast
  // makes a negative operand huge (-1 becomes 4294967295), so it passes on every draw.
  return wrand(10000) <= uint32_t(nOperand);
}

QZ_TARGET_TEST(IsDeath) {
  (void)pCaster;
  return pTarget != nullptr && pTarget->isDied() == (nOperand != 0);
}

QZ_TARGET_TEST(CanAttack) {
  return IsEnermy(pCaster, pTarget, nOperand);
}

QZ_TARGET_TEST(LevelDisBelow) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  // The difference is signed, so only a caster too far above the target fails: levels 50 and 60
  // give -10, which passes operand 5, while 60 and 50 give 10 and fail. The 64-bit type keeps the
  // subtraction from overflowing.
  return int64_t(pCaster->getLevel()) - pTarget->getLevel() <= nOperand;
}

QZ_TARGET_TEST(RevertLevelDisBelow) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  // The same limit seen from the other side: it fails when the target is more than the operand
  // above the caster.
  return int64_t(pTarget->getLevel()) - pCaster->getLevel() <= nOperand;
}

QZ_TARGET_TEST(WithBuff) {
  (void)pCaster;
  return pTarget != nullptr && buffOf(pTarget, nOperand);
}

QZ_TARGET_TEST(WithoutBuff) {
  (void)pCaster;
  // A missing target fails here as well; it does not count as an actor without the buff.
  return pTarget != nullptr && !buffOf(pTarget, nOperand);
}

QZ_TARGET_TEST(WithSkillFlag) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  // Both actors need a flag system although only the target's flag is read.
  if (pCaster->getSkillFlagSystem() == nullptr || pTarget->getSkillFlagSystem() == nullptr)
    return false;
  return flagSet(pTarget, nOperand);
}

QZ_TARGET_TEST(WithoutSkillFlag) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  if (pCaster->getSkillFlagSystem() == nullptr || pTarget->getSkillFlagSystem() == nullptr)
    return false;
  // Reached only when both flag systems exist, so an actor lacking one fails this test and
  // WithSkillFlag alike.
  return !flagSet(pTarget, nOperand);
}

QZ_TARGET_TEST(SelfWithSkillFlag) {
  (void)pTarget;
  if (pCaster == nullptr || pCaster->getSkillFlagSystem() == nullptr) return false;
  return flagSet(pCaster, nOperand);
}

QZ_TARGET_TEST(SelfWithoutSkillFlag) {
  (void)pTarget;
  if (pCaster == nullptr || pCaster->getSkillFlagSystem() == nullptr) return false;
  return !flagSet(pCaster, nOperand);
}

QZ_TARGET_TEST(HpAbove) {
  (void)pCaster;
  // Inclusive, while HpBelow is strict: a target at exactly 2500 per 10000 passes "above 2500" and
  // fails "below 2500", so one threshold splits targets without overlap.
  return pTarget != nullptr && hpRate(pTarget) >= float(nOperand);
}

QZ_TARGET_TEST(HpBelow) {
  (void)pCaster;
  return pTarget != nullptr && hpRate(pTarget) < float(nOperand);
}

QZ_TARGET_TEST(MpAbove) {
  (void)pCaster;
  return pTarget != nullptr && mpRate(pTarget) >= float(nOperand);
}

QZ_TARGET_TEST(MpBelow) {
  (void)pCaster;
  return pTarget != nullptr && mpRate(pTarget) < float(nOperand);
}

QZ_TARGET_TEST(FaceTarget) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  // The test works on the plain difference of the direction numbers: facing 2 with the target
  // toward 5 gives 3 and counts as facing, 0 against 4 gives 4 and does not.
  int nDiff = std::abs(pCaster->getDirection() - pCaster->GetTargetDir(pTarget));
  return (nDiff < 4) == (nOperand != 0);
}

QZ_TARGET_TEST(TargetOneDir) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  // Compares the ways the two actors face, with no regard to where they stand.
  int nDiff = std::abs(pTarget->getDirection() - pCaster->getDirection());
  return (nDiff < 4) == (nOperand != 0);
}

QZ_TARGET_TEST(IsSpecialMonster) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  // The id is widened to 64 bits so that comparing it with the signed operand involves no change
  // of sign.
  return pTarget->isMonster() && int64_t(pTarget->getId()) == nOperand;
}

QZ_TARGET_TEST(SelfHpRateAbove) {
  (void)pTarget;
  return pCaster != nullptr && hpRate(pCaster) >= float(nOperand);
}

QZ_TARGET_TEST(SelfHpRateBelow) {
  (void)pTarget;
  return pCaster != nullptr && hpRate(pCaster) < float(nOperand);
}

QZ_TARGET_TEST(IsMaster) {
  // Whatever is not a player cannot be the master, so operand 0 passes for it. This holds for a
  // null target too, where the other tests that take a target mostly answer false.
  if (pTarget == nullptr || pTarget->getRace() != 0) return nOperand == 0;
  // The caster must be a slave actor and its master is matched by character name. A null caster
  // simply has no master, which satisfies operand 0.
  bool bMaster = pCaster != nullptr && pCaster->isSlaveActor() &&
                 pCaster->getMasterName() == pTarget->getCharName();
  return bMaster == (nOperand != 0);
}

QZ_TARGET_TEST(IsSpecialTypeMonster) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  return pTarget->isMonster() && pTarget->getMonPosition() == nOperand;
}

QZ_TARGET_TEST(IsMagicAttackMaxAbove) {
  (void)pCaster;
  return pTarget != nullptr && pTarget->getMaxMagicAtta() >= nOperand;
}

QZ_TARGET_TEST(IsMagicAttackMaxBelow) {
  (void)pCaster;
  return pTarget != nullptr && pTarget->getMaxMagicAtta() < nOperand;
}

QZ_TARGET_TEST(IsWizardAttackMaxAbove) {
  (void)pCaster;
  return pTarget != nullptr && pTarget->getMaxWizardAtta() >= nOperand;
}

QZ_TARGET_TEST(IsWizardAttackMaxBelow) {
  (void)pCaster;
  return pTarget != nullptr && pTarget->getMaxWizardAtta() < nOperand;
}

QZ_TARGET_TEST(WithoutLandscape) {
  (void)pCaster;
  (void)pTarget;
  (void)nOperand;
  // The constant counterpart of HasLandscape, which is always false: every act is treated as
  // having no landscape.
  return true;
}

QZ_TARGET_TEST(SelfSpecialMonster) {
  (void)pTarget;
  return pCaster != nullptr && pCaster->isMonster() && int64_t(pCaster->getId()) == nOperand;
}

QZ_TARGET_TEST(IsModelId) {
  (void)pTarget;
  // Tests the caster's body, not the target's.
  return pCaster != nullptr && pCaster->getBody() == nOperand;
}

QZ_TARGET_TEST(SceneHasMonster) {
  (void)pCaster;
  (void)pTarget;
  // Needs neither caster nor target: the whole world is searched, and the first living actor with
  // the id settles it. Race is not looked at, so any kind of actor with that id counts.
  engine::Array* pAll = engine::Array::create();
  CombatWorld::getAllActors(pAll);
  for (engine::Object* pObject : *pAll) {
    BaseActor* pActor = dynamic_cast<BaseActor*>(pObject);
    if (pActor != nullptr && int64_t(pActor->getId()) == nOperand && !pActor->isDied()) return true;
  }
  return false;
}

QZ_TARGET_TEST(SceneWithoutMonster) {
  // Dead actors are skipped by the search, so a monster that has died counts as absent.
  return !SceneHasMonster(pCaster, pTarget, nOperand);
}

QZ_TARGET_TEST(SelfLevelBelow) {
  (void)pTarget;
  // Complements SelfLevelAbove: level 40 passes "below 40" and fails "above 40". The circle plays
  // no part, unlike in LevelAbove and LevelBelow.
  return pCaster != nullptr && pCaster->getLevel() <= nOperand;
}

QZ_TARGET_TEST(SelfLevelAbove) {
  (void)pTarget;
  return pCaster != nullptr && pCaster->getLevel() > nOperand;
}

QZ_TARGET_TEST(EntityType) {
  (void)pCaster;
  return pTarget != nullptr && pTarget->getRace() == nOperand;
}

QZ_TARGET_TEST(EntityVocation) {
  (void)pCaster;
  if (pTarget == nullptr) return false;
  // Non-players count as job 0, so operand 0 matches every one of them.
  return nOperand == (pTarget->getRace() == 0 ? pTarget->getJob() : 0);
}

QZ_TARGET_TEST(CircleAbove) {
  (void)pCaster;
  // Strict: operand 0 demands circle 1 or more, which shuts out non-players.
  return pTarget != nullptr && uint32_t(circleOf(pTarget)) > uint32_t(nOperand);
}

QZ_TARGET_TEST(CircleBelow) {
  (void)pCaster;
  // Non-players pass for any operand, since their circle 0 is never greater than an unsigned
  // number.
  return pTarget != nullptr && uint32_t(circleOf(pTarget)) <= uint32_t(nOperand);
}

QZ_TARGET_TEST(SelfWithBuff) {
  (void)pTarget;
  return pCaster != nullptr && buffOf(pCaster, nOperand);
}

QZ_TARGET_TEST(SelfWithoutBuff) {
  (void)pTarget;
  return pCaster != nullptr && !buffOf(pCaster, nOperand);
}

QZ_TARGET_TEST(SelfCircleBelow) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  // Circles are compared between players only. Another race fails outright here, whereas
  // CircleAbove and CircleBelow would count it as circle 0.
  if (pCaster->getRace() != 0 || pTarget->getRace() != 0) return false;
  return int64_t(pCaster->getcircel()) - pTarget->getcircel() <= nOperand;
}

QZ_TARGET_TEST(RevertCircleBelow) {
  if (pCaster == nullptr || pTarget == nullptr) return false;
  if (pCaster->getRace() != 0 || pTarget->getRace() != 0) return false;
  return int64_t(pTarget->getcircel()) - pCaster->getcircel() <= nOperand;
}

QZ_TARGET_TEST(SelfLearnSkill) {
  (void)pTarget;
  if (pCaster == nullptr || pCaster->getSkillSystem() == nullptr) return false;
  // The high half names the skill and the low half its level: value 12 with param 3 arrives as
  // 786435.
  QZUserSkill* pSkill = pCaster->getSkillSystem()->GetSkillInfoPtr(HighHalf(nOperand));
  // The level must match exactly; a skill learned to a higher level fails.
  return pSkill != nullptr && pSkill->nLevel == LowHalf(nOperand);
}
