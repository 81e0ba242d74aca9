// Target conditions and use conditions, each code under the set-ups that
// decide it (a table of rows read from a real "skill" table), with real
// actors on a real map: a missing target, missing systems, negative and
// packed operands, codes outside the tables; and the costs a cast takes.
#include <gtest/gtest.h>

#include <functional>

#include "common/encrypt/wrand.h"
#include "qzgame/combat/CSkillCondition.h"
#include "qzgame/combat/CSkillFlagSystem.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/QZUserSkill.h"
#include "tests/combat/support/CombatSupport.h"

namespace {

using combattest::CombatActor;
using combattest::Cond;

// Drives CSkillCondition directly, with a monster as caster and a player character as target,
// without casting a skill. Check gets its target as an argument, while CheckUseTrainContion finds
// one through the target id the caster holds, so the tests take the target away in different ways.
// The table tests turn their cases into skill rows, keep both lists in the same order, and rebuild
// the actors before each case so that no set-up leaks into the next. The other tests pin the need
// for flag sets, the single random draw and the costs taken.
class SkillConditions : public combattest::CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    makeActors();
  }
  // Puts the scene back to the values both tables are worked out from, so changing a number here
  // changes which rows pass.
  void makeActors() {
    // The old actors go first because the new pair takes the same ids 1 and 2. caster and target
    // are then reassigned, so read them again after this call.
    world.clear();
    actors.clear();
    caster = spawn(1, 1, 5, 5);  // a monster
    target = spawn(2, 0, 6, 5);  // a player character to its right
    caster->setEnemy(true);
    caster->setLevel(10);
    target->setLevel(20);
    // The caster's MP is left as spawned, and the rows of use code 8 rely on it: 1000 passes and
    // 1001 is refused.
    caster->setHp(500, 1000);
    target->setHp(500, 1000);
    // 250 of 1000 is 2500 in the ten-thousandths of codes 25 and 26. The HP share is 5000, so
    // reading HP by mistake would fail the 2501 rows.
    target->setMp(250, 1000);
    caster->setDirection(2);
    target->setDirection(6);
    caster->createSkillFlagSystem();
    target->createSkillFlagSystem();
    caster->createSkillSubSystem();
    caster->setTargetId(2);
  }

  CombatActor* caster = nullptr;
  CombatActor* target = nullptr;
};

// Changes the fresh actors for one case. It may be empty when the default scene will do, so test
// it before the call: calling an empty std::function throws.
typedef std::function<void(CombatActor* c, CombatActor* t)> Setup;

// One target condition row with its two results. The set-up runs once and both results are read
// from the same scene.
struct TargetCase {
  int code;
  double value, param;
  bool expect;      // with the target
  bool expectNull;  // without a target
  Setup setup;
};

