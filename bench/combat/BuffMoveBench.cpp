// Costs of the buff, flag and movement systems. The per-tick hooks of 500
// configured actors with 0, 5 and 20 buffs and flags each: ns per actor
// tick (buff pass and flag pass), and the flags' 128-entry scan beside a
// set that keeps its earliest expiry and skips the scan until then (written
// here; both clear the same flags). The fan search, the rush and the jump
// on a 100 x 100 map with 90 % of its cells blocked: the worst call (the
// longest reach, the longest rush, a jump that walks back to the edge).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/combat/CMovementSystem.h"
#include "qzgame/combat/CSkillFlagSystem.h"
#include "qzgame/map/GameMap.h"
#include "tests/core/TestCoreApp.h"
#include "tests/support/MapWriter.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"

namespace {

class BenchApp : public qztest::TestCoreApp {
 public:
  QZCoreWorld* getGameWorld() override { return nullptr; }
  void onServerMessage(QZStreamBuffer*) override {}
  uint32_t getWorldTime() override { return now; }
  uint32_t now = 1000;
};

class Fighter : public BaseActor {
 public:
  explicit Fighter(uint64_t id) : BaseActor(id) {}
};

// The flags with their earliest expiry: the pass skips the scan until then.
class EarlyOutFlags {
 public:
  void Set(int id, int32_t v, uint32_t expiry) {
    m_f[id] = {v, expiry};
    if (!m_bAny || int32_t(expiry - m_dwEarliest) < 0) m_dwEarliest = expiry;
    m_bAny = true;
  }
  void OnTimeCheck(uint32_t now) {
    if (!m_bAny || int32_t(now - m_dwEarliest) < 0) return;
    m_bAny = false;
    for (auto& f : m_f) {
      if (f.v == 0) continue;
      if (int32_t(now - f.e) >= 0) {
        f = {0, 0};
      } else if (!m_bAny || int32_t(f.e - m_dwEarliest) < 0) {
        m_dwEarliest = f.e;
        m_bAny = true;
      }
    }
  }
  int count() const {
    int n = 0;
    for (const auto& f : m_f) n += f.v != 0;
    return n;
  }

 private:
  struct F {
    int32_t v;
    uint32_t e;
  } m_f[128] = {};
  uint32_t m_dwEarliest = 0;
  bool m_bAny = false;
};

struct Scene {
  QZTempDir dir{"qzbuffbench"};
  BenchApp app;
  std::vector<Fighter*> actors;

