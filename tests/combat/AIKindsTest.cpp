// The queen and tower kinds of the monster AI in the real world registry,
// and scripts ending an AI while it thinks: a queen wanders to the cells its
// draws pick near its master (the draws replayed), fights only inside its
// master's guard circle and stops once the master dies; a tower goes for a
// monster on its way rather than a nearer player; a real Lua
// "onServerMessage" handler that ends or replaces an AI from the report of
// that AI's own cast leaves the think running over the ended AI, which is
// deleted when the think returns (ASan).
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "common/encrypt/wrand.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "qzgame/combat/CQueenAI.h"
#include "tests/combat/MonsterAIFixture.h"
#include "tests/combat/support/CombatSupport.h"
#include "tests/combat/support/SkillTable.h"

namespace {

using combattest::AiRow;
using combattest::MonsterAI;

class AIKinds : public MonsterAI {
 protected:
  // A queen of AI row 1 at the cell serving the master.
  BaseActor* queen(int x, int y, BaseActor* pMaster) {
    BaseActor* q = monster(x, y, 1);
    if (q == nullptr) return nullptr;
    q->setOnwer(pMaster);
    q->setAIType(true);
    return q;
  }
  static AiRow queenRow(double transferDis, double followDis) {
    AiRow r;
    r.aiType = 11;
    r.transferDis = transferDis;
    r.battleFollowDis = followDis;
    r.watchDistance = 0;
    return r;
  }
  static std::pair<int, int> cellOf(BaseActor* a) {
    int x = 0, y = 0;
    a->GetPosition(x, y);
    return {x, y};
  }
  static lua_State* L() { return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState(); }
  static double global(const char* szName) {
    lua_getglobal(L(), szName);
    const double d = lua_tonumber(L(), -1);
    lua_pop(L(), 1);
    return d;
  }
};

TEST_F(AIKinds, AQueenWandersToTheCellsItsDrawsPickNearItsMaster) {
  registerAi({AiRow(), queenRow(8, 3)});
  BaseActor* master = world->createEntityByConfig(1, 10, 20);
  ASSERT_NE(master, nullptr);
  BaseActor* q = queen(11, 21, master);
  ASSERT_NE(q, nullptr);
  CQueenAI* ai = dynamic_cast<CQueenAI*>(q->GetAI());
  ASSERT_NE(ai, nullptr);
  EXPECT_EQ(ai->getFollowDis(), 3);
  EXPECT_EQ(ai->getTransferDis(), 8);

  // Thinks at one moment until a draw of 10 or less picks a free cell; each
  // think that picks is replayed from the generator's state before it.
  const uint32_t now = m_pApp->getWorldTime();
  for (int i = 0; i < 2000 && ai->getWanderX() == 0; ++i) {
    const WrandState before = wrand_save_state();
    QZAnimalAI::Think(ai, now);
    if (ai->getWanderX() == 0) continue;
    const WrandState after = wrand_save_state();
    wrand_restore_state(before);
    EXPECT_LE(wrand(100), 10u);
    const int x = 10 - 3 + int(wrand(6));
    const int y = 20 - 3 + int(wrand(6));
    wrand_restore_state(after);
    EXPECT_EQ(ai->getWanderX(), x);
    EXPECT_EQ(ai->getWanderY(), y);
  }
  ASSERT_NE(ai->getWanderX(), 0);
  const std::pair<int, int> wander(ai->getWanderX(), ai->getWanderY());
  EXPECT_NE(wander, cellOf(q));
  EXPECT_NE(wander, cellOf(master));

  // It walks there, one cell a step, staying near its master.
  bool bThere = false;
  std::pair<int, int> last = cellOf(q);
  for (int i = 0; i < 400 && !bThere; ++i) {
    frame(25);
    const std::pair<int, int> c = cellOf(q);
    EXPECT_LE(std::max(std::abs(c.first - last.first), std::abs(c.second - last.second)), 1);
    last = c;
    bThere = c == wander;
  }
  EXPECT_TRUE(bThere);
  EXPECT_LE(chebyshev(q, master), 3);
  EXPECT_EQ(q->getTarget(), 0u);
}

TEST_F(AIKinds, AQueenGuardsOnlyItsMastersCircleAndStopsWhenItDies) {
  registerAi({AiRow(), queenRow(8, 5)});
  BaseActor* master = world->createEntityByConfig(1, 20, 20);
  ASSERT_NE(master, nullptr);
  BaseActor* q = queen(25, 20, master);
  ASSERT_NE(q, nullptr);
  const int start = hero->getHP();

  // Next to the queen but 6 cells from the master: left alone.
  hero->setCurrentXY(26, 20);
  for (int i = 0; i < 40; ++i) frame(25);
  EXPECT_EQ(q->getTarget(), 0u);
  EXPECT_EQ(hero->getHP(), start);

  // Inside the circle (4 cells from the master): fought.
  hero->setCurrentXY(24, 20);
  for (int i = 0; i < 400 && hero->getHP() == start; ++i) frame(25);
  EXPECT_EQ(q->getTarget(), hero->getServerRecog());
  EXPECT_LT(hero->getHP(), start);

  // With its master dead it does nothing at all (after the hits under way).
  master->die();
  for (int i = 0; i < 40; ++i) frame(25);
  const int hp = hero->getHP();
  const std::pair<int, int> at = cellOf(q);
  for (int i = 0; i < 120; ++i) frame(25);
  EXPECT_EQ(hero->getHP(), hp);
  EXPECT_EQ(cellOf(q), at);
}

TEST_F(AIKinds, ATowerGoesForAMonsterOnItsWayRatherThanANearerPlayer) {
  AiRow tower;
  tower.aiType = 21;
  tower.movePath = {35, 20};
  tower.watchDistance = 6;
  registerAi({AiRow(), tower});
  BaseActor* t = monster(20, 20, 1, 2);  // a guard: it may attack monsters
  // A wolf on the players' side, so the tower may attack it.
  BaseActor* wolf = world->createEntityByConfig(1, 28, 20);
  ASSERT_TRUE(t && wolf);
  wolf->setEnemy(false);
  hero->setCurrentXY(19, 21);  // nearer, and an enemy of the tower too
  ASSERT_TRUE(t->CanAttack(hero, nullptr, false));
  ASSERT_TRUE(t->CanAttack(wolf, nullptr, false));
  const int wolfHp = wolf->getHP();
  const int heroHp = hero->getHP();

  for (int i = 0; i < 800 && wolf->getHP() == wolfHp; ++i) frame(25);
  EXPECT_EQ(t->getTarget(), wolf->getServerRecog());
  EXPECT_LT(wolf->getHP(), wolfHp);
  EXPECT_EQ(hero->getHP(), heroHp);
  EXPECT_LE(chebyshev(t, wolf), 1);
}

// The script's way to the monster (the game module's DestroyAi and initAI):
// endAi(0) ends its AI, endAi(n) makes it anew from AI row n.
int endAi(lua_State* L) {
  BaseActor* m = static_cast<BaseActor*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int n = int(lua_tointeger(L, 1));
  if (n == 0)
    m->DestroyAi();
  else
    m->initAI(n);
  return 0;
}

TEST_F(AIKinds, AScriptEndsOrReplacesAnAiFromTheReportOfItsOwnCast) {
  using combattest::Level;
  using combattest::Skill;
  // Skill 1: MP 5, range 3. Its MP cost reaches the scripts (sub-id 6)
  // while the think that cast it runs.
  std::vector<Skill> skills(2);
  skills[1].levels = {Level{}};
  skills[1].levels[0].spellConds = {{8, 5, 0, true}, {13, 3, 0, false}};
  combattest::registerSkillTable(m_Dir, skills);
  AiRow row;
  row.skills = {{1, 1, 0, false}};
  registerAi({AiRow(), row});
  runScript(
      "calls = 0\n"
      "function onServerMessage(category, sub, buffer)\n"
      "  if category == 0 and sub == 6 and calls == 0 then\n"
      "    calls = 1\n"
      "    endAi(mode)\n"
      "  end\n"
      "end");
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    BaseActor* m = monster(17, 10 + 2 * mode, 1);  // 3 cells from the hero
    ASSERT_NE(m, nullptr);
    QZActorProperty prop;
    prop.curMp = prop.maxMp = 100;
    world->doPropertyChange(m->getServerRecog(), prop);
    lua_pushlightuserdata(L(), m);
    lua_pushcclosure(L(), &endAi, 1);
    lua_setglobal(L(), "endAi");
    runScript("calls = 0 mode = " + std::to_string(mode));
    for (int i = 0; i < 80 && global("calls") == 0; ++i) frame(25);
    ASSERT_EQ(global("calls"), 1);
    EXPECT_EQ(m->getMP(), 95);
    if (mode == 0) {
      EXPECT_EQ(m->GetAI(), nullptr);
    } else {
      ASSERT_NE(m->GetAI(), nullptr);
    }
    for (int i = 0; i < 80; ++i) frame(25);  // the new AI casts on; the ended one is gone
    if (mode == 0) {
      EXPECT_EQ(m->getMP(), 95);
    } else {
      EXPECT_LT(m->getMP(), 95);
    }
  }
}

}  // namespace