// Comparing codes are tried on both sides of their limit. For code 14 the levels give 10 - 20 =
// -10, which passes at -10 and fails at -11; code 15 takes 20 - 10 = 10, passing at 10 and failing
// at 9.
TEST_F(SkillConditions, TargetCodes) {
  auto monsterTarget = [](CombatActor*, CombatActor* t) {
    t->setRace(1);
    t->setId(77);
    t->setMonPosition(3);
  };
  // With circle 1 the target passes code 7 and fails code 8 at 999 although its level is 20, so
  // the circle outweighs the level.
  auto circle1 = [](CombatActor*, CombatActor* t) { t->setCircle(1); };
  auto targetFlag = [](CombatActor*, CombatActor* t) { t->getSkillFlagSystem()->Set(4, 9, 1000); };
  auto casterFlag = [](CombatActor* c, CombatActor*) { c->getSkillFlagSystem()->Set(4, 9, 1000); };
  // Circles 3 and 1 differ by 2, so code 65 passes with operand 2 and fails with 1. The caster's
  // race matters too: as a monster it fails even at 99.
  auto playerCaster = [](CombatActor* c, CombatActor* t) {
    c->setRace(0);
    c->setCircle(3);
    t->setCircle(1);
  };
  // The rows with a maximum of zero expect what floating-point division gives: 500 / 0 is above
  // 5000, so code 23 passes and 24 fails, while 0 / 0 compares false both ways and fails both,
  // even with operand 0. Treating a zero maximum as a share of 0 would break them.
  const TargetCase cases[] = {
      {0, 0, 0, false, false, nullptr},
      {1, 1, 0, true, false, nullptr},
      {1, 0, 0, false, false, nullptr},
      {2, 1, 0, false, false, nullptr},
      {2, 0, 0, true, false, nullptr},
      {3, 0, 0, true, false, nullptr},
      {3, 1, 0, false, false, nullptr},
      {4, 1, 0, false, false, nullptr},
      {5, 1, 0, false, false, nullptr},
      {5, 0, 0, true, false, nullptr},
      {5, 1, 0, true, false, monsterTarget},
      {6, 1, 0, true, false, nullptr},
      {7, 20, 0, true, false, nullptr},
      {7, 21, 0, false, false, nullptr},
      {7, 999, 0, true, false, circle1},
      {8, 20, 0, true, false, nullptr},
      {8, 19, 0, false, false, nullptr},
      {8, 999, 0, false, false, circle1},
      {9, 0, 0, false, false, nullptr},
      {10, 0, 0, false, false, nullptr},
      {11, -1, 0, true, true, nullptr},    // compared unsigned: always
      {11, 9999, 0, true, true, nullptr},
      {12, 0, 0, true, false, nullptr},
      {12, 1, 0, true, false, [](CombatActor*, CombatActor* t) { t->setDied(true); }},
      {13, 1, 0, true, false, nullptr},
      {14, -10, 0, true, false, nullptr},  // 10 - 20
      {14, -11, 0, false, false, nullptr},
      {15, 10, 0, true, false, nullptr},
      {15, 9, 0, false, false, nullptr},
      {16, 7, 2, false, false, nullptr},  // no buff system
      {17, 7, 2, true, false, nullptr},
      {18, 0, 0, false, false, nullptr},
      {19, 4, 0, true, false, targetFlag},
      {19, 4, 0, false, false, nullptr},
      {20, 4, 0, true, false, nullptr},
      {20, 4, 0, false, false, targetFlag},
      {21, 4, 0, true, true, casterFlag},
      {21, 4, 0, false, false, nullptr},
      {22, 4, 0, true, true, nullptr},
      {22, 4, 0, false, false, casterFlag},
      {23, 5000, 0, true, false, nullptr},
      {23, 5001, 0, false, false, nullptr},
      {24, 5000, 0, false, false, nullptr},
      {24, 5001, 0, true, false, nullptr},
      {23, 5000, 0, true, false, [](CombatActor*, CombatActor* t) { t->setHp(500, 0); }},
      {24, 5000, 0, false, false, [](CombatActor*, CombatActor* t) { t->setHp(500, 0); }},
      {23, 0, 0, false, false, [](CombatActor*, CombatActor* t) { t->setHp(0, 0); }},
      {24, 0, 0, false, false, [](CombatActor*, CombatActor* t) { t->setHp(0, 0); }},
      {25, 2500, 0, true, false, nullptr},
      {25, 2501, 0, false, false, nullptr},
      {26, 2501, 0, true, false, nullptr},
      {27, 0, 0, false, false, nullptr},
      {28, 1, 0, true, false, nullptr},  // facing 2, the target in direction 2
      {28, 1, 0, false, false, [](CombatActor* c, CombatActor* t) {
         // Directions 0 and 7 are neighbours on the compass, yet this fails: the plain difference
         // counts, not one wrapped round to 1. The next row has a difference of 3, 2 against 5,
         // and passes.
         c->setDirection(0);
         t->setCurrentXY(4, 4);  // direction 7: a difference of 7
       }},
      {28, 1, 0, true, false, [](CombatActor*, CombatActor* t) { t->setCurrentXY(4, 6); }},
      {29, 1, 0, false, false, nullptr},  // 6 against 2
      {29, 0, 0, true, false, nullptr},
      {30, 77, 0, false, false, nullptr},
      {30, 77, 0, true, false, monsterTarget},
      {31, 0, 0, false, false, nullptr},
      {32, 5000, 0, true, true, nullptr},
      {33, 5000, 0, false, false, nullptr},
      {34, 0, 0, false, false, nullptr},
      {35, 1, 0, true, false, [](CombatActor* c, CombatActor* t) {
         c->setMasterName("Bob");
         t->setCharName("Bob");
       }},
      {35, 1, 0, false, false, [](CombatActor* c, CombatActor* t) {
         // The names must match in full; a common beginning is not enough.
         c->setMasterName("Bob");
         t->setCharName("Bobby");
       }},
      {35, 0, 0, true, true, monsterTarget},
      {35, 1, 0, false, false, monsterTarget},
      {36, 3, 0, true, false, monsterTarget},
      {36, 3, 0, false, false, nullptr},
      {37, 0, 0, true, false, nullptr},
      {38, 1, 0, true, false, nullptr},
      {39, 1, 0, false, false, nullptr},
      {40, 1, 0, true, false, nullptr},
      {41, 0, 0, false, false, nullptr},
      {45, 0, 0, false, false, nullptr},
      {46, 0, 0, true, true, nullptr},
      {47, 0, 0, false, false, nullptr},
      {48, 55, 0, true, true, [](CombatActor* c, CombatActor*) { c->setId(55); }},
      {49, 9, 0, true, true, [](CombatActor* c, CombatActor*) { c->setBody(9); }},
      {50, 88, 0, true, true, [](CombatActor*, CombatActor* t) { t->setId(88); }},
      {50, 88, 0, false, false, [](CombatActor*, CombatActor* t) {
         // Code 50 finds the actor by id and not through the argument, as the row above passes
         // even without a target. Here death alone makes it fail.
         t->setId(88);
         t->setDied(true);
       }},
      {51, 88, 0, false, false, [](CombatActor*, CombatActor* t) { t->setId(88); }},
      {52, 10, 0, true, true, nullptr},
      {52, 9, 0, false, false, nullptr},
      {53, 9, 0, true, true, nullptr},
      {54, 0, 0, false, false, nullptr},
      {57, 0, 0, true, false, nullptr},
      {58, 3, 0, true, false, [](CombatActor*, CombatActor* t) { t->setJob(3); }},
      {58, 0, 0, true, false, monsterTarget},
      {59, 0, 0, false, false, nullptr},
      {60, -1, 0, false, false, nullptr},
      {60, 1, 0, true, false, [](CombatActor*, CombatActor* t) { t->setCircle(2); }},
      {60, 0, 0, false, false, [](CombatActor*, CombatActor* t) {
         t->setRace(1);  // the circle counts for player characters only
         t->setCircle(2);
       }},
      {61, -1, 0, true, false, nullptr},
      {62, 7, 0, false, false, nullptr},
      {63, 7, 0, true, true, nullptr},
      {64, 0, 0, false, false, nullptr},
      {65, 2, 0, true, false, playerCaster},
      {65, 1, 0, false, false, playerCaster},
      {65, 99, 0, false, false, nullptr},  // a monster caster
      {66, -2, 0, true, false, playerCaster},
      {67, 101, 3, true, true, [](CombatActor* c, CombatActor*) {
         // The skill is the caster's own, so no target is needed. A learned level of 3 passes
         // against param 3, and the 4 of the next row does not.
         c->getSkillSystem()->LearnSkill(101, 3, false);
       }},
      {67, 101, 3, false, false, [](CombatActor* c, CombatActor*) {
         c->getSkillSystem()->LearnSkill(101, 4, false);
       }},
      {68, 1, 0, false, false, nullptr},
      {100, 1, 0, false, false, nullptr},
      {-1, 1, 0, false, false, nullptr},
  };
  std::vector<Cond> rows;
  for (const TargetCase& c : cases) rows.push_back(Cond{double(c.code), c.value, c.param, false});
  std::vector<DSLData*> views = combattest::targetCondRows(m_Dir, rows);
  ASSERT_EQ(views.size(), rows.size());

  CSkillCondition cond;
  for (size_t i = 0; i < views.size(); ++i) {
    const TargetCase& c = cases[i];
    makeActors();  // fresh per case
    if (c.setup) c.setup(caster, target);
    EXPECT_EQ(cond.Check(caster, target, views[i]), c.expect)
        << "code " << c.code << " value " << c.value << " param " << c.param << " row " << i;
    // The set-up still applies and the caster still holds target id 2, so a true result here does
    // not depend on the target argument.
    EXPECT_EQ(cond.Check(caster, nullptr, views[i]), c.expectNull)
        << "code " << c.code << " without a target, row " << i;
  }
  // Nothing to ask without a row.
  EXPECT_FALSE(cond.Check(caster, target, nullptr));
}

