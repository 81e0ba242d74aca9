// The world of the world benchmarks (and of the bindings' frame of the demo
// scripts): a world with its application on a map of nSize cells square,
// the main player in the middle and, populated, 300 actors on a grid 9
// cells apart (every tenth a player character, the others monsters), and
// its frames with a tenth of the monsters walking.
//
//   qzbench::BenchWorld w;
//   qzbench::runWorldFrames(state, w, [] {}, qzbench::allocations);   // BM_WorldTick
//
// The allocation count comes from the program's counter
// (bench/support/QZAllocCounter.h, in one source file of the program).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/log/SystemLog.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/QZGameWorld.h"
#include "tests/support/MapWriter.h"
#include "tests/support/ServerMsgWriter.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/WorldTestApp.h"

namespace qzbench {

using qztest::ServerMsg;

inline constexpr int kActors = 300;

inline unsigned long long idOf(int i) {
  return 1000 + unsigned(i);
}
inline int xOf(int i) {
  return 10 + (i % 20) * 9;
}
inline int yOf(int i) {
  return 10 + (i / 20) * 9;
}

inline ServerMsg appearMsg(int i) {
  ServerMsg m(0, 2);
  m.u8(1).u64(idOf(i)).text("wolf").u16(uint16_t(xOf(i))).u16(uint16_t(yOf(i))).u32(3).u8(2);
  m.u32(0).u8(7).u32(400).u32(40).u32(500).u32(50).u16(600).u16(900);
  m.u32(0).u32(0).u32(0).u32(0xFF0000).u8(0).u8(0).u8(0);
  return m;
}

// The world and its application without a map: the log quiet, a temporary
// writable folder, the application with the scripts' two handlers stubbed,
// the world ticking; messages routed as the application routes them.
//
// The world, the scene map and the script state are the process's only
// ones, and the destructor frees them: one BenchApp at a time, made and
// ended by the benchmark that uses it (a second one while one lives stops
// the program), so benchmarks run in any order and interleaving.
struct BenchApp {
  QZTempDir dir;
  std::unique_ptr<worldtest::WorldTestApp> app;
  QZGameWorld* world = nullptr;

  explicit BenchApp(const char* szFolder) : dir(szFolder) {
    if (live()) {
      std::fprintf(stderr, "BenchApp: a second world while one lives\n");
      std::abort();
    }
    live() = true;
    SystemLog::set_echo(false);
    engine::FileUtils::sharedFileUtils()->setWritablePath(dir.path());
    app.reset(new worldtest::WorldTestApp());
    engine::LuaEngine::defaultEngine()->executeString(
        "function QZDataEventDispatcher_dispatchEvent() end\n"
        "function onServerMessage() end");
    world = QZGameWorld::shareInstance();
    app->useWorld(world);
    app->addTicker(world);
  }
  ~BenchApp() {
    app->delTicker(world);
    app->useWorld(nullptr);
    QZGameWorld::freeShareInstance();
    engine::AutoreleasePool::sharedPool()->clear();
    GameMap::freeShareInstance();
    engine::LuaEngine::purgeDefaultEngine();
    live() = false;
  }
  BenchApp(const BenchApp&) = delete;
  BenchApp& operator=(const BenchApp&) = delete;
  void route(const ServerMsg& m) {
    QZStreamBuffer* pMsg = QZStreamBuffer::alloc_buffer(0);
    pMsg->append(reinterpret_cast<const char*>(m.bytes().data()), int(m.size()));
    app->onServerMessage(pMsg);
    pMsg->release();
  }

 private:
  static bool& live() {
    static bool s_bLive = false;
    return s_bLive;
  }
};

// A world with its application, map (nSize cells square), main player in
// the middle and, populated, 300 actors (every tenth a player character).
struct BenchWorld : BenchApp {
  explicit BenchWorld(int nSize = 200, bool bPopulated = true) : BenchApp("qzworldbench") {
    std::string map = qztest::mapFile(qztest::MapSpec::open(nSize, nSize));
    GameMap::shareInstance()->loadFromData(reinterpret_cast<const unsigned char*>(map.data()),
                                           map.size(), "bench");
    world->setMaxHuman(1000);
    const uint16_t wMiddle = uint16_t(nSize / 2);
    world->createMainActor(1, "hero", wMiddle, wMiddle, CharDescription(), QZActorProperty());
    if (!bPopulated) return;
    for (int i = 0; i < kActors; ++i) {
      if (i % 10 == 0) {
        ServerMsg p(0, 4);
        p.u64(idOf(i)).text("ally").u8(0).u16(uint16_t(xOf(i))).u16(uint16_t(yOf(i)));
        route(p);
      } else {
        route(appearMsg(i));
      }
    }
    app->frame(25);
  }
};

// Frames of 25 ms, a tenth of the monsters walking a cell back and forth
// (routed outside the timing); perFrame runs after each frame, timed with
// it. Counts the heap allocations per frame with allocationCount.
template <class F>
void runWorldFrames(benchmark::State& state, BenchWorld& w, F&& perFrame,
                    uint64_t (*allocationCount)()) {
  uint64_t allocs = 0, frames = 0;
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = k % 10; i < kActors; i += 10)
      if (i % 10 != 0)
        w.route(ServerMsg(0, 9)
                    .u64(idOf(i))
                    .u16(uint16_t(xOf(i) + (k & 1)))
                    .u16(uint16_t(yOf(i)))
                    .u8(2));
    ++k;
    state.ResumeTiming();
    const uint64_t before = allocationCount();
    w.app->frame(25);
    perFrame();
    allocs += allocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_tick"] = double(allocs) / double(frames);
}

}  // namespace qzbench
