// The monster AI in the real world registry, in local-logic mode on a map
// with a wall: a monster made from its "monster" row with an "ai" row finds
// the local player inside its watch distance (not outside), walks around
// the wall one step per think through the world's walk handler and hits in
// melee next to the player; kind 12 turns an AI on its caster; the combat
// code sees the local player's own AI flag, target and hit chain; an AI
// ended by its own think is deleted only after the think returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/combat/CSkillResult.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "tests/combat/MonsterAIFixture.h"
#include "tests/combat/support/CombatSupport.h"
#include "tests/combat/support/SkillTable.h"
#include "tests/support/LogCapture.h"

namespace {

using combattest::AiRow;
using combattest::AiSkill;
using combattest::MonsterAI;

TEST_F(MonsterAI, ChasesAroundTheWallAndHitsInMelee) {
  BaseActor* near = monster(8, 10, 1);    // 6 cells away, behind the wall
  BaseActor* far = monster(30, 25, 1);    // 16 cells away
  BaseActor* blind = monster(16, 10, 2);  // watch distance below 0
  ASSERT_TRUE(near && far && blind);
  EXPECT_EQ(near->GetAI()->getMaxSkillDis(), 1);  // no skills: melee only
  const int start = hero->getHP();
  std::vector<std::pair<int, int>> cells;
  for (int i = 0; i < 1200 && hero->getHP() == start; ++i) {
    frame(25);
    int x = 0, y = 0;
    near->GetPosition(x, y);
    if (cells.empty() || cells.back() != std::make_pair(x, y)) cells.emplace_back(x, y);
  }
  EXPECT_EQ(near->getTarget(), hero->getServerRecog());
  EXPECT_EQ(far->getTarget(), 0u);
  EXPECT_EQ(blind->getTarget(), 0u);
  ASSERT_LT(hero->getHP(), start) << "never hit";
  EXPECT_LE(chebyshev(near, hero), 1);
  // One cell a step, never through the wall.
  for (size_t i = 1; i < cells.size(); ++i) {
    EXPECT_LE(std::max(std::abs(cells[i].first - cells[i - 1].first),
                       std::abs(cells[i].second - cells[i - 1].second)),
              1);
    EXPECT_FALSE(cells[i].first == 12 && cells[i].second >= 9 && cells[i].second <= 11);
  }
  EXPECT_GE(cells.size(), 5u);
}

// Skill 1 (MP 30, range 3, long cooldown) first; then the normal-attack
// chain of skills 2 (MP 1) and 3 (MP 2), range 1, alternating while the
// attacks follow within 3000 ms; the death skill 4 (MP 7) when it dies.
TEST_F(MonsterAI, CastsItsSkillInRangeThenRunsItsChain) {
  using combattest::Level;
  using combattest::Skill;
  std::vector<Skill> skills(5);
  for (int i = 1; i <= 4; ++i) skills[i].levels = {Level{}};
  skills[1].levels[0].spellConds = {{8, 30, 0, true}, {13, 3, 0, false}};
  skills[1].levels[0].cooldownTime = 1000000;
  skills[2].NormalAttackSkill = skills[3].NormalAttackSkill = true;
  skills[2].levels[0].spellConds = {{8, 1, 0, true}, {13, 1, 0, false}};
  skills[3].levels[0].spellConds = {{8, 2, 0, true}, {13, 1, 0, false}};
  skills[4].levels[0].spellConds = {{8, 7, 0, true}};
  combattest::registerSkillTable(m_Dir, skills);
  AiRow row;
  row.skills = {{1, 1, 0, false}, {2, 1, 0, false}, {3, 1, 0, false}, {4, 1, 1, false}};
  registerAi({AiRow(), row});
  BaseActor* m = monster(17, 10, 1);  // 3 cells east of the hero
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->getSkillSystem()->GetSkills()->count(), 4u);
  EXPECT_EQ(m->GetAI()->getMaxSkillDis(), 3);
  ASSERT_EQ(m->GetAI()->getNormalAttackCount(), 2);
  EXPECT_EQ(m->GetAI()->getNormalAttack(0), 2);
  EXPECT_EQ(m->GetAI()->getNormalAttack(1), 3);
  QZActorProperty prop;
  prop.curMp = prop.maxMp = 100000;
  world->doPropertyChange(m->getServerRecog(), prop);
  ASSERT_EQ(m->getMP(), 100000);