// Having no flag set is not the same as having the flag clear: codes 20 and 22, which pass when a
// set lacks the flag, fail when the actor has no set.
TEST_F(SkillConditions, FlagTestsNeedBothFlagSets) {
  std::vector<DSLData*> rows = combattest::targetCondRows(
      m_Dir, {{19, 4, 0, false}, {20, 4, 0, false}, {21, 4, 0, false}, {22, 4, 0, false}});
  CombatActor* bare = spawn(3, 1, 7, 7);  // no flag set of its own
  target->getSkillFlagSystem()->Set(4, 9, 1000);
  CSkillCondition cond;
  // Even code 19 fails with bare as the caster, though the target carries flag 4, so the caster's
  // set is needed to ask about the target's.
  for (DSLData* row : rows) EXPECT_FALSE(cond.Check(bare, target, row));
  EXPECT_FALSE(cond.Check(caster, bare, rows[0]));
  EXPECT_FALSE(cond.Check(caster, bare, rows[1]));
  EXPECT_TRUE(cond.Check(caster, target, rows[0]));
}

// The chance test makes exactly one draw and holds when it is not above the
// operand.
TEST_F(SkillConditions, ProbabilityDrawsOnce) {
  // Equality counts, so operand 0 still passes on a draw of 0, and operand 5000 passes on the 5001
  // values from 0 to 5000.
  std::vector<DSLData*> rows =
      combattest::targetCondRows(m_Dir, {{11, 0, 0, false}, {11, 5000, 0, false}});
  CSkillCondition cond;
  for (DSLData* row : rows) {
    for (int i = 0; i < 50; ++i) {
      // The draw is taken in advance and the state put back, so Check meets the same number. A
      // Check that drew twice, or not at all, would leave the generator at another point than
      // next.
      WrandState before = wrand_save_state();
      uint32_t draw = wrand(10000);
      uint32_t next = wrand_value();
      wrand_restore_state(before);
      EXPECT_EQ(cond.Check(caster, target, row), draw <= (row == rows[0] ? 0u : 5000u));
      EXPECT_EQ(wrand_value(), next);
    }
  }
}

