/*
 * Turns the code in a condition row into a call: the code picks a member-function pointer from one
 * of two static tables, and all functions of a table share one signature. The two families answer
 * in opposite senses, true being a pass for target tests and 0 for use tests, so their results
 * must not be mixed. The skill subsystem runs an act's target rows in order and stops at the first
 * false, which makes the list a logical and. With no data members, whatever a test needs comes
 * through its arguments or is looked up.
 */
#pragma once
// The evaluator of skill conditions, stateless (every skill subsystem embeds
// one). Target conditions (Check) decide, row by row of an act's "conds",
// whether a candidate is reached: the row's "cond" (0..67) indexes Handlers,
// and "value" with "param" form the operand (packed as value << 16 | param
// when "param" is not 0). Use and train conditions (CheckUseTrainContion)
// test the caster before a cast, 0 passing and any other value the error
// code, and take the HP or MP a row costs once the cast is done. A code
// outside a table is false for targets and passes for use conditions.
//
// Every actor, system and row is null-checked: a missing target makes the
// tests that read it false (or refuse), never a crash.
#include <cstdint>

// Only pointers to these types appear here, so the declarations are enough; code that reads an
// actor or a row needs the full headers.
class BaseActor;
class DSLData;

// A new code takes a declaration, a table entry at its index and a higher count. Append it at the
// end: the condition rows store the codes, so an insertion would move every later code onto
// another test.
class CSkillCondition {
 public:
  // Codes run 0..67 and 68 target functions are declared below in code order, so the position
  // gives the code: IsError is 0, IsEnermy 1 and SelfLearnSkill 67.
  static constexpr int kTargetCodeCount = 68;
  // Codes run 0..50, but 50 functions are declared for these 51 slots. Look a code up in the table
  // itself rather than counting declarations.
  static constexpr int kUseCodeCount = 51;
  // The operand is a non-const reference, so the call needs a variable and cannot take
  // PackOperand's result directly. Anything a handler writes to it reaches the caller's variable.
  typedef bool (CSkillCondition::*Handler)(BaseActor* pCaster, BaseActor* pTarget,
                                           int32_t& nOperand);
  // Gets the whole row instead of a packed operand, so a test can read other columns too. No
  // target is passed; a test about one has to find it through pOwner.
  typedef int32_t (CSkillCondition::*UseTrainHandler)(BaseActor* pOwner, int nSkillId,
                                                      DSLData* pRow, bool bConsume);
  // The entries need an object for the call, as in (this->*Handlers[nCode])(...). The bound is
  // fixed, so a definition with too few entries still compiles and leaves null pointers at the
  // end.
  static const Handler Handlers[kTargetCodeCount];
  // Check a row's code against both ends before indexing, since a negative one would read ahead of
  // the table.
  static const UseTrainHandler UseTrainHandlers[kUseCodeCount];

  // The packed operand of a row: value << 16 | (param & 0xFFFF) when param
  // is not 0 (packed as unsigned), else value.
  static int32_t PackOperand(int32_t nValue, int32_t nParam);
  // Returns value when param was not 0: value 3 with param 5 packs to 196613, and the shift gives
  // 3 again. Only 16 bits survive packing, so value has to lie in -32768..32767 to come back
  // unchanged. With param 0 the operand is value alone, and 3 gives 0 here.
  static int32_t HighHalf(int32_t nOperand) { return nOperand >> 16; }
  // The mask drops the sign, so the result is 0..65535: param 5 comes back as 5, but -1 as 65535.
  // With param 0 this half holds the low 16 bits of value.
  static int32_t LowHalf(int32_t nOperand) { return nOperand & 0xFFFF; }

  // The skill subsystem passes its owner as caster, and a null target for an act that has none.
  // Rows after the first false are not evaluated.
  bool Check(BaseActor* pCaster, BaseActor* pTarget, DSLData* pRow);
  // The result reads the other way round from Check: nonzero is a refusal. The test and the charge
  // are separate passes, told apart by bConsume; charging while testing would take HP or MP for a
  // cast that a later row then refuses.
  int32_t CheckUseTrainContion(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);

