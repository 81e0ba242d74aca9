// Skill result dispatch and damage on real actors: kinds out of range and
// kinds without client effect change nothing, NPC targets are left alone,
// delays become entity messages that own their result record, far targets
// are thinned with the system generator, and the damage path gives exact
// numbers on draw-free set-ups (the generator saved and replayed where a
// draw matters).
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/encrypt/wrand.h"
#include "platform/engine/Array.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/combat/CSkillResult.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/QZUserSkill.h"
#include "tests/combat/support/CombatSupport.h"

namespace {

using combattest::CombatActor;
using combattest::Result;

bool sameGenerator(const WrandState& a) {
  WrandState b = wrand_save_state();
  for (int i = 0; i < 16; ++i)
    if (a.m_uState[i] != b.m_uState[i]) return false;
  return a.m_nIndex == b.m_nIndex;
}

class SkillResults : public combattest::CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    caster = spawn(1, 1, 5, 5);  // a monster
    target = spawn(2, 0, 6, 5);  // a player character
    caster->setEnemy(true);
    caster->setPlainFighter(100, 0);
    target->setPlainFighter(100, 20);
  }
  tagSkillResultParam paramFor(DSLData* row, uint64_t targetId = 2) {
    tagSkillResultParam p;
    p.casterId = 1;
    p.targetId = targetId;
    p.resultRow = row;
    return p;
  }
  int dispatch(DSLData* row, uint64_t targetId = 2, bool bNow = false) {
    tagSkillResultParam p = paramFor(row, targetId);
    return exec.DoResult(&p, bNow);
  }
  int hpLost(CombatActor* a) const {
    int n = 0;
    for (const auto& c : a->hpChanges) n -= c.first;
    return n;
  }

  CSkillResult exec;
  CombatActor* caster = nullptr;
  CombatActor* target = nullptr;
};

TEST_F(SkillResults, KindsWithoutClientEffectAndOutOfRange) {
  const int none[] = {0,  5,  6,  7,  8,  9,  10, 11, 14, 15, 16, 19, 22, 23, 30,
                      31, 36, 37, 39, 40, 41, 42, 43, 44, 45, 48, 49, 50, 51, 52,
                      53, 54, 55, 56, 57, 58, 59, 60, 62, 64, 65, 66, 67, 68};
  ASSERT_EQ(sizeof(none) / sizeof(none[0]), 44u);
  std::vector<Result> rows;
  for (int k : none) rows.push_back(Result{double(k), 0, 0, 50, 10000, 80, 0});
  rows.push_back(Result{72, 0, 0, 50, 10000, 0, 0});
  rows.push_back(Result{-1, 0, 0, 50, 10000, 0, 0});
  rows.push_back(Result{1e12, 0, 0, 50, 10000, 0, 0});
  std::vector<DSLData*> views = combattest::resultRows(m_Dir, rows);
  ASSERT_EQ(views.size(), rows.size());
  WrandState before = wrand_save_state();
  for (DSLData* row : views) {
    dispatch(row);
    dispatch(row, 0);
  }
  EXPECT_TRUE(sameGenerator(before));
  EXPECT_TRUE(target->hpChanges.empty());
  EXPECT_TRUE(caster->hpChanges.empty());
  EXPECT_TRUE(world.messages.empty());
  EXPECT_EQ(target->getEntityMsgs()->count(), 0u);
  EXPECT_EQ(caster->getEntityMsgs()->count(), 0u);
}

TEST_F(SkillResults, AttackDamageIsExact) {
  // rate 10000 of attack 100, plus 50 flat (interval equal to value adds it
  // exactly), against defence 20 (low not below high: no draw).
  std::vector<DSLData*> rows = combattest::resultRows(
      m_Dir, {{3, 0, 0, 50, 10000, 50, 0}, {4, 0, 0, 0, 5000, 0, 0}, {33, 0, 0, 7, 0, 0, 0}});
  dispatch(rows[0]);
  ASSERT_EQ(target->hpChanges.size(), 1u);
  EXPECT_EQ(target->hpChanges[0].first, -130);
  EXPECT_EQ(target->hpChanges[0].second, caster);
  ASSERT_EQ(target->attackedBy.size(), 1u);
  EXPECT_EQ(target->attackedBy[0], caster);
  dispatch(rows[1]);  // magic: half of 100, less the magic defence
  EXPECT_EQ(target->hpChanges.back().first, -30);
  dispatch(rows[2]);  // wizard: 7 flat less 20 is at least 1
  EXPECT_EQ(target->hpChanges.back().first, -1);
  EXPECT_TRUE(caster->hpChanges.empty());
  EXPECT_TRUE(world.messages.empty());  // no dodge
}

