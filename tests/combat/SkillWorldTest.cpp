// Casting in the real world registry: a monster made from its "monster" row
// by createEntityByConfig casts a box skill of a real "skill" table at the
// local player, and every actor in the box, the server's own monsters
// (without combat systems) too, loses exactly the computed HP; the spell and
// the delayed near attack go through the registry's own handlers.
#include <gtest/gtest.h>

#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "tests/combat/support/CombatSupport.h"
#include "tests/world/WorldTest.h"

namespace {

using combattest::Act;
using combattest::ActRange;
using combattest::Level;
using combattest::Skill;

class SkillWorld : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Skill 1: a 3 x 3 box around the caster, enemies only, MP 30; skill 2:
    // the same box without target conditions or cost.
    Act enemies;
    enemies.conds = {{1, 1, 0, false}};
    enemies.results = {{3, 0, 0, 0, 10000, 0, 0}};
    ActRange box;
    box.rangeCenter = 1;
    box.rangeType = 3;
    box.xStart = box.yStart = -1;
    box.xEnd = box.yEnd = 1;
    box.acts = {enemies};
    std::vector<Skill> rows(3);
    rows[1].levels = {Level{}};
    rows[1].levels[0].spellConds = {{8, 30, 0, true}, {13, 3, 0, false}};
    rows[1].levels[0].cooldownTime = 500;
    rows[1].levels[0].actRange = {box};
    rows[2] = rows[1];
    rows[2].levels[0].actRange[0].acts[0].conds.clear();
    rows[2].levels[0].spellConds = {{13, 3, 0, false}};
    combattest::registerSkillTable(m_Dir, rows);
    registerMonsters({worldtest::MonsterRow()});

    monster = world->createEntityByConfig(1, 10, 10);
    ASSERT_NE(monster, nullptr);
    ASSERT_NE(monster->getSkillSystem(), nullptr);
    monster->setMinPhysicalAtta(100);
    monster->setMaxPhysicalAtta(100);
    monster->setHitrate(100);
    monster->getSkillSystem()->LearnSkill(1, 1, false);
    monster->getSkillSystem()->LearnSkill(2, 1, false);

    hero = makeMainPlayer(7, 11, 10);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->getSkillSystem(), nullptr);  // the local player's own
    QZActorProperty prop;
    prop.curHp = prop.maxHp = 1000;
    world->doPropertyChange(0, prop);
    hero->setMinHysicalDefence(20);
    hero->setMaxHysicalDefence(20);
    monster->setTarget(hero);
  }

  BaseActor* monster = nullptr;
  LocalPlayer* hero = nullptr;
};

TEST_F(SkillWorld, AMonsterCastsAtTheLocalPlayer) {
  appear(30, 13, 9, 9);  // the server's monsters, in the box and outside
  appear(31, 13, 13, 10);
  BaseActor* other = world->findActor(30);
  BaseActor* outside = world->findActor(31);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->getSkillSystem(), nullptr);
  const int heroHp = hero->getHP(), otherHp = other->getHP(), outsideHp = outside->getHP();
  const int mp = monster->getMP();

  EXPECT_EQ(monster->getSkillSystem()->UseSkill(1, 0, 0, true, 0, false), 0);
  EXPECT_EQ(hero->getHP(), heroHp - 80);
  EXPECT_EQ(other->getHP(), otherHp);  // not an enemy of the wolf
  EXPECT_EQ(monster->getMP(), mp - 30);
  EXPECT_EQ(monster->getSkillSystem()->UseSkill(1, 0, 0, true, 0, false), -1);  // cooling down

  // Without conditions the server's monster takes the damage as well (and
  // gets no systems from it); the one outside the box nothing.
  EXPECT_EQ(monster->getSkillSystem()->UseSkill(2, 0, 0, true, 0, false), 0);
  EXPECT_EQ(hero->getHP(), heroHp - 160);
  EXPECT_EQ(other->getHP(), otherHp - 100);
  EXPECT_EQ(outside->getHP(), outsideHp);
  EXPECT_EQ(other->getSkillSystem(), nullptr);
  EXPECT_EQ(other->getSkillFlagSystem(), nullptr);
}

TEST_F(SkillWorld, NearAttackLandsThroughADelayedResult) {
  const int heroHp = hero->getHP();
  EXPECT_EQ(monster->getSkillSystem()->NearAttack(nullptr, 0, 0), 0);
  EXPECT_EQ(hero->getHP(), heroHp);
  // Carried out on the hero's tick once the attack speed's 0.7 has passed.
  for (int i = 0; i < 80 && hero->getHP() == heroHp; ++i) frame(25);
  EXPECT_EQ(hero->getHP(), heroHp - 80);
}

}  // namespace
