#pragma once
// One fighting actor's skills in the client simulation: the learned skills
// (ordered by priority, highest first), the casting pipeline (checks, use
// conditions, the cast broadcast, a pending sing, the act ranges applied to
// the actors standing in them, costs and cooldowns), the near attack, and
// the cell geometry of skill ranges.
//
// The actor creates it and reaches it through getSkillSystem; it is freed
// through Destroy, which waits for the outermost cast on it to return (a
// script called during a cast may replace or drop the actor's systems).
// Main thread only.
#include <cstdint>

#include "qzgame/combat/CSkillCondition.h"
#include "qzgame/combat/CSkillResult.h"

class BaseActor;
class DSLData;
class QZUserSkill;
namespace engine {
class Array;
}

class CSkillSubSystem {
 public:
  static constexpr int kMaxBoxCells = 65536;

  CSkillSubSystem();
  ~CSkillSubSystem();
  CSkillSubSystem(const CSkillSubSystem&) = delete;
  CSkillSubSystem& operator=(const CSkillSubSystem&) = delete;

  // Deletes the subsystem now, or, while a cast on it is under way, when
  // that cast returns (the owner is forgotten at once).
  static void Destroy(CSkillSubSystem* pSystem);

  bool Initialize(BaseActor* pOwner);
  BaseActor* getOwner() const { return m_pOwner; }

  // ---- learned skills ----
  bool LearnSkill(int nId, int nLevel, bool bFlag);
  void addSkill(QZUserSkill* pSkill);
  bool ForgetSkill(int nId);
  QZUserSkill* GetSkillInfoPtr(int nId);
  int GetSkillLevel(int nId);
  engine::Array* GetSkills() const { return m_pSkills; }
  CSkillResult* GetSkillResult() { return &m_Result; }
  CSkillCondition* GetSkillCondition() { return &m_Condition; }
  void DelSkillCdTemporary(int nId);

  // ---- casting ----
  // 0 cast or sing begun; -1 refused; else the code of the first failing
  // use condition.
  int UseSkill(int nId, int x, int y, bool bFlag, int nValue, bool bIgnoreCooldown);
  int RealUseSkill(int nId, DSLData* pSkillRow, DSLData* pLevelRow, QZUserSkill* pSkill, int x,
                   int y);
  // 0, or -1 for a range without a centre or a box of more than
  // kMaxBoxCells cells. A null scratch array is replaced by a new one.
  int execActRange(int nId, DSLData* pSkillRow, DSLData* pLevelRow, QZUserSkill* pSkill, int x,
                   int y, DSLData* pActRange, engine::Array* pScratch);
  void PointSkillResult(DSLData* pActRange, engine::Array* pActors, int x, int y, int nId,
                        QZUserSkill* pSkill, int nValue1 = 0, int nValue2 = 0);
  // 0 done, -1 refused.
  int NearAttack(BaseActor* pActor, int nAct, int nEffect);
  // Message 18 (a skill id) or 26 (id 0) to the world.
  void BroadSpellSkill(int nId, int nValue, int nDirection, int nValue2);
  void EndSingSpell(bool bFlag) { (void)bFlag; }
  // Completes a sing that has fallen due (world time), or drops it when the
  // owner has died. Called by the owner's tick.
  void OnTimeCheck(uint32_t dwNow);
  uint16_t getSingSkillId() const { return m_wSingSkillId; }
  uint32_t getSingDueTime() const { return m_dwSingDueTime; }

  static int GetAttackDistance(BaseActor* a, BaseActor* b);

  // ---- geometry (directions 0 up, clockwise to 7 up-left) ----
  static int GetDirection(int x1, int y1, int x2, int y2);
  static void GetPosition(int x, int y, int nDir, int nDist, int& ox, int& oy);
  // Turns (px, py) about (hx, hy) by turns eighths along its square ring.
  static void PositionRotation(int hx, int hy, int px, int py, int nTurns, int& ox, int& oy);
  // (px, py) put at its length on the ray toward (ax, ay).
  static void AccurateRotation(int ax, int ay, int px, int py, int& ox, int& oy);

 private:
  // Marks a call under way, so that Destroy waits for the outermost one;
  // declared first in a call, it is the last thing undone.
  struct BusyScope {
    explicit BusyScope(CSkillSubSystem* p) : m_p(p) { ++m_p->m_nBusy; }
    ~BusyScope() {
      if (--m_p->m_nBusy == 0 && m_p->m_bRetired) delete m_p;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    CSkillSubSystem* m_p;
  };
  void clearSing();
  void postActRange(int nId, DSLData* pSkillRow, DSLData* pLevelRow, int x, int y,
                    DSLData* pActRange);
  bool qualifies(DSLData* pConds, BaseActor* pTarget);
  void showEffect(DSLData* pEffect, BaseActor* pTarget, int x, int y, bool bUntargeted);

  engine::Array* m_pSkills;
  BaseActor* m_pOwner;
  CSkillCondition m_Condition;
  CSkillResult m_Result;
  uint16_t m_wSingSkillId;
  uint16_t m_wSingX;
  uint16_t m_wSingY;
  DSLData* m_pSingSkillRow;
  DSLData* m_pSingLevelRow;
  uint32_t m_dwSingDueTime;
  uint8_t m_btAttackMusicRate;
  int32_t m_nAttackMusicId;
  int m_nBusy;
  bool m_bRetired;
};