TEST_F(SkillResults, DamageSteps) {
  std::vector<DSLData*> rows = combattest::resultRows(
      m_Dir, {{3, 0, 0, 0, 10000, 0, 0}, {3, 0, 0, 0, 5000, 0, 0}, {3, 0, 0, 9, 0, 0, 0}});
  struct Step {
    const char* what;
    int row;
    std::function<void()> setup;
    int damage;
    int rebound;
  };
  const Step steps[] = {
      {"plain", 0, [] {}, 80, 0},
      {"always critical", 0,
       [&] {
         caster->setCrit(10000);
         caster->setCritValue(2.0f);
       },
       180, 0},
      {"crit equal to tenacity", 0,
       [&] {
         caster->setCrit(500);
         target->setTenacity(500);
         caster->setCritValue(2.0f);
       },
       80, 0},
      {"flat bonus", 0, [&] { caster->setSelfAttackAppend(5); }, 85, 0},
      {"powers", 0,
       [&] {
         caster->setDamagePower(0.5f);
         target->setDeductDamagePower(1.5f);
       },
       1, 0},
      {"powers", 0, [&] { caster->setDamagePower(1.5f); }, 120, 0},
      {"10.5 rounds up", 1,
       [&] {
         caster->setMinPhysicalAtta(21);
         caster->setMaxPhysicalAtta(21);
         target->setMinHysicalDefence(0);
         target->setMaxHysicalDefence(0);
         target->setDamageReboundPower(0.1f);
       },
       11, 1},
      {"rebound below 1", 2,
       [&] {
         target->setMinHysicalDefence(0);
         target->setMaxHysicalDefence(0);
         target->setDamageReboundPower(0.1f);
       },
       9, 0},
  };
  for (const Step& s : steps) {
    target->setHp(1000, 1000);
    caster->setHp(1000, 1000);
    caster->setPlainFighter(100, 0);
    target->setPlainFighter(100, 20);
    target->hpChanges.clear();
    caster->hpChanges.clear();
    s.setup();
    dispatch(rows[s.row]);
    ASSERT_EQ(target->hpChanges.size(), 1u) << s.what;
    EXPECT_EQ(target->hpChanges[0].first, -s.damage) << s.what;
    EXPECT_EQ(hpLost(caster), s.rebound) << s.what;
  }
}

TEST_F(SkillResults, MonsterReductionsAgainstPlayers) {
  CombatActor* player = spawn(3, 0, 4, 5);
  player->setPlainFighter(100, 0);
  caster->setDelActorValue(10);
  caster->setDelActorRate(5000);
  caster->setMinHysicalDefence(20);
  caster->setMaxHysicalDefence(20);
  std::vector<DSLData*> rows = combattest::resultRows(m_Dir, {{3, 0, 0, 0, 10000, 0, 0}});
  tagSkillResultParam p = paramFor(rows[0], 1);
  p.casterId = 3;
  exec.DoResult(&p, false);
  ASSERT_EQ(caster->hpChanges.size(), 1u);
  EXPECT_EQ(caster->hpChanges[0].first, -35);  // (100 - 20 - 10) x 0.5
}