  std::vector<int> costs;
  int mp = m->getMP();
  for (int i = 0; i < 800 && costs.size() < 6; ++i) {
    frame(25);
    if (m->getMP() != mp) costs.push_back(mp - m->getMP());
    mp = m->getMP();
  }
  ASSERT_EQ(costs.size(), 6u);
  EXPECT_EQ(costs[0], 30);
  EXPECT_LE(chebyshev(m, hero), 1);
  for (size_t i = 1; i < costs.size(); ++i) {
    EXPECT_TRUE(costs[i] == 1 || costs[i] == 2) << i;
    if (i > 1) {
      EXPECT_NE(costs[i], costs[i - 1]) << i;
    }
  }

  mp = m->getMP();
  m->OnKilledByEntity(hero);
  m->ChangeHP(-m->getHP(), hero, false);
  for (int i = 0; i < 8; ++i) frame(25);
  EXPECT_TRUE(m->isDied());
  EXPECT_EQ(mp - m->getMP(), 7);
}

TEST_F(MonsterAI, SetAttackTargetTurnsTheAiOnItsCaster) {
  BaseActor* m = monster(30, 25, 1);
  ASSERT_NE(m, nullptr);
  combattest::Result r;
  r.type = 12;
  r.ignoreTargetDis = 1;
  std::vector<DSLData*> rows = combattest::resultRows(m_Dir, {r});
  ASSERT_EQ(rows.size(), 1u);
  tagSkillResultParam param;
  param.casterId = hero->getServerRecog();
  param.targetId = m->getServerRecog();
  param.resultRow = rows[0];
  CSkillResult::shared()->DoResult(&param, true);
  EXPECT_EQ(m->getTarget(), hero->getServerRecog());
  // The other way round: the hero has no AI and is left alone.
  param.casterId = m->getServerRecog();
  param.targetId = hero->getServerRecog();
  CSkillResult::shared()->DoResult(&param, true);
  EXPECT_EQ(hero->getTarget(), 0u);
}

// The combat code reaches the local player through BaseActor: its AI flag is
// the local-logic flag, its target the selected actor, and a hit it lands
// counts the chain and tells the scripts (data event 21).
TEST_F(MonsterAI, TheLocalPlayersOwnFormsReachTheCombatCode) {
  BaseActor* m = monster(15, 10, 2);  // next to the hero, blind
  ASSERT_NE(m, nullptr);
  BaseActor* self = hero;
  EXPECT_TRUE(self->getAIType());
  hero->setLocalLogic(false);
  EXPECT_FALSE(self->getAIType());
  hero->setLocalLogic(true);
  EXPECT_EQ(self->getTarget(), 0u);
  BaseActor::setSelectedActor(m);
  EXPECT_EQ(self->getTarget(), m->getServerRecog());

  recordDataEvents();
  hero->setMinPhysicalAtta(50);
  hero->setMaxPhysicalAtta(50);
  hero->setHitrate(100);
  const int hp = m->getHP();
  ASSERT_EQ(hero->getSkillSystem()->NearAttack(nullptr, 0, 0), 0);  // at the selected actor
  for (int i = 0; i < 80 && m->getHP() == hp; ++i) frame(25);
  EXPECT_LT(m->getHP(), hp);
  EXPECT_EQ(hero->getContinuousChop(), 1u);
  EXPECT_NE(dataEvents().find("21:"), std::string::npos) << dataEvents();
}

// An AI whose think ends it (as DestroyAi from a script reacting to its
// cast would), then goes on reading and writing its own fields.
class SelfEndingAI : public QZAnimalAI {
 public:
  void UpdateAI(uint32_t nNow) override {
    QZAnimalAI::Destroy(this);
    QZAnimalAI::UpdateAI(nNow);
    setNextThinkTick(nNow + 1);
  }
};

TEST_F(MonsterAI, AnAiEndedDuringItsThinkIsDeletedAfterIt) {
  BaseActor* m = monster(13, 12, 1);
  ASSERT_NE(m, nullptr);
  SelfEndingAI* ai = new SelfEndingAI();
  ai->m_pSelf = m;
  QZAnimalAI::Think(ai, 5000);  // deleted on return (ASan, LSan)

  // A script-made AI without owner does nothing.
  QZAnimalAI orphan;
  orphan.UpdateAI(5000);
  EXPECT_FALSE(orphan.CheckEnemy());
  orphan.AttackStart(hero);
  orphan.MoveToTarget(5000, 1, 1, false);
  orphan.KillBy(hero);
  orphan.initialize(nullptr);
  EXPECT_EQ(hero->getTarget(), 0u);
}

