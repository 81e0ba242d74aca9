#pragma once
// The monster AI of the local-logic combat: on its own think schedule it
// finds the nearest enemy, faces it, casts the first usable fighting skill,
// runs its chain of normal-attack skills, falls back to a melee hit or takes
// one greedy step towards the target. Steps go to the world registry as
// synthetic walk messages, so they look like the server's own.
//
// BaseActor::initAI makes it (the owner set before initialize) and
// BaseActor::DestroyAi ends it through Destroy: an AI ended while one of its
// entry points runs (a script reacting to its cast) is deleted when that
// entry point returns. A script-made AI has no owner and does nothing.
// Main thread only.
#include <cstdint>

class BaseActor;
class DSLData;

namespace engine {
class Array;
}

class QZAnimalAI {
 public:
  static constexpr int kMaxNormalAttacks = 8;

  QZAnimalAI();
  virtual ~QZAnimalAI();
  QZAnimalAI(const QZAnimalAI&) = delete;
  QZAnimalAI& operator=(const QZAnimalAI&) = delete;

  // Deletes the AI now, or when its running entry point returns.
  static void Destroy(QZAnimalAI* pAI);
  // The entry points the owner calls, guarded against the AI's end meanwhile.
  static void Think(QZAnimalAI* pAI, uint32_t nNow);
  static void OwnerAttacked(QZAnimalAI* pAI, BaseActor* pAttacker);
  static void OwnerKilled(QZAnimalAI* pAI, BaseActor* pKiller);

  // Keeps the AI and its owner alive while a call from outside the owner's
  // tick (a script's) runs: whatever reacts to the AI may end it meanwhile.
  class Hold {
   public:
    explicit Hold(QZAnimalAI* pAI);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    // Ended before the call (its deletion waits for a running entry point).
    bool ended() const { return m_pAI->m_bDoomed; }

   private:
    QZAnimalAI* m_pAI;
    BaseActor* m_pOwner;
  };

  virtual void AttackStart(BaseActor* pActor);
  virtual void AttackStop(BaseActor* pActor);
  virtual void AttackedBy(BaseActor* pAttacker, bool bFlag);
  virtual void UpdateAI(uint32_t nNow);
  virtual void KillBy(BaseActor* pKiller);
  virtual void KillOther(BaseActor* pActor);
  virtual void MoveInSight(BaseActor* pActor);
  virtual void DamageBy(BaseActor* pActor, int nDamage);
  virtual void DamageTo(BaseActor* pActor, int nDamage);
  virtual bool IsVisible(BaseActor* pActor);
  virtual void initialize(DSLData* pRow);
  virtual void EnterInitAI();
  virtual bool NeedOntimeCheck(int n);
  virtual bool CheckEnemy();
  virtual bool NeedReSelTarget();
  virtual void ChangeTarget(BaseActor* pActor);
  virtual void SetFollowStatus(bool bFollow);

  void MoveToTarget(uint32_t nNow, int x, int y, bool bFlee);
  void resetSkillDis();
  void HandleSkillCDWhenCombatStart();
  void SetNextCheckEnemyTimer();
  void EntityDestroy();

  void setNextThinkTick(uint32_t nTick) { m_dwNextThinkTick = nTick; }
  uint32_t getNextThinkTick() const { return m_dwNextThinkTick; }
  void SetReSelTargetRate(int nRate);
  uint16_t getReSelTargetRate() const { return m_wReSelRate; }
  int GetMoveStopInterval() const;
  uint16_t getMinSkillDis() const { return m_wMinSkillDis; }
  uint16_t getMaxSkillDis() const { return m_wMaxSkillDis; }
  uint8_t getNormalAttackCount() const { return m_btNormalAttackCount; }
  uint16_t getNormalAttack(int i) const {
    return i >= 0 && i < kMaxNormalAttacks ? m_wNormalAttacks[i] : 0;
  }
  uint32_t getNextCheckEnemyTick() const { return m_dwNextCheckEnemyTick; }
  bool getFollowStatus() const { return m_bFollow; }

  // Set by BaseActor::initAI.
  uint8_t m_btAiType;  // the row's "aiType"
  uint16_t m_wID;      // the row's index in the "ai" table
  BaseActor* m_pSelf;  // the owner (not retained: it owns the AI)

 protected:
  // Step 4 of the think without a target; the tower marches meanwhile.
  virtual void ThinkWithoutTarget(uint32_t nNow);
  // The attackable living actor nearest to (x, y) within squared distance
  // r2 of (cx, cy) (later actors win ties), monsters only when asked.
  BaseActor* NearestEnemy(int cx, int cy, int64_t r2, bool bMonstersOnly);
  // NearestEnemy's pick (starting bound nBound) from the registry's actor
  // index; false when the index cannot answer (a test world, a box too
  // wide), and the walk must.
  bool NearestInBox(int cx, int cy, int64_t r2, int64_t nBound, bool bMonstersOnly,
                    BaseActor** ppBest);
  // t + d ms (d below 0 as 0), saturated.
  static uint32_t after(uint32_t t, int64_t d);
  // Null, dead or disappeared.
  static bool gone(BaseActor* p);
  // A configuration row set but holding no data: each lookup in it logs.
  static bool rowLogs(const BaseActor* p);
  // bEvent 0, not disabled (bNoAutoCast), not passive.
  static bool isFightingSkill(class QZUserSkill* pSkill);

  int m_nLastX, m_nLastY;  // the cell left with the previous step
  DSLData* m_pRow;
  uint32_t m_dwNextThinkTick;
  uint32_t m_dwNextCheckEnemyTick;
  uint16_t m_wReSelRate;
  uint16_t m_wMinSkillDis;
  uint16_t m_wMaxSkillDis;
  bool m_bFollow;
  uint32_t m_dwThinkDelay;
  uint8_t m_btNormalAttackIndex;
  uint32_t m_dwLastNormalAttack;
  uint16_t m_wNormalAttacks[kMaxNormalAttacks];
  uint8_t m_btNormalAttackCount;
  engine::Array* m_pScratch;  // actors of a cell or of the world

 private:
  int m_nBusy;     // entry points running
  bool m_bDoomed;  // destroyed while busy
  friend class QZAnimalAIGuard;
};
