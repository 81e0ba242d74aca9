// The monster AI's enemy search against a plain reference: every actor of
// the registry's getAllActors tested in turn (living, monster when asked,
// CanAttack, inside the circle, the nearest with the later actor winning a
// tie). A table of scenes puts dead, disappeared, unattackable and
// non-player actors nearer than the one to pick, ties in both orders, the
// circle's edge and a circle around another cell; rows that hold no data
// log on each lookup, and the search writes the lines the reference does.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/engine/Array.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "tests/combat/MonsterAIFixture.h"
#include "tests/support/LogCapture.h"

namespace {

// The search of an AI driving an actor, open to the test.
class SearchProbe : public QZAnimalAI {
 public:
  explicit SearchProbe(BaseActor* pOwner) { m_pSelf = pOwner; }
  BaseActor* nearest(int cx, int cy, int64_t r2, bool bMonstersOnly) {
    return NearestEnemy(cx, cy, r2, bMonstersOnly);
  }
};

BaseActor* referenceSearch(QZGameWorld* world, BaseActor* self, int cx, int cy, int64_t r2,
                           bool bMonstersOnly) {
  int ox = 0, oy = 0;
  self->GetPosition(ox, oy);
  BaseActor* best = nullptr;
  int64_t nBest = 0xFFFFFF;
  for (engine::Object* p : *world->getAllActors()) {
    BaseActor* a = static_cast<BaseActor*>(p);
    if (a->isDied() || a->isDisappeared() || (bMonstersOnly && !a->isMonster()) ||
        !self->CanAttack(a, nullptr, false))
      continue;
    int x = 0, y = 0;
    a->GetPosition(x, y);
    const int64_t cdx = x - cx, cdy = y - cy, dx = x - ox, dy = y - oy;
    if (cdx * cdx + cdy * cdy > r2) continue;
    if (dx * dx + dy * dy <= nBest) {
      nBest = dx * dx + dy * dy;
      best = a;
    }
  }
  return best;
}

// Player characters: an enemy, one of the searcher's side, dead, gone; a
// non-player character; monsters: an enemy and one of the searcher's side.
enum Kind { Enemy, Ally, Dead, Gone, Npc, Rival, Kin };

struct Placed {
  Kind kind;
  int dx, dy;  // from the searcher
};

struct Scene {
  const char* what;
  std::vector<Placed> actors;  // in the registry's order
  int64_t r2;
  bool monstersOnly;
  int pick;              // index into actors, -1 for none
  int cdx = 0, cdy = 0;  // the circle's centre from the searcher
};

class EnemySearch : public combattest::MonsterAI {
 protected:
  // The searcher: a guard (it may attack monsters) of the enemy side.
  BaseActor* guard(int x, int y) {
    BaseActor* g = world->createEntityByConfig(2, x, y);
    if (g != nullptr) g->setEnemy(true);
    return g;
  }
  BaseActor* place(Kind kind, int x, int y) {
    const unsigned long long id = m_nNextId++;
    BaseActor* a = nullptr;
    if (kind == Rival || kind == Kin) {
      a = world->createEntityByConfig(1, x, y);
    } else if (kind == Npc) {
      a = appear(id, 2, x, y);
    } else {  // the server's presence message of a player character
      route(qztest::ServerMsg(0, 4).u64(id).text("ally").u8(0).u16(uint16_t(x)).u16(uint16_t(y)));
      a = world->findActor(id);
    }
    if (a == nullptr) return nullptr;
    a->setEnemy(kind == Ally || kind == Kin);
    if (kind == Dead) a->die();
    if (kind == Gone) a->disappear();
    return a;
  }
  unsigned long long m_nNextId = 500;
};

TEST_F(EnemySearch, PicksWhatTestingEveryActorPicks) {
  const std::vector<Scene> scenes = {
      {"nearer dead, gone, allied, kin and non-player actors lose",
       {{Dead, 1, 0}, {Gone, 0, 1}, {Ally, 1, 1}, {Npc, -1, 0}, {Kin, 0, -1}, {Enemy, 2, 1}},
       25,
       false,
       5},
      {"a tie goes to the later enemy, not to a later dead or allied one",
       {{Enemy, 2, 0}, {Enemy, 0, 2}, {Dead, -2, 0}, {Ally, 0, -2}, {Gone, 2, 0}},
       25,
       false,
       1},
      {"the nearer wins whichever comes first",
       {{Enemy, 3, 0}, {Enemy, 1, 1}, {Enemy, 0, 3}, {Rival, 2, 2}},
       25,
       false,
       1},
      {"the edge of the circle is inside, beyond it is not",
       {{Enemy, 3, 4}, {Enemy, 4, 4}},
       25,
       false,
       0},
      {"just inside the edge", {{Enemy, 4, 4}, {Enemy, 3, 4}}, 24, false, -1},
      {"radius 0: the searcher's own cell only", {{Enemy, 1, 0}, {Enemy, 0, 0}}, 0, false, 1},
      {"monsters only: the nearer player characters are passed over",
       {{Enemy, 1, 0}, {Kin, 1, 1}, {Rival, 3, 0}, {Enemy, 0, 1}},
       25,
       true,
       2},
      {"a circle around another cell: the nearest inside it, not the nearest",
       {{Enemy, 1, 0}, {Enemy, -3, 0}, {Dead, -2, 0}},
       4,
       false,
       1,
       -4,
       0},
  };
  // Scenes 12 cells apart; candidates at most 4 cells from their searcher
  // and circles of at most 5 cells, so no scene reaches into another.
  int n = 0;
  for (const Scene& s : scenes) {
    SCOPED_TRACE(s.what);
    const int x = 6 + 12 * (n % 3), y = 4 + 12 * (n / 3);
    ++n;
    BaseActor* g = guard(x, y);
    ASSERT_NE(g, nullptr);
    std::vector<BaseActor*> placed;
    for (const Placed& p : s.actors) {
      placed.push_back(place(p.kind, x + p.dx, y + p.dy));
      ASSERT_NE(placed.back(), nullptr);
    }
    SearchProbe probe(g);
    BaseActor* want = s.pick >= 0 ? placed[size_t(s.pick)] : nullptr;
    const int cx = x + s.cdx, cy = y + s.cdy;
    EXPECT_EQ(referenceSearch(world, g, cx, cy, s.r2, s.monstersOnly), want);
    EXPECT_EQ(probe.nearest(cx, cy, s.r2, s.monstersOnly), want);
  }

  // Every actor, in getAllActors' order.
  engine::Array* scratch = engine::Array::create();
  BaseActor* last = nullptr;
  std::vector<engine::Object*> walked;
  for (engine::Object* p : *CombatWorld::getAllActorsInPlace(scratch, &last)) walked.push_back(p);
  if (last != nullptr) walked.push_back(last);
  engine::Array* all = world->getAllActors();
  EXPECT_EQ(walked, std::vector<engine::Object*>(all->begin(), all->end()));
  EXPECT_EQ(scratch->count(), 0u);
}

TEST_F(EnemySearch, LogsTheLinesOfRowsWithoutDataAsTestingEveryActorDoes) {
  BaseActor* g = guard(20, 15);
  ASSERT_NE(g, nullptr);
  BaseActor* far = place(Rival, 30, 25);
  BaseActor* near = place(Enemy, 21, 15);
  place(Dead, 29, 25);
  ASSERT_TRUE(far && near);
  static DSLData s_noData;  // a row view holding nothing
  SearchProbe probe(g);
  auto lines = [&](BaseActor* (*search)(SearchProbe&, BaseActor*)) {
    QZLogCapture log;
    EXPECT_EQ(search(probe, g), near);
    return log.count("ANDROID_E", "DSLData::getTableData");
  };
  auto ours = [](SearchProbe& p, BaseActor* self) {
    int x = 0, y = 0;
    self->GetPosition(x, y);
    return p.nearest(x, y, 64, false);
  };
  auto reference = [](SearchProbe&, BaseActor* self) {
    int x = 0, y = 0;
    self->GetPosition(x, y);
    return referenceSearch(QZGameWorld::shareInstance(), self, x, y, 64, false);
  };
  // The far monster's row: its "DenyBeAttack" is looked up once a search.
  const int rowsWithoutData = BaseActor::getRowsWithoutData();
  far->setMonsterConfig(&s_noData);
  EXPECT_EQ(BaseActor::getRowsWithoutData(), rowsWithoutData + 1);
  EXPECT_EQ(lines(reference), 1);
  EXPECT_EQ(lines(ours), 1);
  // The searcher's own: looked up for every living candidate.
  DSLData* own = g->getMonsterConfig();
  g->setMonsterConfig(&s_noData);
  const int n = lines(reference);
  EXPECT_GE(n, 3);
  EXPECT_EQ(lines(ours), n);
  g->setMonsterConfig(own);
  EXPECT_EQ(BaseActor::getRowsWithoutData(), rowsWithoutData + 1);
}

}  // namespace
