// Costs of the world registry with 300 actors on a 200 x 200 map: mixed
// server messages (appear, walk, hit, buff, disappear) through the router
// and the handlers, with a world tick every 30 messages (messages per
// second, heap allocations per message); the lookups by id, by cell and by
// window as the registry answers them from its actor index, beside the
// walks of its list it made before; one world tick with 300 actors, 30 of
// them player characters. Appearances of 10,000, 20,000 and
// 40,000 monsters through the world's message handler, each on a cell of
// its own in a shuffled order, and the frame that ticks them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/QZAllocCounter.h"
#include "bench/support/QZBenchWorld.h"
#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/log/SystemLog.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/QZGameWorld.h"
#include "tests/support/MapWriter.h"
#include "tests/support/ServerMsgWriter.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/RegistryWalk.h"
#include "tests/worldsupport/WorldTestApp.h"

using qztest::ServerMsg;

namespace {

using namespace qzbench;

void BM_MixedMessages(benchmark::State& state) {
  BenchWorld w;
  // 10,000 messages: walks, hits, buffs, and a monster leaving and coming
  // back; every message's bytes built once.
  std::vector<ServerMsg> msgs;
  for (int k = 0; msgs.size() < 10000; ++k) {
    const int i = 1 + (k * 7) % (kActors - 1);
    if (i % 10 == 0) continue;
    switch (k % 5) {
      case 0:
        msgs.push_back(ServerMsg(0, 9)
                           .u64(idOf(i))
                           .u16(uint16_t(xOf(i) + (k & 1)))
                           .u16(uint16_t(yOf(i)))
                           .u8(2));
        break;
      case 1:
        msgs.push_back(ServerMsg(0, 26).u64(idOf(i)).u8(1).u8(2).u16(0).i32(0));
        break;
      case 2: {
        ServerMsg b(4, 1);
        b.u64(idOf(i)).u16(12).u8(3).u8(1).i32(5000).text("shield").u8(0).i32(40).u16(1);
        msgs.push_back(b.u8(2).u8(3).u8(0));
        break;
      }
      case 3:
        msgs.push_back(ServerMsg(0, 5).u64(idOf(i)));
        break;
      default:
        msgs.push_back(appearMsg(i));
        break;
    }
  }
  uint64_t allocs = 0, routed = 0;
  for (auto _ : state) {
    const uint64_t before = qzbench::allocations();
    for (size_t k = 0; k < msgs.size(); ++k) {
      w.route(msgs[k]);
      if (k % 30 == 29) w.app->frame(25);
    }
    allocs += qzbench::allocations() - before;
    routed += msgs.size();
  }
  state.SetItemsProcessed(int64_t(routed));
  state.counters["msgs_per_s"] = benchmark::Counter(double(routed), benchmark::Counter::kIsRate);
  state.counters["allocs_per_msg"] = double(allocs) / double(routed);
}
BENCHMARK(BM_MixedMessages)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lookups as the registry answers them (from its actor index), beside
// the walks of its list it made before (tests/worldsupport/RegistryWalk.h).
// Each run has a world of its own: the world is the process's one, so a
// world kept between runs would be freed by the next benchmark's.

void BM_FindActor(benchmark::State& state) {
  BenchWorld w;
  QZGameWorld* world = w.world;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world->findActor(idOf(i)));
    i = (i + 37) % kActors;
  }
}
BENCHMARK(BM_FindActor);

void BM_FindActorListWalk(benchmark::State& state) {
  BenchWorld w;
  QZGameWorld* world = w.world;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(worldtest::walkFindActor(world, idOf(i)));
    i = (i + 37) % kActors;
  }
}
BENCHMARK(BM_FindActorListWalk);

void BM_FindActorByXY(benchmark::State& state) {
  BenchWorld w;
  QZGameWorld* world = w.world;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world->findActorByXY(uint16_t(xOf(i)), uint16_t(yOf(i))));
    i = (i + 37) % kActors;
  }
}
BENCHMARK(BM_FindActorByXY);

void BM_FindActorByXYListWalk(benchmark::State& state) {
  BenchWorld w;
  QZGameWorld* world = w.world;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        worldtest::walkFindActorByXY(world, uint16_t(xOf(i)), uint16_t(yOf(i))));
    i = (i + 37) % kActors;
  }
}
BENCHMARK(BM_FindActorByXYListWalk);

void BM_VisibleList(benchmark::State& state) {
  BenchWorld w;
  QZGameWorld* world = w.world;
  engine::Array* out = engine::Array::createWithCapacity(64);
  out->retain();
  int i = 0;
  for (auto _ : state) {
    world->getVisibleList(xOf(i), yOf(i), out, -12, 12, -12, 12);
    benchmark::DoNotOptimize(out->count());
    i = (i + 37) % kActors;
  }
  out->release();
}
BENCHMARK(BM_VisibleList);

void BM_VisibleListListWalk(benchmark::State& state) {
  BenchWorld w;
  QZGameWorld* world = w.world;
  std::vector<BaseActor*> out;
  out.reserve(64);
  int i = 0;
  for (auto _ : state) {
    worldtest::walkVisibleList(world, xOf(i), yOf(i), -12, 12, -12, 12, out);
    benchmark::DoNotOptimize(out.size());
    i = (i + 37) % kActors;
  }
}
BENCHMARK(BM_VisibleListListWalk);

void BM_WorldTick(benchmark::State& state) {
  BenchWorld w;
  runWorldFrames(
      state, w, [] {}, allocations);
}
BENCHMARK(BM_WorldTick)->Unit(benchmark::kMicrosecond);

void BM_Appearances(benchmark::State& state) {
  const int n = int(state.range(0));
  // The bodies (after the category and sub-id bytes) of n monsters, each
  // on its own cell, in a shuffled order.
  std::vector<int> cells(size_t(256) * 256);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = int(i);
  std::shuffle(cells.begin(), cells.end(), std::mt19937(11));
  std::vector<std::vector<uint8_t>> bodies;
  for (int i = 0; i < n; ++i) {
    const int x = cells[size_t(i)] % 256, y = cells[size_t(i)] / 256;
    ServerMsg m(0, 2);
    m.u8(1).u64(100000 + unsigned(i)).text("wolf").u16(uint16_t(x)).u16(uint16_t(y)).u32(3).u8(2);
    m.u32(0).u8(7).u32(400).u32(40).u32(500).u32(50).u16(600).u16(900);
    m.u32(0).u32(0).u32(0).u32(0xFF0000).u8(0).u8(0).u8(0);
    bodies.emplace_back(m.bytes().begin() + 2, m.bytes().end());
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<BenchWorld> w(new BenchWorld(256, false));
    state.ResumeTiming();
    for (const std::vector<uint8_t>& b : bodies)
      w->world->onNetMessage(2, reinterpret_cast<const char*>(b.data()), int(b.size()));
    w->app->frame(25);
    state.PauseTiming();
    if (w->world->getActors()->count() != unsigned(n)) state.SkipWithError("actors missing");
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_Appearances)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