  explicit Scene(int nPerActor) {
    std::string map = qztest::mapFile(qztest::MapSpec::open(100, 100));
    GameMap::shareInstance()->loadFromData(reinterpret_cast<const unsigned char*>(map.data()),
                                           map.size(), "bench");
    using qztest::CbpItem;
    std::vector<CbpItem> rows;
    for (int i = 0; i < 20; ++i)  // endless attribute buffs, each its own group
      rows.push_back(CbpItem::box(
          "", {CbpItem::num("id", i + 1), CbpItem::num("type", 29), CbpItem::num("group", i),
               CbpItem::num("times", -1), CbpItem::num("value", 1), CbpItem::num("interval", 1)}));
    std::string dsl = dir.write("buff.dsl",
                                "array<table<double id, double type, double group, double times,"
                                " double value, double interval>> root");
    std::string cbp =
        dir.write("buff.cbp", qztest::cbpFile(qztest::cbpBody(CbpItem::box("root", rows))));
    QZGameDataProvider::shareInstance()->addDataProvider("buff", dsl.c_str(), cbp.c_str());
    for (int i = 0; i < 500; ++i) {
      Fighter* f = new Fighter(uint64_t(i + 1));
      f->init();
      f->initConfig(nullptr);
      f->setCurrentXY(5 + i % 90, 5 + i / 90);
      for (int k = 0; k < nPerActor; ++k) {
        f->getBuffSystem()->Append(k + 1, nullptr);
        f->getSkillFlagSystem()->Set(k, 1, 100000000);
      }
      actors.push_back(f);
    }
  }
  ~Scene() {
    for (Fighter* f : actors) f->release();
    GameMap::freeShareInstance();
    engine::AutoreleasePool::sharedPool()->clear();
    QZGameDataProvider::destroyInstance();
  }
};

void BM_BuffAndFlagHooks(benchmark::State& state) {
  Scene s(int(state.range(0)));
  for (auto _ : state) {
    s.app.now += 1000;
    for (Fighter* f : s.actors) {
      f->getBuffSystem()->OnTimeCheck(s.app.now);
      f->getSkillFlagSystem()->OnTimeCheck(s.app.now);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 500);
}
BENCHMARK(BM_BuffAndFlagHooks)->Arg(0)->Arg(5)->Arg(20);

// The flag passes alone: the full scan beside the earliest-expiry early-out.
void BM_FlagScan(benchmark::State& state) {
  const bool bEarly = state.range(1) != 0;
  const int n = int(state.range(0));
  BenchApp app;
  std::vector<CSkillFlagSystem> scan(500, CSkillFlagSystem(nullptr));
  std::vector<EarlyOutFlags> early(500);
  for (int a = 0; a < 500; ++a)
    for (int k = 0; k < n; ++k) {
      scan[size_t(a)].Set(k, 1, 100000000);
      early[size_t(a)].Set(k, 1, app.now + 100000000);
    }
  uint32_t now = app.now;
  for (auto _ : state) {
    now += 1000;
    if (bEarly)
      for (EarlyOutFlags& f : early) f.OnTimeCheck(now);
    else
      for (CSkillFlagSystem& f : scan) f.OnTimeCheck(now);
  }
  // Both sets brought to the same time clear the same flags.
  early[0].OnTimeCheck(now);
  scan[0].OnTimeCheck(now);
  int nScan = 0;
  for (int k = 0; k < CSkillFlagSystem::kFlagCount; ++k) {
    int32_t v = 0;
    nScan += scan[0].GetValue(k, v) ? 1 : 0;
  }
  if (early[0].count() != nScan) state.SkipWithError("flags differ");
  state.SetItemsProcessed(int64_t(state.iterations()) * 500);
}
BENCHMARK(BM_FlagScan)->ArgsProduct({{0, 5, 20}, {0, 1}});

// A 100 x 100 map with 90 % of its cells blocked (fixed seed), the owner on
// a free cell.
struct BlockedMap {
  BenchApp app;
  Fighter* owner;
  int fx = 0, fy = 0;
  BlockedMap() {
    std::vector<std::string> pic(100, std::string(100, '#'));
    srand(7);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (rand() % 10 == 0) pic[size_t(y)][size_t(x)] = '.';
    pic[50][50] = '.';
    std::string map = qztest::mapFile(qztest::MapSpec::fromPicture(pic));
    GameMap::shareInstance()->loadFromData(reinterpret_cast<const unsigned char*>(map.data()),
                                           map.size(), "bench");
    owner = new Fighter(1);
    owner->init();
    owner->initConfig(nullptr);
    owner->setCurrentXY(50, 50);
  }
  ~BlockedMap() {
    owner->release();
    GameMap::freeShareInstance();
    engine::AutoreleasePool::sharedPool()->clear();
  }
};

void BM_FanSearchReach100(benchmark::State& state) {
  BlockedMap m;
  CMovementSystem* mv = m.owner->getMoveSystem();
  for (auto _ : state) {
    int dir = 2, dist = 100;
    benchmark::DoNotOptimize(mv->GetFanAvailablePos(50, 50, dir, dist));
  }
}
BENCHMARK(BM_FanSearchReach100);

void BM_RapidMoveLongest(benchmark::State& state) {
  BlockedMap m;
  CMovementSystem* mv = m.owner->getMoveSystem();
  for (auto _ : state) benchmark::DoNotOptimize(mv->RapidMove(INT32_MAX));
}
BENCHMARK(BM_RapidMoveLongest);

void BM_JumpBackToTheEdge(benchmark::State& state) {
  BlockedMap m;
  CMovementSystem* mv = m.owner->getMoveSystem();
  for (auto _ : state) mv->Jump(99, 50);  // walks back toward the owner
}
BENCHMARK(BM_JumpBackToTheEdge);

}  // namespace