// The trap's effect is its event skill 1 (MP 7), cast as it dies.
TEST_F(MonsterAI, ATrapSpringsUnderTheLocalPlayerOnlyAndCastsItsEventSkill) {
  using combattest::Level;
  using combattest::Skill;
  std::vector<Skill> skills(2);
  skills[1].levels = {Level{}};
  skills[1].levels[0].spellConds = {{8, 7, 0, true}};
  combattest::registerSkillTable(m_Dir, skills);
  AiRow trap;
  trap.aiType = 20;
  trap.skills = {{1, 1, 1, false}};
  registerAi({AiRow(), trap});
  BaseActor* beside = monster(15, 10, 1);
  BaseActor* under = monster(14, 10, 1);  // the hero's cell
  ASSERT_TRUE(beside && under);
  for (BaseActor* t : {beside, under}) {
    QZActorProperty prop;
    prop.curMp = prop.maxMp = 100;
    world->doPropertyChange(t->getServerRecog(), prop);
  }
  for (int i = 0; i < 40; ++i) frame(25);
  EXPECT_FALSE(beside->isDied());
  EXPECT_GT(beside->getHP(), 0);
  EXPECT_EQ(beside->getMP(), 100);
  EXPECT_EQ(under->getHP(), 0);
  EXPECT_TRUE(under->isDied());
  EXPECT_EQ(under->getMP(), 93);
  EXPECT_EQ(beside->getTarget(), 0u);
}

TEST_F(MonsterAI, ATowerMarchesToItsGoalIgnoringPlayers) {
  QZLogCapture log;
  AiRow tower;
  tower.aiType = 21;
  tower.movePath = {24, 20};
  tower.watchDistance = 40;  // the hero is well inside
  AiRow lost = tower;
  lost.movePath = {5};
  registerAi({AiRow(), tower, lost});
  BaseActor* t = monster(30, 20, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(log.contains("ANDROID_E", "CTowerAI::initialize"));
  for (int i = 0; i < 800 && t->getDestX() != 24; ++i) frame(25);
  int x = 0, y = 0;
  t->GetPosition(x, y);
  EXPECT_EQ(x, 24);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(t->getTarget(), 0u);  // players are no tower's enemies

  BaseActor* l = monster(35, 25, 2);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(log.count("ANDROID_E",
                      "CTowerAI::initialize  DSLData* pMoves err , is null or getArraySize() < 2"),
            1);
}

TEST_F(MonsterAI, AQueenJumpsToItsMasterFollowsAndStopsWithoutIt) {
  AiRow queen;
  queen.aiType = 11;
  queen.transferDis = 6;
  queen.battleFollowDis = 3;
  queen.watchDistance = 0;
  registerAi({AiRow(), queen});
  // The master: a monster of the queens' own side, far from the hero.
  BaseActor* master = world->createEntityByConfig(1, 10, 20);
  BaseActor* lagging = monster(22, 20, 1);  // 12 cells from the master
  BaseActor* near = monster(14, 23, 1);     // 4 cells
  ASSERT_TRUE(master && lagging && near);
  for (BaseActor* q : {lagging, near}) {
    q->setOnwer(master);
    q->setAIType(true);
  }
  frame(25);
  frame(25);
  int x = 0, y = 0;
  lagging->GetPosition(x, y);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 20);
  for (int i = 0; i < 200 && near->getDestX() == 14 && near->getDestY() == 23; ++i) frame(25);
  EXPECT_TRUE(near->getDestX() < 14 || near->getDestY() < 23);
  EXPECT_EQ(lagging->getTarget(), 0u);

  // Without its master a queen does nothing at all.
  BaseActor* orphan = monster(30, 25, 1);
  ASSERT_NE(orphan, nullptr);
  for (int i = 0; i < 40; ++i) frame(25);
  EXPECT_EQ(orphan->getDestX(), 30);
  EXPECT_EQ(orphan->getDestY(), 25);
  EXPECT_EQ(orphan->getTarget(), 0u);
}

}  // namespace
