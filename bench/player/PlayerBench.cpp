// Costs of the local player with 300 monsters around it on a 200 x 200 map:
// one decision and its action (think and doNextAction: a path step fitted
// to the cells, in the local-logic mode so no message is sent); the cell
// tests of a step as the registry answers them (getPosMovable and
// findActorByXY ask its actor index) beside a cell index kept by the
// benchmark (same cells, same answers); the nearest attackable target
// among the 300; a path request across a 512 x 512 map with 20% of the
// cells blocked through GameMap::getPath.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/QZBenchWorld.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/log/SystemLog.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "tests/support/MapWriter.h"
#include "tests/support/ServerMsgWriter.h"
#include "tests/support/TempDir.h"

using qztest::ServerMsg;

namespace {

constexpr int kActors = 300;
constexpr int kPlayerX = 100, kPlayerY = 100;

unsigned long long idOf(int i) {
  return 1000 + unsigned(i);
}
// 300 monsters on a 20 x 15 grid two cells apart around the player.
int xOf(int i) {
  return kPlayerX - 20 + (i % 20) * 2 + 1;
}
int yOf(int i) {
  return kPlayerY - 15 + (i / 20) * 2 + 1;
}

struct BenchWorld : qzbench::BenchApp {
  LocalPlayer* player = nullptr;

  BenchWorld() : BenchApp("qzplayerbench") {
    // Loaded as a file: the path finder is built with the map.
    GameMap::shareInstance()->loadFile(
        dir.write("bench.dkm", qztest::mapFile(qztest::MapSpec::open(200, 200))).c_str());
    GameMap::shareInstance()->setLoadingMap(false);
    player = dynamic_cast<LocalPlayer*>(world->createMainActor(
        1, "hero", kPlayerX, kPlayerY, CharDescription(), QZActorProperty()));
    player->setCurrentXY(kPlayerX, kPlayerY);
    for (int i = 0; i < kActors; ++i) {
      ServerMsg m(0, 2);
      m.u8(1).u64(idOf(i)).text("wolf").u16(uint16_t(xOf(i))).u16(uint16_t(yOf(i))).u32(3).u8(2);
      m.u32(0).u8(7).u32(400).u32(40).u32(500).u32(50).u16(600).u16(900);
      m.u32(0).u32(0).u32(0).u32(0xFF0000).u8(0).u8(0).u8(0);
      route(m);
    }
    app->frame(25);
  }
};

// The cells a decision asks about: for each of the 8 directions the three
// directions a step tries, one and two cells ahead.
std::vector<std::pair<int, int>> stepCells() {
  static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  std::vector<std::pair<int, int>> out;
  for (int d = 0; d < 8; ++d)
    for (int t : {d, (d + 1) & 7, (d + 7) & 7})
      for (int n = 1; n <= 2; ++n) out.push_back({kPlayerX + dx[t] * n, kPlayerY + dy[t] * n});
  return out;
}

void BM_DecisionOnAPath(benchmark::State& state) {
  BenchWorld w;
  w.player->setLocalLogic(true);
  PathEndAction end;
  if (!w.player->leaveFor(kPlayerX + 30, kPlayerY + 25, end, "")) {
    state.SkipWithError("no path");
    return;
  }
  for (auto _ : state) {
    w.player->setCurrentXY(kPlayerX, kPlayerY);  // the same first step each time
    w.player->rawSetNextAction(0, 0);
    w.player->think();
    benchmark::DoNotOptimize(w.player->doNextAction());
  }
  w.player->setLocalLogic(false);
  state.SetLabel("us per decision, 300 actors");
}
BENCHMARK(BM_DecisionOnAPath)->Unit(benchmark::kMicrosecond);

void BM_StepCellsRegistry(benchmark::State& state) {
  BenchWorld w;
  const std::vector<std::pair<int, int>> cells = stepCells();
  for (auto _ : state) {
    int n = 0;
    for (const auto& c : cells) {
      n += w.world->getPosMovable(c.first, c.second);
      n += w.world->findActorByXY(uint16_t(c.first), uint16_t(c.second)) != nullptr;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(cells.size()));
}
BENCHMARK(BM_StepCellsRegistry);

void BM_StepCellsCellIndex(benchmark::State& state) {
  BenchWorld w;
  const std::vector<std::pair<int, int>> cells = stepCells();
  // Kept by the benchmark: the actors by cell, the blocking ones (race 15)
  // counted apart.
  std::unordered_map<uint32_t, BaseActor*> byCell;
  std::unordered_map<uint32_t, int> blocking;
  auto key = [](int x, int y) { return uint32_t(x) << 16 | uint32_t(y & 0xFFFF); };
  for (engine::Object* p : *w.world->getActors()) {
    BaseActor* a = static_cast<BaseActor*>(p);
    byCell.emplace(key(a->getDestX(), a->getDestY()), a);
    if (a->getRace() == 15) ++blocking[key(a->getDestX(), a->getDestY())];
  }
  byCell.emplace(key(w.player->getDestX(), w.player->getDestY()), w.player);
  GameMap* pMap = GameMap::shareInstance();
  int nCheck = 0, nIndexed = 0;
  for (const auto& c : cells) {
    nCheck += w.world->getPosMovable(c.first, c.second) +
              (w.world->findActorByXY(uint16_t(c.first), uint16_t(c.second)) != nullptr);
    nIndexed +=
        (pMap->isMoveable(c.first, c.second) && blocking.count(key(c.first, c.second)) == 0) +
        (byCell.count(key(c.first, c.second)) != 0);
  }
  if (nCheck != nIndexed) state.SkipWithError("the index answers differently");
  for (auto _ : state) {
    int n = 0;
    for (const auto& c : cells) {
      const uint32_t k = key(c.first, c.second);
      n += pMap->isMoveable(c.first, c.second) && blocking.find(k) == blocking.end();
      n += byCell.find(k) != byCell.end();
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(cells.size()));
}
BENCHMARK(BM_StepCellsCellIndex);

void BM_NearestTarget(benchmark::State& state) {
  BenchWorld w;
  const engine::Point none;
  for (auto _ : state)
    benchmark::DoNotOptimize(w.world->getNearestTarget(false, none, none, nullptr, nullptr));
  state.SetLabel("300 actors");
}
BENCHMARK(BM_NearestTarget)->Unit(benchmark::kMicrosecond);

void BM_PathAcross512(benchmark::State& state) {
  QZTempDir dir{"qzplayerpath"};
  SystemLog::set_echo(false);
  qztest::MapSpec spec = qztest::MapSpec::open(512, 512);
  std::mt19937 rng(7);
  for (auto& f : spec.flags) f = rng() % 100 < 20;
  spec.setFlag(2, 2, 0);
  spec.setFlag(509, 509, 0);
  GameMap* pMap = GameMap::shareInstance();
  pMap->loadFile(dir.write("big.dkm", qztest::mapFile(spec)).c_str());
  pMap->setLoadingMap(false);
  size_t nNodes = 0;
  for (auto _ : state) {
    engine::Array* pPath = pMap->getPath(509, 509, 2, 2);
    nNodes = pPath != nullptr ? pPath->count() : 0;
    if (pPath != nullptr) pPath->release();
  }
  if (nNodes == 0) {
    state.SkipWithError(("no path, map " + std::to_string(pMap->getMapWidth()) + " wide").c_str());
    return;
  }
  state.SetLabel(std::to_string(nNodes) + " nodes");
  GameMap::freeShareInstance();
  engine::AutoreleasePool::sharedPool()->clear();
}
BENCHMARK(BM_PathAcross512)->Unit(benchmark::kMillisecond);

}  // namespace