// expect is 0 for a pass and -1 for a refusal, except that code 9 answers 1 when there is a
// target. UseSkill returns that 1 to its caller, as the cast tests show, so the exact number
// matters.
struct UseCase {
  int code;
  double value;
  int32_t expect;
  Setup setup;
};

TEST_F(SkillConditions, UseCodes) {
  auto player = [](CombatActor* c, CombatActor*) { c->setRace(0); };
  auto noTarget = [](CombatActor* c, CombatActor*) { c->setTargetId(0); };
  // x and y are captured by value because the returned function runs after this call has ended.
  auto at = [](int x, int y) {
    return [x, y](CombatActor*, CombatActor* t) { t->setCurrentXY(x, y); };
  };
  // The maximum stays 1000, and code 18 sees whole percents: 309 counts as 30 and passes at 30,
  // while 310 counts as 31 and is refused.
  auto hp = [](int h) { return [h](CombatActor* c, CombatActor*) { c->setHp(h, 1000); }; };
  // Code 40 wants the target on a straight or diagonal line within the operand: from (5, 5), the
  // cell (5, 2) is 3 away and passes at 3, (5, 1) is 4 away and fails, and (7, 7) is 2 away
  // diagonally. Code 41 turns code 13 round: with operand 5 a monster is refused at 1 cell and
  // passes at 6.
  const UseCase cases[] = {
      {0, 0, 0, nullptr},
      {1, 10, 0, nullptr},
      {1, 11, -1, nullptr},
      {1, 99, 0,
       [](CombatActor* c, CombatActor*) {
         c->setRace(0);
         c->setCircle(1);
       }},
      {2, 0, 0, nullptr},
      {5, 0, 0, nullptr},
      {6, 0, -1, nullptr},  // not a player character
      {6, 3, 0,
       [](CombatActor* c, CombatActor*) {
         c->setRace(0);
         c->setJob(3);
       }},
      {6, 4, -1,
       [](CombatActor* c, CombatActor*) {
         c->setRace(0);
         c->setJob(3);
       }},
      {7, 30, 0, hp(30)},
      {7, 30, -1, hp(29)},
      {8, 1000, 0, nullptr},
      {8, 1001, -1, nullptr},
      {9, 0, 1, nullptr},  // a target refuses
      {9, 0, 0, noTarget},
      {10, 0, -1, nullptr},
      {10, 0, 0, player},
      {11, 7, -1, nullptr},  // no buff system
      {12, 7, 0, nullptr},
      {13, 5, -1, at(11, 5)},  // 6 cells away
      {13, 5, 0, at(10, 5)},
      {13, 5, 0,
       [](CombatActor* c, CombatActor* t) {
         // The six cells that refuse a monster do not refuse a player character.
         c->setRace(0);
         t->setCurrentXY(11, 5);
       }},
      {13, 5, -1, noTarget},
      {14, 0, 0, nullptr},
      {14, 0, -1, at(5, 5)},
      {14, 0, -1, noTarget},
      {15, 0, 0, nullptr},
      {15, 0, -1, [](CombatActor* c, CombatActor*) { c->setDirection(6); }},
      {15, 0, -1, noTarget},
      {16, 0, -1, nullptr},  // 6 against 2
      {16, 0, 0, [](CombatActor*, CombatActor* t) { t->setDirection(3); }},
      {17, 0, 0, nullptr},
      {18, 30, 0, hp(299)},
      {18, 30, -1, hp(310)},
      {18, 30, 0, hp(309)},
      {19, 0, 0, nullptr},
      {20, 0, 0, nullptr},
      {20, 0, -1, [](CombatActor*, CombatActor* t) { t->setRace(2); }},  // not a creature
      {20, 0, -1, [](CombatActor* c, CombatActor*) { c->setEnemy(false); }},
      {20, 0, -1, noTarget},
      {26, 0, 0, nullptr},
      {26, 0, -1, at(6, 6)},
      {26, 0, -1, noTarget},
      {25, 0, 0, nullptr},
      {35, 0, 0, nullptr},
      {36, 0, -1, nullptr},
      {37, 0, 0, nullptr},
      {39, 2, 0, nullptr},
      {39, 2, -1,
       [](CombatActor* c, CombatActor*) {
         // Circle 1 is short of the 2 asked for. The monster in the row above passes without any
         // circle being set.
         c->setRace(0);
         c->setCircle(1);
       }},
      {40, 3, 0, at(5, 2)},
      {40, 3, -1, at(5, 1)},
      {40, 3, 0, at(7, 7)},
      {40, 99, -1, at(6, 7)},  // a knight's move
      {40, 3, -1, at(5, 5)},
      {40, 3, -1, noTarget},
      {41, 5, -1, nullptr},
      {41, 5, 0, at(11, 5)},
      {41, 5, 0, player},
      {42, 0, -1, nullptr},
      {43, 0, -1, nullptr},
      {44, 0, -1, nullptr},
      {45, 0, 0, nullptr},
      {46, 30, -1, hp(299)},
      {46, 30, 0, hp(310)},
      {48, 0, 0, nullptr},
      {49, 4, -1, nullptr},
      {49, 4, 0, [](CombatActor* c, CombatActor*) { c->getSkillFlagSystem()->Set(4, 1, 100); }},
      {50, 4, 0, nullptr},
      {50, 4, -1, [](CombatActor* c, CombatActor*) { c->getSkillFlagSystem()->Set(4, 1, 100); }},
      {51, 0, 0, nullptr},
      {-3, 0, 0, nullptr},
      {1000, 0, 0, nullptr},
  };
  std::vector<Cond> rows;
  // The rows carry true in their last field while the calls below pass false, so the argument must
  // be enough to keep costs from being taken.
  for (const UseCase& c : cases) rows.push_back(Cond{double(c.code), c.value, 0, true});
  std::vector<DSLData*> views = combattest::useCondRows(m_Dir, rows);
  ASSERT_EQ(views.size(), rows.size());
  CSkillCondition cond;
  for (size_t i = 0; i < views.size(); ++i) {
    const UseCase& c = cases[i];
    makeActors();
    if (c.setup) c.setup(caster, target);
    EXPECT_EQ(cond.CheckUseTrainContion(caster, 7, views[i], false), c.expect)
        << "code " << c.code << " value " << c.value << " row " << i;
    EXPECT_TRUE(caster->hpChanges.empty()) << "code " << c.code;  // nothing taken when testing
  }
  // Without an owner every test that reads it refuses; the rest pass.
  EXPECT_EQ(cond.CheckUseTrainContion(nullptr, 7, views[1], false), -1);
  // These indices point into cases: 0 is the row of code 0 and 1 the first row of code 1, so new
  // rows belong further down.
  EXPECT_EQ(cond.CheckUseTrainContion(nullptr, 7, views[0], false), 0);
  // A null row is no condition and passes, even with consumption on, whereas Check answers false
  // for one.
  EXPECT_EQ(cond.CheckUseTrainContion(caster, 7, nullptr, true), 0);
}

