#pragma once
// The fixture of the monster AI tests: the real world registry in
// local-logic mode on a 40 x 30 map with a wall at x = 12 from y = 9 to 11,
// the local player (100000 HP) at (14, 10), "monster" (a wolf and a guard
// that may attack monsters) and "ai" tables written as real CBP files, and
// monsters made from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "qzgame/actor/QZActorProperty.h"
#include "tests/combat/support/AiTable.h"
#include "tests/world/WorldTest.h"

namespace combattest {

class MonsterAI : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // A wall at x = 12 from y = 9 to 11 between the monster and the hero.
    std::vector<std::string> rows(30, std::string(40, '.'));
    for (int y = 9; y <= 11; ++y) rows[y][12] = '#';
    loadMap(qztest::MapSpec::fromPicture(rows));
    // Monster 1: a wolf; 2: a guard that may attack monsters.
    worldtest::MonsterRow guard;
    guard.name = "guard";
    guard.CanAttackMonster = true;
    registerMonsters({worldtest::MonsterRow(), guard});
    hero = makeMainPlayer(7, 14, 10);
    ASSERT_NE(hero, nullptr);
    hero->setLocalLogic(true);
    QZActorProperty prop;
    prop.curHp = prop.maxHp = 100000;
    world->doPropertyChange(0, prop);
  }
  void TearDown() override {
    if (hero != nullptr) hero->setLocalLogic(false);
    WorldTest::TearDown();
  }
  // Registers the "ai" table (once a test; monster() registers the default
  // rows when the test did not).
  void registerAi(const std::vector<AiRow>& rows) {
    m_bAi = true;
    combattest::registerAiTable(m_Dir, rows);
  }
  // A monster of the "monster" row (1: the first) at the cell with AI row nAi.
  BaseActor* monster(int x, int y, int nAi, int nMonster = 1) {
    if (!m_bAi) {
      // Row 0 unused; 1: watch 8 cells; 2: watch -5 (only its own cell).
      AiRow blind;
      blind.watchDistance = -5;
      registerAi({AiRow(), AiRow(), blind});
    }
    BaseActor* m = world->createEntityByConfig(nMonster, x, y);
    EXPECT_NE(m, nullptr);
    if (m == nullptr) return nullptr;
    m->setMinPhysicalAtta(100);
    m->setMaxPhysicalAtta(100);
    m->setHitrate(100);
    m->initAI(nAi);
    EXPECT_NE(m->GetAI(), nullptr);
    return m;
  }
  static int chebyshev(BaseActor* a, BaseActor* b) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    a->GetPosition(ax, ay);
    b->GetPosition(bx, by);
    return std::max(std::abs(ax - bx), std::abs(ay - by));
  }

  LocalPlayer* hero = nullptr;
  bool m_bAi = false;
};

}  // namespace combattest
