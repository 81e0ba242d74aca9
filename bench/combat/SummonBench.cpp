// Costs of the summoning result (kind 17) on a 256 x 256 map with 95 % of
// its cells blocked: one result row asking for 10 monsters within 5 cells
// of its cell. The result draws cells of the 11 x 11 square until one is
// free, at most 10,000 tries a monster, so its worst case is a square
// without a free cell (100,000 tries of two draws, 10 error lines a row).
// Beside it the usual method: list the free cells of the square once (121
// map lookups), then draw among them (the same uniform choice, the same
// error lines when the list is empty). Typical squares (at least one free
// cell) are measured with the search-only variant of the row ("buffType"
// 3), which creates nothing.
#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

#include "bench/combat/AIScene.h"
#include "common/base/QZSingleton.h"
#include "common/encrypt/wrand.h"
#include "common/log/QZLog.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CSkillResult.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "tests/combat/support/CombatSupport.h"

namespace {

using aibench::AIScene;

constexpr int kMapSize = 256, kRadius = 5, kCount = 10, kBases = 64;

struct SummonWorld {
  AIScene scene{crowdedMap(), {{}}, worldtest::MonsterRow()};
  BaseActor* caster = nullptr;
  DSLData* createRow = nullptr;                  // "buffType" 1
  DSLData* searchRow = nullptr;                  // "buffType" 3
  std::vector<std::pair<int, int>> blind, open;  // bases without and with a free cell

  static qztest::MapSpec crowdedMap() {
    qztest::MapSpec spec = qztest::MapSpec::open(kMapSize, kMapSize);
    std::mt19937 rng(11);
    for (auto& f : spec.flags) f = rng() % 100 < 95 ? 1 : 0;
    return spec;
  }
  static int freeCells(int bx, int by) {
    int n = 0;
    for (int y = by - kRadius; y <= by + kRadius; ++y)
      for (int x = bx - kRadius; x <= bx + kRadius; ++x)
        n += x >= 0 && y >= 0 && GameMap::shareInstance()->isMoveable(x, y);
    return n;
  }

  SummonWorld() {
    scene.hero(1, 1, 1000);
    caster = scene.world->createEntityByConfig(1, 2, 2);
    combattest::Result r;
    r.type = 17;
    r.ignoreTargetDis = 1;
    r.id = 1;
    r.value = kCount;
    r.rate = kRadius;
    r.buffType = 1;
    combattest::Result search = r;
    search.buffType = 3;
    std::vector<DSLData*> rows = combattest::resultRows(scene.dir, {r, search});
    if (rows.size() == 2) {
      createRow = rows[0];
      searchRow = rows[1];
    }
    std::mt19937 rng(5);
    for (int i = 0; i < 200000 && (blind.size() < kBases || open.size() < kBases); ++i) {
      const int x = 6 + int(rng() % (kMapSize - 12)), y = 6 + int(rng() % (kMapSize - 12));
      auto& list = freeCells(x, y) == 0 ? blind : open;
      if (list.size() < kBases) list.push_back({x, y});
    }
  }
  bool ready() const {
    return caster != nullptr && createRow != nullptr && blind.size() == kBases &&
           open.size() == kBases;
  }
  void run(DSLData* pRow, std::pair<int, int> base) {
    tagSkillResultParam param;
    param.casterId = caster->getServerRecog();
    param.targetId = scene.player->getServerRecog();
    param.resultRow = pRow;
    param.skillId = 9;
    param.x = uint16_t(base.first);
    param.y = uint16_t(base.second);
    CSkillResult::shared()->DoResult(&param, true);
  }
};

// The free cells of the square listed once, then one draw among them a
// monster; the row's error line for each monster when there is none.
int summonFromList(std::pair<int, int> base, std::vector<std::pair<int, int>>& cells) {
  cells.clear();
  GameMap* pMap = GameMap::shareInstance();
  for (int y = base.second - kRadius; y <= base.second + kRadius; ++y)
    for (int x = base.first - kRadius; x <= base.first + kRadius; ++x)
      if (x >= 0 && y >= 0 && pMap->isMoveable(x, y)) cells.push_back({x, y});
  int taken = 0;
  for (int i = 0; i < kCount; ++i) {
    if (cells.empty()) {
      QZSingleton<QZLog>::get_instance().error(
          " ... Skill MobEntity Error,position error,skillid=%d,mid=%d,x=%d,y=%d", 9, 1, 0, 0);
      continue;
    }
    taken += cells[wrand(uint32_t(cells.size()))].first;
  }
  return taken;
}

// The row itself (blind bases: the creating row, which makes nothing; open
// bases: the search-only row), or the free-cell list, over the 64 bases.
void summons(benchmark::State& state, bool bBlind, bool bOwn) {
  SummonWorld w;
  if (!w.ready()) {
    state.SkipWithError("the scene was not made");
    return;
  }
  const std::vector<std::pair<int, int>>& bases = bBlind ? w.blind : w.open;
  const int before = w.scene.world->getMonsterCountByID(1);
  std::vector<std::pair<int, int>> cells;
  size_t i = 0;
  for (auto _ : state) {
    const std::pair<int, int>& base = bases[i++ % bases.size()];
    if (bOwn)
      w.run(bBlind ? w.createRow : w.searchRow, base);
    else
      benchmark::DoNotOptimize(summonFromList(base, cells));
  }
  if (w.scene.world->getMonsterCountByID(1) != before) state.SkipWithError("a monster was made");
  int free = 0;
  for (const auto& b : bases) free += SummonWorld::freeCells(b.first, b.second);
  state.counters["free_cells_in_square"] = double(free) / double(bases.size());
}

void BM_Summon10_NoFreeCell_OwnRow(benchmark::State& state) {
  summons(state, true, true);
}
BENCHMARK(BM_Summon10_NoFreeCell_OwnRow)->Unit(benchmark::kMillisecond);
void BM_Summon10_NoFreeCell_FreeCellList(benchmark::State& state) {
  summons(state, true, false);
}
BENCHMARK(BM_Summon10_NoFreeCell_FreeCellList)->Unit(benchmark::kMicrosecond);
void BM_Summon10_Typical_OwnSearch(benchmark::State& state) {
  summons(state, false, true);
}
BENCHMARK(BM_Summon10_Typical_OwnSearch)->Unit(benchmark::kMicrosecond);
void BM_Summon10_Typical_FreeCellList(benchmark::State& state) {
  summons(state, false, false);
}
BENCHMARK(BM_Summon10_Typical_FreeCellList)->Unit(benchmark::kMicrosecond);

}  // namespace