TEST_F(SkillResults, DefenceDrawsUnlessIgnored) {
  target->setMinHysicalDefence(10);
  target->setMaxHysicalDefence(30);
  std::vector<DSLData*> rows =
      combattest::resultRows(m_Dir, {{34, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 10000, 0, 0}});
  for (int i = 0; i < 20; ++i) {
    target->hpChanges.clear();
    target->setHp(1000, 1000);
    // Replay: the hit test draws nothing here (hit above dodge, type 1), the
    // attack value may draw, the defence is the next draw.
    WrandState before = wrand_save_state();
    caster->GetAttackValue(1, false);
    int64_t defence = 10 + wrand(21);
    wrand_restore_state(before);
    dispatch(rows[1]);
    ASSERT_EQ(target->hpChanges.size(), 1u);
    EXPECT_EQ(target->hpChanges[0].first, -(100 - defence));
  }
  // Kind 34 earlier in the same pass: no defence at all.
  tagSkillResultParam p = paramFor(rows[0]);
  exec.DoResult(&p, false);
  EXPECT_EQ(p.ignoreDefence, 1);
  target->hpChanges.clear();
  p.resultRow = rows[1];
  exec.DoResult(&p, false);
  EXPECT_EQ(target->hpChanges.at(0).first, -100);
}

TEST_F(SkillResults, HitRolls) {
  std::vector<DSLData*> rows =
      combattest::resultRows(m_Dir, {{3, 0, 0, 0, 10000, 0, 0}, {4, 0, 0, 0, 10000, 0, 0}});
  tagSkillResultParam self = paramFor(rows[0], 1);
  {
    // Against itself: always a hit, no draw (and no damage: not a monster
    // target... a monster may hurt itself).
    caster->setHitrate(0);
    EXPECT_TRUE(exec.isHit(&self, 2));
  }
  struct H {
    int hit, dodge;
    float magicHit, magicDodge;
    int type;
    int expect;  // 1 hit, 0 miss, -1 decided by a replayed draw
  } cases[] = {
      {0, -100, 1, 0, 1, 0},         // no hit rate: a miss without a draw
      {-10, -5, 1, 0, 1, 0},         // dodge + 1 not positive: a miss without a draw
      {50, 10, 1, 0, 1, 1},          // hit above dodge
      {50, 10, 0, 1, 2, 0},          // magic chance 0
      {50, 10, 1, 0, 2, 1},          // magic chance 2
      {5, 2147483647, 1, 0, 1, -1},  // a span of 2^31
      {30, 40, 1, 0, 1, -1},
  };
  for (const H& h : cases) {
    caster->setHitrate(h.hit);
    target->setDogerate(h.dodge);
    caster->setMagicHitRate(h.magicHit);
    target->setMagicDogerate(h.magicDodge);
    tagSkillResultParam p = paramFor(rows[0]);
    WrandState before = wrand_save_state();
    bool expect = h.expect == 1;
    if (h.expect == -1) {
      expect = int64_t(wrand(uint32_t(int64_t(h.dodge) + 1))) + 1 <= h.hit;
      wrand_restore_state(before);
    }
    EXPECT_EQ(exec.isHit(&p, h.type), expect) << h.hit << " " << h.dodge;
    if (h.expect == 0 && h.hit <= 0) {
      EXPECT_TRUE(sameGenerator(before)) << h.hit;
    }
  }
  // A miss is a dodge message with the target's id and no damage.
  caster->setHitrate(0);
  target->hpChanges.clear();
  dispatch(rows[0]);
  EXPECT_TRUE(target->hpChanges.empty());
  ASSERT_EQ(world.count(29), 1);
  EXPECT_EQ(world.messages.back().second, std::string("\x02\0\0\0\0\0\0\0", 8));
}

TEST_F(SkillResults, MaxAttackPicksTheType) {
  std::vector<DSLData*> rows = combattest::resultRows(m_Dir, {{27, 0, 0, 0, 10000, 0, 0}});
  target->setMinMagicDefence(60);
  target->setMaxMagicDefence(60);
  struct M {
    int p, m, w, damage;
  } cases[] = {
      {100, 50, 10, 80},    // physical: 100 - 20
      {100, 50, 200, 140},  // wizard: 200 - 60
      {50, 100, 10, 40},    // magic: 100 - 60
      {50, 50, 40, 0},      // equal P and M: magic against wizard, magic wins
  };
  for (const M& c : cases) {
    caster->setMaxPhysicalAtta(c.p);
    caster->setMinPhysicalAtta(c.p);
    caster->setMaxMagicAtta(c.m);
    caster->setMinMagicAtta(c.m);
    caster->setMaxWizardAtta(c.w);
    caster->setMinWizardAtta(c.w);
    target->hpChanges.clear();
    target->setHp(1000, 1000);
    dispatch(rows[0]);
    ASSERT_EQ(target->hpChanges.size(), 1u);
    EXPECT_EQ(target->hpChanges[0].first, -(c.damage > 0 ? c.damage : 1)) << c.p << c.m << c.w;
  }
}

