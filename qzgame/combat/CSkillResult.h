#pragma once
// The executor of skill results: DoResult carries out one result row (or a
// ready-made result) for a caster and a target. It drops targets that cannot
// be affected, turns a configured delay into a delayed entity message on the
// target, thins out targets standing far from the act's cell, and calls the
// handler of the result kind through a table of 72 member operations. The
// attacks (kinds 3, 4, 27, 33) share one damage path: the hit roll, the base
// damage and CalculateDamage.
//
// Stateless: every skill subsystem embeds one, and actors without a skill
// subsystem (created by the server) use the shared one (shared()). Every
// lookup goes through the world (CombatWorld); a missing actor, row or
// system makes the step do nothing. Main thread only.
#include <cstdint>

#include "qzgame/combat/SkillResultRecords.h"

class BaseActor;

class CSkillResult {
 public:
  static constexpr int kKindCount = 72;
  typedef int (CSkillResult::*Handler)(tagSkillResultParam* pParam);
  static const Handler Handlers[kKindCount];
  // Chances (1/10000) that a target 2, 3 or 4 cells from the act's cell is
  // kept.
  static const int32_t DistanceRates[3];

  // The executor of actors without a skill subsystem.
  static CSkillResult* shared();

  // Carries out the result; bNow is true for a delayed result that has
  // fallen due. A handed-over record is always consumed.
  int DoResult(tagSkillResultParam* pParam, bool bNow);

  // ---- damage ----
  void NormalAttack(tagSkillResultParam* pParam, int nType);
  bool isHit(tagSkillResultParam* pParam, int nType);
  // Message 29 (dodge) with the target's server id.
  void OnDodge(BaseActor* pCaster, BaseActor* pTarget);
  void CalculateDamage(int nSkillId, BaseActor* pCaster, BaseActor* pTarget,
                       tagSkillResultParam* pParam, float fBase, int nType);
  int GetAttackParam(BaseActor* pActor, int& nValue1, int& nValue2);
  bool isWarChariotSkill(tagSkillResultParam* pParam);
  void CalculateDamageWarChariot(BaseActor* pCaster, BaseActor* pTarget,
                                 tagSkillResultParam* pParam, float fValue);

  // ---- buffs ----
  // The buff of the row's "id" built from the row's numbers, the caster's
  // attack and the resistance (0 to 1), appended to the living target.
  void AddBufProcess(tagSkillResultParam* pParam, float fResistance);
  // Type 0 or 1 the magic attack value, 2 the wizard one, 3 the level.
  int GetAttackValByType(BaseActor* pActor, int nType, int nParam);

  // ---- the kinds, in table order ----
  int IsError(tagSkillResultParam* pParam);
  int AddBuff(tagSkillResultParam* pParam);
  int DefBuff(tagSkillResultParam* pParam);
  int PhysicAttack(tagSkillResultParam* pParam);
  int MagicAttack(tagSkillResultParam* pParam);
  int ChangeSingTime(tagSkillResultParam* pParam);
  int ChangeCd(tagSkillResultParam* pParam);
  int SuperBjRate(tagSkillResultParam* pParam);
  int JumpTarget(tagSkillResultParam* pParam);
  int CatchTarget(tagSkillResultParam* pParam);
  int CastEvent(tagSkillResultParam* pParam);
  int SetAttackTarget(tagSkillResultParam* pParam);
  int Cure(tagSkillResultParam* pParam);
  int RapidMove(tagSkillResultParam* pParam);
  int LostTarget(tagSkillResultParam* pParam);
  int DeleteEffect(tagSkillResultParam* pParam);
  int MobEntity(tagSkillResultParam* pParam);
  int ScreenShake(tagSkillResultParam* pParam);
  int CatchAll(tagSkillResultParam* pParam);
  int AddSkillFlag(tagSkillResultParam* pParam);
  int DelSkillFlag(tagSkillResultParam* pParam);
  int AddCriticalDamageRate(tagSkillResultParam* pParam);
  int AddHitRate(tagSkillResultParam* pParam);
  int Shout(tagSkillResultParam* pParam);
  int SelfHpCureTarget(tagSkillResultParam* pParam);
  int SelfDelSkillCd(tagSkillResultParam* pParam);
  int MaxAttack(tagSkillResultParam* pParam);
  int BeatFly(tagSkillResultParam* pParam);
  int BeatBack(tagSkillResultParam* pParam);
  int CampShout(tagSkillResultParam* pParam);
  int AddDeBuff(tagSkillResultParam* pParam);
  int WizardAttack(tagSkillResultParam* pParam);
  int IgnoreDefence(tagSkillResultParam* pParam);
  int MobFire(tagSkillResultParam* pParam);
  int MobPet(tagSkillResultParam* pParam);
  int GoAhead(tagSkillResultParam* pParam);
  int GoBack(tagSkillResultParam* pParam);
  int SceneTransfer(tagSkillResultParam* pParam);
  int LastSafeAreaTransfer(tagSkillResultParam* pParam);
  int ChangEquipDua(tagSkillResultParam* pParam);
  int DropMonsterItem(tagSkillResultParam* pParam);
  int DestroyLandscape(tagSkillResultParam* pParam);
  int ChangeFubenProgress(tagSkillResultParam* pParam);
  int ChangeModelBiaoCheDie(tagSkillResultParam* pParam);
  int ChangeModel(tagSkillResultParam* pParam);
  int RateChangeProperty(tagSkillResultParam* pParam);
  int ChangeGatherState(tagSkillResultParam* pParam);
  int LeaveRide(tagSkillResultParam* pParam);
  int GiveAward(tagSkillResultParam* pParam);
  int KickScene(tagSkillResultParam* pParam);
  int KickAllActorOutScene(tagSkillResultParam* pParam);
  int ChangeName(tagSkillResultParam* pParam);
  int MoveToSlave(tagSkillResultParam* pParam);
  int PlayMovie(tagSkillResultParam* pParam);
  int RemoveBagItem(tagSkillResultParam* pParam);
  int RemoveCoin(tagSkillResultParam* pParam);
  int PlayGuide(tagSkillResultParam* pParam);
  int BeHit(tagSkillResultParam* pParam);
  int HeadCountDown(tagSkillResultParam* pParam);
  int IgnoreMaxDropHp(tagSkillResultParam* pParam);
  int PointMove(tagSkillResultParam* pParam);
  int SelfPointMove(tagSkillResultParam* pParam);
  int TargetRapidMove(tagSkillResultParam* pParam);
  int RemovePet(tagSkillResultParam* pParam);
  int TriggerAchieve(tagSkillResultParam* pParam);
  int ChangeMonsterAttacked(tagSkillResultParam* pParam);
  int OnPetDead(tagSkillResultParam* pParam);
  int LeapAttack(tagSkillResultParam* pParam);
  int doJustMove(tagSkillResultParam* pParam);
  int doPlaySound(tagSkillResultParam* pParam);
  // Reached by no kind; no effect.
  int PostponeMoveTime(tagSkillResultParam* pParam);
  int NoticeRemMasterAsset(tagSkillResultParam* pParam);
  int RandTransfer(tagSkillResultParam* pParam);

 private:
  // The kind's numbers from the record or the row.
  struct Numbers {
    int32_t interval, value, rate;
  };
  static Numbers numbersOf(const tagSkillResultParam* pParam);
};
