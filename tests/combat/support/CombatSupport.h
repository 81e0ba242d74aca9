#pragma once
// Support of the combat tests: the "skill" data table written as a real CBP
// file (row i is skill i) and registered with the data provider, a world
// registry of the test's actors behind the combat code's world seam
// (recording the synthetic world messages), a fighting actor whose
// attributes the test sets, and the fixture that puts them on a real map.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CombatWorld.h"
#include "tests/combat/support/SkillTable.h"
#include "tests/worldsupport/WorldFixture.h"

namespace engine {
class Array;
}

namespace combattest {

// Writes tables/skill.dsl and .cbp into the folder and registers "skill".
void registerSkillTable(const QZTempDir& dir, const std::vector<Skill>& rows);

// Writes tables/monstersay.dsl and .cbp (line i is text i) and registers
// "monstersay".
void registerMonsterSay(const QZTempDir& dir, const std::vector<std::string>& lines);

// Plain numbers for draw-free hits: attack a..a (physical, magic, wizard),
// defence d..d, hit above dodge, no crit, powers 1 and 1, nothing absorbed,
// rebounded or reduced.
void setPlainFighter(BaseActor* pActor, int nAttack, int nDefence);

// The actors of the test by server id and cell (the main player first on
// its cell), and every world message the combat code sent.
class TestWorld : public ICombatWorld {
 public:
  TestWorld();
  ~TestWorld() override;
  void add(BaseActor* pActor);  // retained
  void remove(BaseActor* pActor);
  void clear();

  BaseActor* findActor(uint64_t qwId) override;
  void getVisibleList(int x, int y, engine::Array* pOut) override;
  void getAllActors(engine::Array* pOut) override;
  int onNetMessage(uint16_t wSubId, QZStreamBuffer* pBody) override;

  // Sub-ids and bodies, in order.
  std::vector<std::pair<uint16_t, std::string>> messages;
  int count(uint16_t wSubId) const;
  int visibleCalls = 0;

 private:
  engine::Array* m_pActors;
};

// A fighting actor: race, cell, HP and attributes set by the test; its HP
// changes are recorded (delta and source) and applied by the actor.
class CombatActor : public BaseActor {
 public:
  static CombatActor* create(uint64_t qwServerId, int nRace, int x, int y, bool bMain = false);

  void ChangeHP(int nDelta, BaseActor* pAttacker, bool bFlag) override;
  void OnAttacked(BaseActor* pAttacker) override { attackedBy.push_back(pAttacker); }

  using BaseActor::createSkillFlagSystem;
  using BaseActor::createSkillSubSystem;
  void setRace(int n) { m_nRace = n; }
  void setLevel(int n) { m_nLevel = n; }
  void setId(uint32_t n) { m_nId = n; }
  void setBody(int n) { m_nBody = n; }
  void setMonPosition(int n) { m_nMonPosition = n; }
  void setHp(int hp, int maxHp) {
    m_nHP = hp;
    m_nMaxHP = maxHp;
  }
  void setMp(int mp, int maxMp) {
    m_nMP = mp;
    m_nMaxMP = maxMp;
  }
  void setDied(bool b) { m_bDied = b; }
  void setMain(bool b) { m_nMainActor = b ? 1 : 0; }
  void setHitSpeed(int n) { m_nHitSpeed = n; }
  void setAttackSpeed(int n) { m_nCurrAttackSpeed = n; }
  void setTargetId(uint64_t id) { m_qwTarget = id; }
  void setDest(int x, int y) { setDestXY(uint16_t(x), uint16_t(y)); }
  void setMasterName(const std::string& s) { m_szMasterName = s; }
  void setCharName(const std::string& s) { m_szCharName = s; }
  void setMonsterConfig(DSLData* p) { m_pMonsterConfig = p; }
  void setCircle(int n) { m_nCircle = n; }
  void setJob(int n) { m_nJob = n; }
  int getcircel() override { return m_nCircle; }
  int getJob() override { return m_nJob; }
  void setPlainFighter(int nAttack, int nDefence) {
    combattest::setPlainFighter(this, nAttack, nDefence);
  }

  std::vector<std::pair<int, BaseActor*>> hpChanges;
  std::vector<BaseActor*> attackedBy;
  // Called from ChangeHP once, to act as a script would meanwhile.
  std::function<void()> onHpChange;

 private:
  CombatActor(uint64_t qwServerId) : BaseActor(qwServerId) {}
  int m_nCircle = 0;
  int m_nJob = 0;
};

class CombatFixture : public worldtest::WorldFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A new actor in the world (retained by it).
  CombatActor* spawn(uint64_t qwId, int nRace, int x, int y, bool bMain = false);
  // The world clock moved to t, then every actor of the world ticks.
  void tickAll(uint32_t t);

  TestWorld world;
  std::vector<CombatActor*> actors;
};

}  // namespace combattest

namespace combattest {

// Registers a "skill" table whose skill 0 holds the rows: target conditions
// as the conds of its first act, use conditions as the spellConds of its
// level; the row views of the loaded table.
std::vector<DSLData*> targetCondRows(const QZTempDir& dir, const std::vector<Cond>& rows);
std::vector<DSLData*> useCondRows(const QZTempDir& dir, const std::vector<Cond>& rows);
// The same for result rows (the results of the first act).
std::vector<DSLData*> resultRows(const QZTempDir& dir, const std::vector<Result>& rows);

}  // namespace combattest
