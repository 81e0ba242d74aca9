// Costs of the monster AI in the real world registry, in the local-logic
// mode, on real "monster" and "ai" tables.
//
// Idle: one frame with 200 AI monsters and 300 player characters (and the
// local player) on a 256 x 256 map, every player out of every monster's
// watch distance, so each think without a target searches again: time and
// heap allocations per frame. The AI's own search (the registry's actor
// index asked for the blocks around the watch circle) beside the same AI
// searching a grid of 16 x 16-cell buckets that the benchmark fills once a
// frame, and beside the benchmark's own walk over the registry's list
// testing the distance before CanAttack (how the AI searched before); the
// set-up checks on wider watch distances that all three pick the same
// target for every monster (the later actor of the registry's list on
// equal distances).
//
// A fight: 20 and 100 monsters round the local player, which fights back
// automatically, for 600 frames: the frame time's median, 99th percentile
// and longest frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/combat/AIScene.h"
#include "bench/support/QZAllocCounter.h"
#include "common/encrypt/wrand.h"
#include "platform/engine/Array.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"

namespace {

using aibench::AIScene;

constexpr int kMapSize = 256;

// "ai" row: the general kind without skills, a step every 300 ms.
combattest::AiRow watching(double cells) {
  combattest::AiRow r;
  r.moveStopInterval = 300;
  r.watchDistance = cells;
  return r;
}
// Monster row 1: melee only, 100 damage a hit.
worldtest::MonsterRow wolf() {
  worldtest::MonsterRow r;
  r.attack = 100;
  r.nHitrate = 100;
  r.attackInterval = 800;
  return r;
}

constexpr int64_t kSearchBound = 0xFFFFFF;  // the AI's starting bound

// The candidate the AI's search keeps: within r cells (squared distances),
// living and attackable, the nearest, the later actor of the registry's
// list on a tie. The distance is tested first.
class Pick {
 public:
  Pick(BaseActor* pSelf, int64_t r) : m_pSelf(pSelf), m_nBound(std::min(r * r, kSearchBound)) {
    pSelf->GetPosition(m_nX, m_nY);
  }
  void consider(BaseActor* a, int x, int y, int nOrder) {
    const int64_t dx = x - m_nX, dy = y - m_nY, d2 = dx * dx + dy * dy;
    if (d2 > m_nBound || (m_pBest != nullptr && d2 > m_nBest)) return;
    if (a->isDied() || a->isDisappeared() || !m_pSelf->CanAttack(a, nullptr, false)) return;
    if (m_pBest == nullptr || d2 < m_nBest) {
      m_nTies = 1;
    } else {
      ++m_nTies;
      if (nOrder < m_nBestOrder) return;
    }
    m_pBest = a;
    m_nBestOrder = nOrder;
    m_nBest = d2;
  }
  int64_t bound() const { return m_nBound; }
  int x() const { return m_nX; }
  int y() const { return m_nY; }
  BaseActor* best(int* pTies) const {
    if (pTies != nullptr) *pTies = m_nTies;
    return m_pBest;
  }

 private:
  BaseActor* m_pSelf;
  int64_t m_nBound;
  int m_nX = 0, m_nY = 0;
  BaseActor* m_pBest = nullptr;
  int m_nBestOrder = -1;
  int64_t m_nBest = 0;
  int m_nTies = 0;
};

// The AI's own walk over the registry's list (then the local player), in
// place: no copy of the list, the distance before CanAttack.
BaseActor* nearestByWalk(QZGameWorld* pWorld, BaseActor* pSelf, int64_t r, int* pTies = nullptr) {
  Pick pick(pSelf, r);
  int nOrder = 0;
  auto walk = [&](BaseActor* a) {
    int x = 0, y = 0;
    a->GetPosition(x, y);
    pick.consider(a, x, y, nOrder++);
  };
  for (engine::Object* p : *pWorld->getActors()) walk(static_cast<BaseActor*>(p));
  if (BaseActor* pMain = QZCoreWorld::getMainPlayer()) walk(pMain);
  return pick.best(pTies);
}

// The actors of the registry and then the local player (the order of
// getAllActors), bucketed by cell into squares of kBucket cells.
class EnemyGrid {
 public:
  static constexpr int kBucket = 16;

  explicit EnemyGrid(QZGameWorld* pWorld) : m_pWorld(pWorld) {}

  // Refills the buckets when the world time moved since the last fill.
  void ensure() {
    const uint32_t t = m_pWorld->getWorldTime();
    if (m_bFilled && t == m_dwFilledAt) return;
    fill();
    m_dwFilledAt = t;
    m_bFilled = true;
  }