TEST_F(SkillResults, NothingHappensToNpcsOrTheDeadOrWithoutBase) {
  std::vector<DSLData*> rows = combattest::resultRows(
      m_Dir, {{3, 0, 0, 0, 10000, 0, 0}, {3, 500, 0, 0, 10000, 0, 0}, {3, 0, 0, 0, 0, 0, 0}});
  CombatActor* npc = spawn(9, 2, 6, 6);
  npc->setPlainFighter(0, 0);
  dispatch(rows[0], 9);
  dispatch(rows[1], 9);  // not even delayed
  EXPECT_TRUE(npc->hpChanges.empty());
  EXPECT_EQ(npc->getEntityMsgs()->count(), 0u);

  WrandState before = wrand_save_state();
  target->setHp(0, 1000);
  dispatch(rows[0]);
  target->setHp(1000, 1000);
  caster->setDied(true);
  dispatch(rows[0]);
  caster->setDied(false);
  dispatch(rows[2]);  // a base damage of 0
  EXPECT_TRUE(target->hpChanges.empty());
  EXPECT_TRUE(world.messages.empty());
  EXPECT_EQ(target->attackedBy.size(), 0u);
  (void)before;
}

TEST_F(SkillResults, DelaysBecomeEntityMessages) {
  std::vector<DSLData*> rows = combattest::resultRows(
      m_Dir,
      {{3, 500, 0, 0, 10000, 0, 0}, {3, -2, 0, 0, 10000, 0, 0}, {3, 300, 0, 0, 10000, 0, 1}});
  caster->setHitSpeed(400);
  dispatch(rows[0]);
  dispatch(rows[1]);
  ASSERT_EQ(target->getEntityMsgs()->count(), 2u);
  auto* m0 = static_cast<QZEntityMsg*>(target->getEntityMsgs()->objectAtIndex(0));
  auto* m1 = static_cast<QZEntityMsg*>(target->getEntityMsgs()->objectAtIndex(1));
  EXPECT_EQ(m0->m_nType, 1);
  EXPECT_EQ(m0->m_qwTarget, 1u);
  EXPECT_EQ(m0->m_dwDueTime, 1500u);
  EXPECT_EQ(m1->m_dwDueTime, 1800u);  // two hit speeds of 400
  EXPECT_TRUE(target->hpChanges.empty());

  tickAll(1499);
  EXPECT_TRUE(target->hpChanges.empty());
  tickAll(1500);
  ASSERT_EQ(target->hpChanges.size(), 1u);
  EXPECT_EQ(target->hpChanges[0].first, -80);
  tickAll(1800);
  EXPECT_EQ(target->hpChanges.size(), 2u);

  // Without target the caster receives it; with neither nothing is posted.
  dispatch(rows[0], 0);
  EXPECT_EQ(caster->getEntityMsgs()->count(), 1u);
  tagSkillResultParam nobody = paramFor(rows[0], 77);
  nobody.casterId = 78;
  exec.DoResult(&nobody, false);
  EXPECT_EQ(caster->getEntityMsgs()->count(), 1u);
}

TEST_F(SkillResults, DelayedResultWithoutCasterId) {
  std::vector<DSLData*> rows =
      combattest::resultRows(m_Dir, {{3, 100, 0, 0, 10000, 0, 0}, {3, 100, 0, 0, 10000, 0, 1}});
  // Posted with caster id 0: dropped unless the row always takes effect.
  for (DSLData* row : rows) {
    tagSkillResultParam p = paramFor(row);
    p.casterId = 0;
    p.targetId = 2;
    exec.DoResult(&p, false);
  }
  ASSERT_EQ(target->getEntityMsgs()->count(), 2u);
  tickAll(1100);
  // Both run out (the second reaches the damage path, which finds no
  // caster): nothing changes, nothing is left over.
  EXPECT_TRUE(target->hpChanges.empty());
  tickAll(1200);
  EXPECT_EQ(target->getEntityMsgs()->count(), 0u);
}