  // ---- target conditions, in code order ----
  bool IsError(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsEnermy(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsFriendly(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsSelf(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsTeammate(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsMonster(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsActor(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool LevelAbove(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool LevelBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool PkBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool PkAbove(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool Probalility(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsDeath(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool CanAttack(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool LevelDisBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool RevertLevelDisBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool WithBuff(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  // Not interchangeable with a negated WithBuff: by the missing-target rule a test that reads the
  // target is false without one, whichever way it asks.
  bool WithoutBuff(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool TrainOk(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool WithSkillFlag(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool WithoutSkillFlag(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfWithSkillFlag(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfWithoutSkillFlag(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool HpAbove(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool HpBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool MpAbove(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool MpBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SameGuild(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool FaceTarget(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool TargetOneDir(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsSpecialMonster(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelSameCamp(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfHpRateAbove(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfHpRateBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfIsBrother(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsMaster(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsSpecialTypeMonster(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsMagicAttackMaxAbove(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsMagicAttackMaxBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsWizardAttackMaxAbove(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsWizardAttackMaxBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsSelfMetiralItemId(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsMagicPass(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsSpeciaWeapon(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsVhmMember(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool HasLandscape(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool WithoutLandscape(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool FbId(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfSpecialMonster(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool IsModelId(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SceneHasMonster(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SceneWithoutMonster(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfLevelBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfLevelAbove(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfSceneId(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SceneMonsterCount(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool MobPetCount(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool EntityType(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool EntityVocation(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool HasSpecialEquip(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool CircleAbove(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool CircleBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfWithBuff(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfWithoutBuff(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfJobPet(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool SelfCircleBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  bool RevertCircleBelow(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);
  // The last target code; a new test goes after it, so the codes already in use keep their
  // meaning.
  bool SelfLearnSkill(BaseActor* pCaster, BaseActor* pTarget, int32_t& nOperand);

  // ---- use and train conditions, in code order ----
  int32_t UtConditionNone(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionLevel(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionCoin(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionItem(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionExp(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionXiuwei(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionVocation(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionHp(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionMp(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionTargetExist(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionPetCount(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionWithBuff(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionWithoutBuff(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionTargetDistance(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionTargetSamePosition(BaseActor* pOwner, int nSkillId, DSLData* pRow,
                                        bool bConsume);
  int32_t UtConditionFaceTarget(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionOneDirTarget(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionMountExp(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionHpRateBelow(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionSpecialTarget(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionTargetCanAttack(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionTargetEfficiency(BaseActor* pOwner, int nSkillId, DSLData* pRow,
                                      bool bConsume);
  int32_t UtConditionJumpPower(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionBindCoin(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionCampTitle(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionBrotherCount(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionYAbsDis(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionTeamBrotherCount(BaseActor* pOwner, int nSkillId, DSLData* pRow,
                                      bool bConsume);
  int32_t UtConditionBaseMaxMpRate(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionBaseMaxHpRate(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionBattleState(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionGuildContr(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionGuildSkillLevel(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionXpValue(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionMatiralDura(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionDigTool(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionAngerValue(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionAreaProp(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionCircle(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionLineDistance(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionTargetDistanceAbove(BaseActor* pOwner, int nSkillId, DSLData* pRow,
                                         bool bConsume);
  int32_t UtConditionHasJobPetCount(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionCirclePower(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionGuildMainHall(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionGuildTech(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionHpRateAbove(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionYueLi(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtConditionSuper(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  int32_t UtSelfWithSkillFlag(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
  // Has the same signature as the UtCondition functions, as every slot of UseTrainHandlers
  // requires. An entry added to that table without raising kUseCodeCount does not compile.
  int32_t UtSelfWithoutSkillFlag(BaseActor* pOwner, int nSkillId, DSLData* pRow, bool bConsume);
};
