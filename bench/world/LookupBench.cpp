// The registry's lookups by cell and by id with 300 actors, each beside a
// plain index of the same actors built from the list (a grid of the first
// actor on each cell, a hash map of cells, a hash map of ids), answering
// the same questions: the first actor of the list on the cell, else the
// main player there; the main player by its id, else the first actor with
// the id that has not disappeared. Every iteration times a few rounds of
// the same probes through ours and through the plain index, in a random
// order; the counters give the time of one lookup of each and their
// ratio (x_plain: ours / plain). Probes hit (the actors' cells and ids)
// or miss (the cells beside them, ids nobody has).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/support/QZBenchWorld.h"
#include "platform/engine/Array.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/QZGameWorld.h"

namespace {

using namespace qzbench;

constexpr int kRounds = 8;

struct Cell {
  uint16_t x, y;
};

std::vector<Cell> cellProbes(bool bHits) {
  std::vector<Cell> out;
  for (int i = 0; i < kActors; ++i)
    out.push_back({uint16_t(xOf(i) + (bHits ? 0 : 1)), uint16_t(yOf(i))});
  std::shuffle(out.begin(), out.end(), std::mt19937(5));
  return out;
}

std::vector<unsigned long long> idProbes(bool bHits) {
  std::vector<unsigned long long> out;
  for (int i = 0; i < kActors; ++i) out.push_back(idOf(i) + (bHits ? 0 : 100000));
  std::shuffle(out.begin(), out.end(), std::mt19937(5));
  return out;
}

std::vector<BaseActor*> actorsOf(QZGameWorld* world) {
  std::vector<BaseActor*> out;
  for (engine::Object* p : *world->getActors()) out.push_back(static_cast<BaseActor*>(p));
  return out;
}

BaseActor* mainPlayerOn(uint16_t x, uint16_t y) {
  BaseActor* pMain = QZCoreWorld::getMainPlayer();
  return pMain != nullptr && pMain->getDestX() == x && pMain->getDestY() == y ? pMain : nullptr;
}

// Rounds of ours and of the plain index over the same probes, in a random
// order each iteration; one lookup's time of each and the ratio. Both
// first answer every probe alike.
template <class Probe, class Ours, class Plain>
void besidePlain(benchmark::State& state, const std::vector<Probe>& probes, Ours ours,
                 Plain plain) {
  for (const Probe& p : probes)
    if (ours(p) != plain(p)) {
      state.SkipWithError("the plain index answers otherwise");
      return;
    }
  using Clock = std::chrono::steady_clock;
  std::mt19937 rng(17);
  double dOurs = 0, dPlain = 0;
  for (auto _ : state) {
    const bool bOursFirst = (rng() & 1) != 0;
    for (int pass = 0; pass < 2; ++pass) {
      const bool bOurs = (pass == 0) == bOursFirst;
      const Clock::time_point t0 = Clock::now();
      for (int r = 0; r < kRounds; ++r)
        for (const Probe& p : probes) benchmark::DoNotOptimize(bOurs ? ours(p) : plain(p));
      (bOurs ? dOurs : dPlain) +=
          std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
  }
  const double nLookups = double(state.iterations()) * kRounds * double(probes.size());
  state.counters["ns_ours"] = dOurs / nLookups;
  state.counters["ns_plain"] = dPlain / nLookups;
  state.counters["x_plain"] = dPlain > 0 ? dOurs / dPlain : 0;
}

// findActorByXY beside a grid of the map's cells holding the first actor
// of the list on each.
void BM_FindActorByXYBesideGrid(benchmark::State& state) {
  BenchWorld w;
  QZGameWorld* world = w.world;
  const int nWidth = GameMap::shareInstance()->getMapWidth();
  const int nHeight = GameMap::shareInstance()->getMapHeight();
  std::vector<BaseActor*> grid(size_t(nWidth) * size_t(nHeight), nullptr);
  for (BaseActor* a : actorsOf(world))
    if (a->getDestX() < nWidth && a->getDestY() < nHeight) {
      BaseActor*& pOn = grid[size_t(a->getDestY()) * size_t(nWidth) + a->getDestX()];
      if (pOn == nullptr) pOn = a;
    }
  besidePlain(
      state, cellProbes(state.range(0) != 0),
      [world](const Cell& c) { return world->findActorByXY(c.x, c.y); },
      [&](const Cell& c) {
        if (c.x < nWidth && c.y < nHeight)
          if (BaseActor* a = grid[size_t(c.y) * size_t(nWidth) + c.x]) return a;
        return mainPlayerOn(c.x, c.y);
      });
}
BENCHMARK(BM_FindActorByXYBesideGrid)->ArgName("hits")->Arg(1)->Arg(0);

// findActorByXY beside a hash map of cells to the first actor of the list
// on each.
void BM_FindActorByXYBesideHashMap(benchmark::State& state) {
  BenchWorld w;
  QZGameWorld* world = w.world;
  std::unordered_map<uint32_t, BaseActor*> cells;
  for (BaseActor* a : actorsOf(world))
    cells.emplace(uint32_t(a->getDestX()) << 16 | a->getDestY(), a);
  besidePlain(
      state, cellProbes(state.range(0) != 0),
      [world](const Cell& c) { return world->findActorByXY(c.x, c.y); },
      [&](const Cell& c) {
        auto found = cells.find(uint32_t(c.x) << 16 | c.y);
        return found != cells.end() ? found->second : mainPlayerOn(c.x, c.y);
      });
}
BENCHMARK(BM_FindActorByXYBesideHashMap)->ArgName("hits")->Arg(1)->Arg(0);

// findActor beside a hash map of ids to the first actor of the list with
// each (which, like ours, reads whether the actor has disappeared).
void BM_FindActorBesideHashMap(benchmark::State& state) {
  BenchWorld w;
  QZGameWorld* world = w.world;
  std::unordered_map<unsigned long long, BaseActor*> ids;
  for (BaseActor* a : actorsOf(world)) ids.emplace(a->getServerRecog(), a);
  besidePlain(
      state, idProbes(state.range(0) != 0),
      [world](unsigned long long id) { return world->findActor(id); },
      [&](unsigned long long id) -> BaseActor* {
        BaseActor* pMain = QZCoreWorld::getMainPlayer();
        if (pMain != nullptr && pMain->getServerRecog() == id) return pMain;
        auto found = ids.find(id);
        return found != ids.end() && !found->second->isDisappeared() ? found->second : nullptr;
      });
}
BENCHMARK(BM_FindActorBesideHashMap)->ArgName("hits")->Arg(1)->Arg(0);

}  // namespace