TEST_F(SkillResults, RecordsGoWithTheirMessages) {
  // A delayed near-attack record whose receiver dies, is purged or leaves:
  // the record is freed with its message (the leak check would report it).
  for (int ending = 0; ending < 3; ++ending) {
    CombatActor* victim = spawn(100 + ending, 0, 6, 6);
    victim->setPlainFighter(0, 0);
    auto* rec = new tagSkillResult();
    rec->type = 3;
    rec->delay = 200;
    rec->rate = 10000;
    tagSkillResultParam p;
    p.casterId = 1;
    p.targetId = victim->getServerRecog();
    p.record = rec;
    p.useRecord = 1;
    exec.DoResult(&p, false);
    EXPECT_EQ(p.record, nullptr);
    ASSERT_EQ(victim->getEntityMsgs()->count(), 1u);
    const uint32_t due = m_pApp->getWorldTime() + 200;
    if (ending == 0) {
      victim->setHp(0, 1000);  // dies first: the hit finds it dead
      tickAll(due);
      EXPECT_TRUE(victim->hpChanges.empty());
    } else if (ending == 1) {
      tickAll(due);  // carried out, then purged
      EXPECT_EQ(victim->hpChanges.at(0).first, -100);
      tickAll(due + 10);
      EXPECT_EQ(victim->getEntityMsgs()->count(), 0u);
    } else {
      world.remove(victim);  // leaves before it is due
    }
  }
  // A record handed over and dropped at once (kind out of range).
  auto* rec = new tagSkillResult();
  rec->type = 99;
  tagSkillResultParam p;
  p.casterId = 1;
  p.targetId = 2;
  p.record = rec;
  p.useRecord = 1;
  exec.DoResult(&p, false);
  EXPECT_EQ(p.record, nullptr);
}

TEST_F(SkillResults, FarTargetsAreThinnedWithTheSystemGenerator) {
  std::vector<DSLData*> rows =
      combattest::resultRows(m_Dir, {{3, 0, 0, 0, 10000, 0, 0}, {3, 0, 1, 0, 10000, 0, 0}});
  struct T {
    int x, y;
    bool hit, ignored;
    int draws;
  } cases[] = {
      {6, 5, true, false, 0},    // on the cell
      {7, 6, true, false, 0},    // next to it
      {8, 5, true, false, 1},    // 2 cells
      {10, 9, true, false, 1},   // 4 cells
      {11, 5, false, false, 1},  // 5 cells: dropped after a draw
      {11, 5, true, true, 0},    // ... unless the row ignores the distance
  };
  for (const T& c : cases) {
    target->setCurrentXY(c.x, c.y);
    target->hpChanges.clear();
    srand48(7);
    long expected = c.draws ? (lrand48(), lrand48()) : lrand48();
    srand48(7);
    tagSkillResultParam p = paramFor(rows[c.ignored ? 1 : 0]);
    p.x = 6;
    p.y = 5;
    exec.DoResult(&p, false);
    EXPECT_EQ(lrand48(), expected) << c.x << "," << c.y;
    EXPECT_EQ(target->hpChanges.size(), c.hit ? 1u : 0u) << c.x << "," << c.y;
  }
  // Cell (0, 0) and self-targeted results are never thinned.
  target->setCurrentXY(30, 30);
  srand48(7);
  long first = lrand48();
  srand48(7);
  target->hpChanges.clear();
  dispatch(rows[0]);
  EXPECT_EQ(lrand48(), first);
  EXPECT_EQ(target->hpChanges.size(), 1u);
}

TEST_F(SkillResults, SelfDelSkillCdLiftsACooldown) {
  caster->createSkillSubSystem();
  caster->getSkillSystem()->LearnSkill(5, 1, false);
  QZUserSkill* s = caster->getSkillSystem()->GetSkillInfoPtr(5);
  s->dwResumeTick = m_pApp->getTime() + 5000;
  std::vector<DSLData*> rows =
      combattest::resultRows(m_Dir, {{26, 0, 0, 6, 0, 0, 0}, {26, 0, 0, 5, 0, 0, 0}});
  dispatch(rows[0]);
  EXPECT_NE(s->dwResumeTick, 0u);
  dispatch(rows[1]);
  EXPECT_EQ(s->dwResumeTick, 0u);
}

}  // namespace