TEST_F(SkillConditions, OnlyHpAndMpRowsTakeTheirCost) {
  std::vector<DSLData*> rows = combattest::useCondRows(
      m_Dir, {{7, 30, 0, true}, {7, 30.9, 0, true}, {1, 5, 0, true}, {51, 5, 0, true}});
  CSkillCondition cond;
  // Exactly the cost: HP equal to the operand is enough, and paying it leaves 0.
  caster->setHp(30, 1000);
  EXPECT_EQ(cond.CheckUseTrainContion(caster, 7, rows[0], true), 0);
  ASSERT_EQ(caster->hpChanges.size(), 1u);
  EXPECT_EQ(caster->hpChanges[0].first, -30);
  EXPECT_EQ(caster->hpChanges[0].second, nullptr);
  // Tested again when taken: with 0 HP left nothing more goes.
  EXPECT_EQ(cond.CheckUseTrainContion(caster, 7, rows[0], true), -1);
  EXPECT_EQ(caster->hpChanges.size(), 1u);
  // The cost is the value cut toward zero.
  caster->setHp(100, 1000);
  EXPECT_EQ(cond.CheckUseTrainContion(caster, 7, rows[1], true), 0);
  EXPECT_EQ(caster->hpChanges.back().first, -30);
  // Other codes take nothing with consumption on.
  EXPECT_EQ(cond.CheckUseTrainContion(caster, 7, rows[2], true), 0);
  EXPECT_EQ(cond.CheckUseTrainContion(caster, 7, rows[3], true), 0);
  // The list is not cleared in between, so 2 is the total: one change from each of the two code 7
  // rows, and none from the refused repeat or from codes 1 and 51.
  EXPECT_EQ(caster->hpChanges.size(), 2u);
}

}  // namespace