  // The attackable living actor nearest to pSelf within r cells (squared
  // distances, the later actor on a tie), as the AI's own search picks it;
  // *pTies: how many candidates shared the best distance.
  BaseActor* nearest(BaseActor* pSelf, int64_t r, int* pTies = nullptr) const {
    Pick pick(pSelf, r);
    const int ox = pick.x(), oy = pick.y();
    int64_t reach = 0;
    while ((reach + 1) * (reach + 1) <= pick.bound()) ++reach;
    auto consider = [&](const Entry& e) { pick.consider(e.pActor, e.x, e.y, e.nOrder); };
    const int64_t bx0 = std::max<int64_t>(0, (ox - reach) / kBucket);
    const int64_t by0 = std::max<int64_t>(0, (oy - reach) / kBucket);
    const int64_t bx1 = std::min<int64_t>(m_nCols - 1, (ox + reach) / kBucket);
    const int64_t by1 = std::min<int64_t>(m_nRows - 1, (oy + reach) / kBucket);
    if (ox + reach >= 0 && oy + reach >= 0)
      for (int64_t by = by0; by <= by1; ++by)
        for (int64_t bx = bx0; bx <= bx1; ++bx) {
          const size_t b = size_t(by * m_nCols + bx);
          for (size_t i = m_vStart[b]; i < m_vStart[b + 1]; ++i) consider(m_vEntries[i]);
        }
    for (size_t i = m_vStart[m_vStart.size() - 2]; i < m_vEntries.size(); ++i)
      consider(m_vEntries[i]);  // off the map
    return pick.best(pTies);
  }

 private:
  struct Entry {
    BaseActor* pActor;
    int x, y, nOrder;
  };

  // A counting sort of the actors by bucket; the last bucket holds the
  // actors off the map.
  void fill() {
    GameMap* pMap = GameMap::shareInstance();
    m_nCols = (pMap->getMapWidth() + kBucket - 1) / kBucket;
    m_nRows = (pMap->getMapHeight() + kBucket - 1) / kBucket;
    const size_t nBuckets = size_t(m_nCols) * size_t(m_nRows) + 1;
    m_vAll.clear();
    int nOrder = 0;
    auto add = [&](BaseActor* a) {
      Entry e{a, 0, 0, nOrder++};
      a->GetPosition(e.x, e.y);
      m_vAll.push_back(e);
    };
    for (engine::Object* p : *m_pWorld->getActors()) add(static_cast<BaseActor*>(p));
    if (BaseActor* pMain = QZCoreWorld::getMainPlayer()) add(pMain);
    m_vBucketOf.resize(m_vAll.size());
    m_vStart.assign(nBuckets + 1, 0);
    for (size_t i = 0; i < m_vAll.size(); ++i) {
      const Entry& e = m_vAll[i];
      const bool bOn = e.x >= 0 && e.y >= 0 && e.x < m_nCols * kBucket && e.y < m_nRows * kBucket;
      m_vBucketOf[i] =
          bOn ? size_t(e.y / kBucket) * size_t(m_nCols) + size_t(e.x / kBucket) : nBuckets - 1;
      ++m_vStart[m_vBucketOf[i] + 1];
    }
    for (size_t b = 1; b <= nBuckets; ++b) m_vStart[b] += m_vStart[b - 1];
    m_vEntries.resize(m_vAll.size());
    m_vFill.assign(m_vStart.begin(), m_vStart.end() - 1);
    for (size_t i = 0; i < m_vAll.size(); ++i) m_vEntries[m_vFill[m_vBucketOf[i]]++] = m_vAll[i];
  }

  QZGameWorld* m_pWorld;
  bool m_bFilled = false;
  uint32_t m_dwFilledAt = 0;
  int m_nCols = 0, m_nRows = 0;
  std::vector<Entry> m_vAll, m_vEntries;
  std::vector<size_t> m_vBucketOf, m_vStart, m_vFill;
};

// The monster AI with its enemy search over the grid, or by the in-place
// walk; everything else is the AI's own.
class BenchSearchAI : public QZAnimalAI {
 public:
  static EnemyGrid* s_pGrid;
  static QZGameWorld* s_pWalkWorld;
  static long s_nSearches;

