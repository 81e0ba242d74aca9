// The map's A* (its heuristic |dx| + 10 |dy|, the open list a ring of f
// buckets), the same search over the sorted linked list it was first written
// with, and a textbook A* written here (a binary heap and the octile
// estimate), on the same 512 x 512 grids and step costs (10 across, 14
// diagonally). Each run checks that all find paths of the same cost; the
// counters give the cells taken from the open list.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "qzgame/map/ASPath.h"
#include "qzgame/map/BaseMap.h"
#include "tests/support/MapWriter.h"
#include "tests/worldsupport/LinkedListAStar.h"

namespace {

constexpr int kSide = 512;
const int kDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

struct Grid {
  std::vector<uint8_t> blocked;
  int sx, sy, tx, ty;
};

// The heap A*: cost of the cheapest path (-1 when none) and cells expanded.
int heapAStar(const Grid& g, long& expanded) {
  auto octile = [&](int x, int y) {
    int dx = std::abs(g.tx - x), dy = std::abs(g.ty - y);
    return 10 * (dx + dy) - 6 * std::min(dx, dy);
  };
  std::vector<int> best(size_t(kSide) * kSide, -1);
  std::vector<uint8_t> closed(size_t(kSide) * kSide, 0);
  typedef std::pair<int, int> Item;  // f, cell
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  int s = g.sy * kSide + g.sx, t = g.ty * kSide + g.tx;
  best[size_t(s)] = 0;
  open.push({octile(g.sx, g.sy), s});
  expanded = 0;
  while (!open.empty()) {
    int c = open.top().second;
    open.pop();
    if (closed[size_t(c)]) continue;
    closed[size_t(c)] = 1;
    ++expanded;
    if (c == t) return best[size_t(c)];
    int cx = c % kSide, cy = c / kSide;
    for (int i = 0; i < 8; ++i) {
      int nx = cx + kDX[i], ny = cy + kDY[i];
      if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
      int n = ny * kSide + nx;
      if (g.blocked[size_t(n)] || closed[size_t(n)]) continue;
      int cost = best[size_t(c)] + (i & 1 ? 14 : 10);
      if (best[size_t(n)] < 0 || cost < best[size_t(n)]) {
        best[size_t(n)] = cost;
        open.push({cost + octile(nx, ny), n});
      }
    }
  }
  return -1;
}

// 0 open, 1 and 2 random walls of 20 % and 35 %, 3 the target behind a ring.
Grid makeGrid(int kind) {
  Grid g;
  g.blocked.assign(size_t(kSide) * kSide, 0);
  g.sx = 8;
  g.sy = 8;
  g.tx = kSide - 9;
  g.ty = kSide - 9;
  if (kind == 1 || kind == 2) {
    int percent = kind == 1 ? 20 : 35;
    for (unsigned seed = 1;; ++seed) {
      std::mt19937 rng(seed);
      for (auto& b : g.blocked) b = int(rng() % 100) < percent;
      g.blocked[size_t(g.sy) * kSide + g.sx] = 0;
      g.blocked[size_t(g.ty) * kSide + g.tx] = 0;
      long n = 0;
      if (heapAStar(g, n) > 0) break;
    }
  } else if (kind == 3) {
    for (int d = -3; d <= 3; ++d) {
      g.blocked[size_t(g.ty - 3) * kSide + g.tx + d] = 1;
      g.blocked[size_t(g.ty + 3) * kSide + g.tx + d] = 1;
      g.blocked[size_t(g.ty + d) * kSide + g.tx - 3] = 1;
      g.blocked[size_t(g.ty + d) * kSide + g.tx + 3] = 1;
    }
  }
  return g;
}

const char* const kKinds[4] = {"open", "walls20", "walls35", "ring"};

// The grid as a loaded map and a finder over it.
struct Finder {
  BaseMap* map = new BaseMap();
  ASPath path;
  explicit Finder(const Grid& g) {
    qztest::MapSpec spec = qztest::MapSpec::open(kSide, kSide);
    spec.flags = g.blocked;
    std::string bytes = qztest::mapFile(spec);
    map->loadFromData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "bench");
    path.initFromMap(map, nullptr);
  }
  ~Finder() { map->release(); }
  // Cost of the path found, -1 for none.
  int cost(const Grid& g) {
    engine::Array* a = path.getPatch(g.sx, g.sy, g.tx, g.ty);
    if (a == nullptr) return -1;
    int c = 0;
    for (engine::Object* o : *a) c += static_cast<ASPathNode*>(o)->direction & 1 ? 14 : 10;
    a->release();
    engine::AutoreleasePool::sharedPool()->clear();
    return c;
  }
};

void BM_MapAStar(benchmark::State& state) {
  Grid g = makeGrid(int(state.range(0)));
  Finder f(g);
  long heapExpanded = 0;
  int want = heapAStar(g, heapExpanded);
  int got = 0;
  for (auto _ : state) got = f.cost(g);
  if (got != want) state.SkipWithError("the costs differ");
  state.SetLabel(kKinds[state.range(0)]);
  state.counters["expanded"] = double(f.path.getExpandedCount());
  state.counters["cost"] = got;
}

void BM_LinkedListAStar(benchmark::State& state) {
  Grid g = makeGrid(int(state.range(0)));
  Finder f(g);
  worldtest::LinkedListAStar literal(f.path);
  long expanded = 0, heapExpanded = 0;
  int want = heapAStar(g, heapExpanded), got = -1;
  for (auto _ : state) {
    std::vector<worldtest::PathStep> steps = literal.find(g.sx, g.sy, g.tx, g.ty, &expanded);
    got = steps.empty() ? -1 : 0;
    for (const worldtest::PathStep& s : steps) got += s.dir & 1 ? 14 : 10;
  }
  if (got != want) state.SkipWithError("the costs differ");
  state.SetLabel(kKinds[state.range(0)]);
  state.counters["expanded"] = double(expanded);
  state.counters["cost"] = got;
}

void BM_HeapOctileAStar(benchmark::State& state) {
  Grid g = makeGrid(int(state.range(0)));
  long expanded = 0;
  int got = 0;
  for (auto _ : state) got = heapAStar(g, expanded);
  state.SetLabel(kKinds[state.range(0)]);
  state.counters["expanded"] = double(expanded);
  state.counters["cost"] = got;
}

BENCHMARK(BM_MapAStar)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkedListAStar)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeapOctileAStar)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