  bool CheckEnemy() override {
    ++s_nSearches;
    if (m_pSelf == nullptr) return false;
    BaseActor* pBest = nullptr;
    if (s_pGrid != nullptr) {
      s_pGrid->ensure();
      pBest = s_pGrid->nearest(m_pSelf, radius());
    } else if (s_pWalkWorld != nullptr) {
      pBest = nearestByWalk(s_pWalkWorld, m_pSelf, radius());
    }
    if (pBest == nullptr || !pBest->isAnimal()) return false;
    AttackStart(pBest);
    return true;
  }
  // The step-1 radius of the search.
  int64_t radius() const {
    if (m_pSelf->isActor() || m_pSelf->getRace() == 21) return 100;
    return std::max<int64_t>(CombatRow::i32(m_pRow, "watchDistance"), 0);
  }
  // The pick of the AI's own search at radius r.
  BaseActor* ownPick(int64_t r) {
    int ox = 0, oy = 0;
    m_pSelf->GetPosition(ox, oy);
    return NearestEnemy(ox, oy, r * r, false);
  }
};
EnemyGrid* BenchSearchAI::s_pGrid = nullptr;
QZGameWorld* BenchSearchAI::s_pWalkWorld = nullptr;
long BenchSearchAI::s_nSearches = 0;

// The AI slot of any actor.
struct AISlot : BaseActor {
  static QZAnimalAI*& of(BaseActor* a) { return a->*(&AISlot::m_pAI); }
};

// Gives the monster a BenchSearchAI made from the same "ai" row.
void useBenchSearch(BaseActor* pMonster) {
  QZAnimalAI*& slot = AISlot::of(pMonster);
  QZAnimalAI* pOld = slot;
  BenchSearchAI* pAI = new BenchSearchAI();
  pAI->m_btAiType = pOld->m_btAiType;
  pAI->m_wID = pOld->m_wID;
  pAI->m_pSelf = pMonster;
  slot = pAI;
  QZAnimalAI::Destroy(pOld);
  QZCBPReader* pTable = QZGameDataProvider::shareInstance()->getDataProvider("ai");
  pAI->initialize(pTable->getDSLData()->getObjectByIndex(pAI->m_wID));
}

// 200 monsters (watch distance 8) and 300 player characters on a lattice
// 10 cells apart, two monsters in every five points, the local player on
// the lattice too: nobody within 8 cells of a monster.
struct IdleWorld {
  AIScene scene{qztest::MapSpec::open(kMapSize, kMapSize), {{}, watching(8)}, wolf()};
  std::vector<BaseActor*> monsters;
  int nHumans = 0;

  IdleWorld() {
    scene.hero(125, 125, 100000);
    int k = 0;
    for (int j = 0; j < 25 && (monsters.size() < 200 || nHumans < 300); ++j)
      for (int i = 0; i < 25 && (monsters.size() < 200 || nHumans < 300); ++i) {
        const int x = 5 + 10 * i, y = 5 + 10 * j;
        if (x == 125 && y == 125) continue;
        if (k++ % 5 < 2 ? monsters.size() < 200 : nHumans >= 300) {
          if (BaseActor* m = scene.monster(x, y, 1)) monsters.push_back(m);
        } else if (scene.human(5000 + unsigned(nHumans), x, y) != nullptr) {
          ++nHumans;
        }
      }
    scene.frame();
  }
  bool ready() const { return monsters.size() == 200 && nHumans == 300; }
  int targets() const {
    int n = 0;
    for (BaseActor* m : monsters) n += m->getTarget() != 0;
    return n;
  }
};

void runIdle(benchmark::State& state, IdleWorld& w) {
  for (int i = 0; i < 5; ++i) w.scene.frame();  // settle
  const long searches = BenchSearchAI::s_nSearches;
  const uint64_t allocs = qzbench::allocations();
  for (auto _ : state) w.scene.frame();
  const double frames = double(state.iterations());
  state.counters["allocs_per_frame"] = double(qzbench::allocations() - allocs) / frames;
  if (BenchSearchAI::s_pGrid != nullptr || BenchSearchAI::s_pWalkWorld != nullptr)
    state.counters["searches_per_frame"] = double(BenchSearchAI::s_nSearches - searches) / frames;
  if (w.targets() != 0) state.SkipWithError("a monster found a target");
}

void BM_IdleFrame_OwnSearch(benchmark::State& state) {
  IdleWorld w;
  if (!w.ready()) {
    state.SkipWithError("the scene was not made");
    return;
  }
  runIdle(state, w);
}
BENCHMARK(BM_IdleFrame_OwnSearch)->Unit(benchmark::kMicrosecond);

// The same frame with the grid's search, or with the in-place walk; both
// first checked against the AI's own search for every monster at several
// radii.
void idleOtherSearch(benchmark::State& state, bool bGrid) {
  IdleWorld w;
  if (!w.ready()) {
    state.SkipWithError("the scene was not made");
    return;
  }
  EnemyGrid grid(w.scene.world);
  for (BaseActor* m : w.monsters) useBenchSearch(m);
  long picks = 0, ties = 0;
  grid.ensure();
  for (BaseActor* m : w.monsters) {
    BenchSearchAI* pAI = static_cast<BenchSearchAI*>(m->GetAI());
    for (int64_t r : {int64_t(8), pAI->radius(), int64_t(12), int64_t(30), int64_t(100),
                      int64_t(400), int64_t(5000)}) {
      int nTies = 0;
      BaseActor* pOwn = pAI->ownPick(r);
      BaseActor* pGrid = grid.nearest(m, r, &nTies);
      if (pGrid != pOwn || nearestByWalk(w.scene.world, m, r) != pOwn) {
        state.SkipWithError(("another target at radius " + std::to_string(r)).c_str());
        return;
      }
      picks += pGrid != nullptr;
      ties += nTies > 1;
    }
  }
  state.counters["checked_picks"] = double(picks);
  state.counters["checked_ties"] = double(ties);
  if (bGrid)
    BenchSearchAI::s_pGrid = &grid;
  else
    BenchSearchAI::s_pWalkWorld = w.scene.world;
  runIdle(state, w);
  BenchSearchAI::s_pGrid = nullptr;
  BenchSearchAI::s_pWalkWorld = nullptr;
}

void BM_IdleFrame_GridSearch(benchmark::State& state) {
  idleOtherSearch(state, true);
}
BENCHMARK(BM_IdleFrame_GridSearch)->Unit(benchmark::kMicrosecond);

// What the AI's own search costs without its list copies and with the
// distance tested before CanAttack (same picks).
void BM_IdleFrame_InPlaceWalk(benchmark::State& state) {
  idleOtherSearch(state, false);
}
BENCHMARK(BM_IdleFrame_InPlaceWalk)->Unit(benchmark::kMicrosecond);

// The same game rolls in every fight (the application seeds them from the
// clock).
void sameDraws() {
  WrandState s{};
  uint32_t v = 2463534242u;
  for (uint32_t& w : s.m_uState) w = v = v * 1664525u + 1013904223u;
  wrand_restore_state(s);
}

// n monsters (watch distance 30, 1000 HP, 20 damage a hit) on the cells
// nearest the local player, at least two cells apart; the player fights
// back automatically. Each run is a new fight of 600 frames.
void fight(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<double> frameUs;
  long hitsTaken = 0, deaths = 0, hpLost = 0, made = 0;
  for (auto _ : state) {
    worldtest::MonsterRow row = wolf();
    row.nMaxHp = 1000;
    row.attack = 20;
    AIScene scene(qztest::MapSpec::open(96, 96), {{}, watching(30)}, row);
    scene.actionTimes();
    sameDraws();
    LocalPlayer* hero = scene.hero(48, 48, 50000000);
    hero->setMinPhysicalAtta(150);
    hero->setMaxPhysicalAtta(150);
    hero->setHitrate(100);
    std::vector<std::pair<int, int>> cells;
    for (int dy = -16; dy <= 16; dy += 2)
      for (int dx = -16; dx <= 16; dx += 2)
        if (dx != 0 || dy != 0) cells.push_back({dx, dy});
    std::stable_sort(cells.begin(), cells.end(), [](auto a, auto b) {
      return std::max(std::abs(a.first), std::abs(a.second)) <
             std::max(std::abs(b.first), std::abs(b.second));
    });
    std::vector<unsigned long long> ids;  // dead monsters leave the registry
    for (int i = 0; i < n && i < int(cells.size()); ++i)
      if (BaseActor* m =
              scene.monster(48 + cells[size_t(i)].first, 48 + cells[size_t(i)].second, 1))
        ids.push_back(m->getServerRecog());
    made += long(ids.size());
    hero->startAutoFight();
    double total = 0;
    int hp = hero->getHP();
    for (int f = 0; f < 600; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      scene.frame();
      const double us =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      frameUs.push_back(us);
      total += us;
      if (hero->getHP() < hp) ++hitsTaken;
      hpLost += std::max(0, hp - hero->getHP());
      hp = hero->getHP();
    }
    for (unsigned long long id : ids) {
      BaseActor* m = scene.world->findActor(id);
      deaths += m == nullptr || m->isDied();
    }
    hero->stopAutoFight();
    state.SetIterationTime(total / 1e6);
  }
  if (frameUs.empty()) return;
  std::sort(frameUs.begin(), frameUs.end());
  const double runs = double(state.iterations());
  state.counters["p50_us"] = frameUs[frameUs.size() / 2];
  state.counters["p99_us"] = frameUs[frameUs.size() * 99 / 100];
  state.counters["max_us"] = frameUs.back();
  state.counters["monsters"] = double(made) / runs;
  state.counters["frames_player_hurt"] = double(hitsTaken) / runs;
  state.counters["player_hp_lost"] = double(hpLost) / runs;
  state.counters["monsters_killed"] = double(deaths) / runs;
  if (hitsTaken == 0) state.SkipWithError("no monster hit the player");
}
BENCHMARK(fight)
    ->Name("BM_Fight600Frames")
    ->Arg(20)
    ->Arg(100)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
