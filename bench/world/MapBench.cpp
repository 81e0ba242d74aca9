// Loading a 512 x 512 map with 20 teleport zones (inflate and cells, then
// the finder's cells and zone flags: marking the squares beside the point
// list the zones were first marked with, same flags checked), the peak
// memory of a load, tile layout per view change during a 200-cell glide on
// the headless GL view, and cross-map link searches on 10, 20 and 40
// richly linked scenes (the literal depth-first search where it finishes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/Image.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/loader/QZMapResLoader.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzgame/map/ASPath.h"
#include "qzgame/map/BaseMap.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/map/QZSceneProvider.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/MapWriter.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/LiteralLinkSearch.h"

namespace {

constexpr int kSide = 512;

// A square centred on (x, y) reaching dist cells each way, so dist 4 covers 9 x 9 = 81 cells
// before clipping at the map's edge.
struct Zone {
  int x, y, dist;
};

// The seed is fixed, so each call gives the same zones. The scene record and the point list each
// call this for themselves, and their flags can be compared only because of that. dist is 1 to 4.
std::vector<Zone> zones() {
  std::vector<Zone> out;
  std::mt19937 rng(20);
  for (int i = 0; i < 20; ++i)
    out.push_back({int(rng() % kSide), int(rng() % kSide), 1 + int(rng() % 4)});
  return out;
}

// About one cell in five is flagged. The fixed seed makes the bytes the same for each benchmark
// that loads them.
std::string mapBytes() {
  qztest::MapSpec spec = qztest::MapSpec::open(kSide, kSide);
  std::mt19937 rng(7);
  for (auto& f : spec.flags) f = rng() % 100 < 20;
  return qztest::mapFile(spec);
}

// The teleport zones as the finder's scene record: a "scene" table of one
// scene written and registered in a temporary folder.
DSLData* sceneWithZones(const QZTempDir& dir) {
  using qztest::CbpItem;
  std::vector<CbpItem> tele;
  for (const Zone& z : zones())
    tele.push_back(CbpItem::box(
        "", {CbpItem::num("posx", z.x), CbpItem::num("posy", z.y), CbpItem::num("dist", z.dist)}));
  // The items nest just as the type string written below spells it out: root, scenes, teleport. A
  // field added to one has to be added to the other.
  CbpItem root = CbpItem::box(
      "root",
      {CbpItem::box(
          "", {CbpItem::box("scenes", {CbpItem::box("", {CbpItem::num("scenceid", 0),
                                                         CbpItem::box("teleport", tele)})})})});
  std::string dsl = dir.write(
      "zones.dsl",
      "array<table<array<table<double scenceid, array<table<double posx, double posy, double "
      "dist>> teleport>> scenes>> root");
  std::string cbp = dir.write("zones.cbp", qztest::cbpFile(qztest::cbpBody(root)));
  QZGameDataProvider::shareInstance()->addDataProvider("scene", dsl.c_str(), cbp.c_str());
  return QZSceneProvider::getSceneById(0);
}

// The zones marked as first written: every point of every square in one
// list, each cell looked up in it and one match removed.
std::vector<uint8_t> markByPointList(int w, int h) {
  std::vector<std::pair<int, int>> points;
  for (const Zone& z : zones())
    for (int i = std::max(0, z.x - z.dist); i <= std::min(w, z.x + z.dist); ++i)
      for (int j = std::max(0, z.y - z.dist); j <= std::min(h, z.y + z.dist); ++j)
        points.push_back({i, j});
  // 20 zones of at most 81 cells give up to 1620 points, and each of the 262144 cells searches
  // that list. A cell outside the zones reads it to the end, which is where the time goes.
  std::vector<uint8_t> flags(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto it = std::find(points.begin(), points.end(), std::make_pair(x, y));
      if (it != points.end()) {
        flags[size_t(y) * w + x] = 2;
        // Overlapping squares list a cell more than once. Removing one match leaves the others,
        // but the cell is visited once, so its flag stays 2; the shorter list only speeds up the
        // cells after it.
        points.erase(it);
      }
    }
  return flags;
}

void BM_InflateAndCells(benchmark::State& state) {
  std::string bytes = mapBytes();
  // One map object takes every load, so each iteration after the first loads over the cells of the
  // one before. The file's bytes are built outside the timed loop.
  BaseMap* map = new BaseMap();
  for (auto _ : state)
    map->loadFromData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "b");
  state.counters["file_bytes"] = double(bytes.size());
  map->release();
}

// Peak resident growth of one load (the high-water mark reset first).
long highWaterKb() {
  std::ifstream in("/proc/self/status");
  // A line such as "VmHWM:    1234 kB" gives 1234: the prefix is 6 characters long, and atol skips
  // the blanks and stops at the unit. The result is 0 when the file or the line is missing.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}
// Writing 5 to clear_refs sets the process's peak resident size back to its present size. If the
// file cannot be opened the old peak stays, and only growth beyond it shows up later.
void resetHighWater() {
  FILE* f = fopen("/proc/self/clear_refs", "w");
  if (f != nullptr) {
    fputs("5", f);
    fclose(f);
  }
}

void BM_LoadPeakMemory(benchmark::State& state) {
  std::string bytes = mapBytes();
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The reset comes before the reading, so that before is the present size. The other way round
    // it would hold an older, higher peak, and the growth would come out too small.
    resetHighWater();
    long before = highWaterKb();
    BaseMap* map = new BaseMap();
    state.ResumeTiming();
    map->loadFromData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "b");
    // The finder is built while the map is still alive, so the peak covers the cells of both
    // together.
    ASPath* path = new ASPath(map, nullptr);
    state.PauseTiming();
    // Later loads may reuse memory the process already holds and show less growth, so the largest
    // of the iterations is kept.
    peak = std::max(peak, highWaterKb() - before);
    delete path;
    map->release();
    state.ResumeTiming();
  }
  state.counters["peak_kb"] = double(peak);
  // With 512 x 512 cells each byte of the struct costs 256 kB, here and in the finder's figure
  // below.
  state.counters["cells_kb"] = double(sizeof(MapCell)) * kSide * kSide / 1024;
  state.counters["finder_kb"] = double(sizeof(ASMapCell)) * kSide * kSide / 1024;
}

// A loaded map and its zone record, for one benchmark at a time: the data provider is shared by
// the process, and the destructor destroys it. dir is a member, so the folder outlives the
// destructor's body.
struct ZonedMap {
  QZTempDir dir{"qzbench_zones"};
  BaseMap* map = new BaseMap();
  DSLData* scene = nullptr;
  ZonedMap() {
    std::string bytes = mapBytes();
    map->loadFromData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "b");
    scene = sceneWithZones(dir);
  }
  ~ZonedMap() {
    map->release();
    QZGameDataProvider::destroyInstance();
  }
};

void BM_FinderCellsMarkingSquares(benchmark::State& state) {
  ZonedMap z;
  ASPath path;
  for (auto _ : state) path.initFromMap(z.map, z.scene);
  // The check runs after the timed loop and sees the last initFromMap. Only bit 2 is compared, so
  // other flags of a cell do not matter.
  std::vector<uint8_t> want = markByPointList(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if ((path.cellAt(x, y)->flags & 2) != want[size_t(y) * kSide + x]) {
        state.SkipWithError("zone flags differ from the point list's");
        return;
      }
}

void BM_ZonePointList(benchmark::State& state) {
  // Each iteration times the whole job: drawing the zones, listing their points and looking up
  // every cell.
  for (auto _ : state) benchmark::DoNotOptimize(markByPointList(kSide, kSide).data());
}

// ---- tile layout during a glide ----------------------------------------------

void BM_GlideTileLayout(benchmark::State& state) {
  QZTempDir dir("qzbench_tiles");
  rendertest::useView(480, 320);
  engine::Director::sharedDirector()->setWinSize(engine::Size(480, 320));
  // The tiles and m.dkm are written to the temporary folder below and named relative to it, so the
  // paths are set before anything is loaded.
  engine::FileUtils::sharedFileUtils()->setSearchPaths({dir.path() + "/"});
  engine::FileUtils::sharedFileUtils()->setWritablePath(dir.path());
  setWriteAblePath((dir.path() + "/").c_str());
  // 240 x 40 cells of 32 x 32 in blocks of 4 x 4: 60 x 10 tiles of 128 x 128.
  qztest::MapSpec spec = qztest::MapSpec::open(240, 40);
  spec.tileHBlock = spec.tileVBlock = 4;
  // The same number as the folder in the tile names below, map/2/.
  spec.fileId = 2;
  std::vector<uint8_t> px(128 * 128 * 3, 90);
  engine::Image* img = new engine::Image();
  img->initWithRawData(px.data(), int(px.size()), 128, 128, false, false);
  for (int i = 0; i < 600; ++i) {
    char name[64];
    snprintf(name, sizeof(name), "map/2/%05d.jpg", i);
    // dir.write makes an empty file and returns its full path, which the image is then saved to.
    // The 600 names run from 00000 to 00599, one for each of the 60 x 10 tiles.
    img->saveToFile(dir.write(name, "").c_str());
  }
  img->release();
  dir.write("m.dkm", qztest::mapFile(spec));
  QZMapResLoader* loader = new QZMapResLoader("map", emLoadSync);
  GameMap* map = GameMap::shareInstance();
  map->setResourceLoader(loader);
  map->loadFile("m.dkm");
  long layouts = 0, ticks = 0;
  for (auto _ : state) {
    // Back to the start, so that every iteration glides over the same 200 cells.
    map->setCurrentPosition(10, 20);
    // 200 cells right over 20 s of world time, ticked every 25 ms.
    map->moveTo(210, 20, 20000);
    uint32_t t0 = map->getTime();
    // 800 ticks a glide. At 10 cells a second the map moves 8 pixels a tick, a whole cell every 4
    // ticks.
    for (uint32_t t = 25; t <= 20000; t += 25) {
      int shown = map->getShownX();
      map->tick(t0 + t);
      // A layout is counted when the tick changed the shown x; the comparison adds 0 or 1.
      layouts += map->getShownX() != shown;
      ++ticks;
    }
    // One tick past the end of the move, counted neither as a tick nor as a layout.
    map->tick(t0 + 20001);
    engine::AutoreleasePool::sharedPool()->clear();
  }
  state.counters["ticks"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
  state.counters["layouts_per_glide"] = double(layouts) / double(state.iterations());
  state.counters["tiles_shown"] = map->getGoundDisplayObjectCount();
  // The map goes before the loader it was given, then the pool is emptied. The window size belongs
  // to the shared director, so it is set again for whatever runs next.
  GameMap::freeShareInstance();
  loader->release();
  engine::AutoreleasePool::sharedPool()->clear();
  engine::Director::sharedDirector()->setWinSize(engine::Size(960, 640));
}

// ---- cross-map links -----------------------------------------------------------

// n scenes with 4 teleports each to random other scenes; only scene n - 2
// leads to the last one, so most ways are long.
struct LinkedScenes {
  QZTempDir dir{"qzbench_links"};
  DSLData* from = nullptr;
  DSLData* to = nullptr;
  explicit LinkedScenes(int n) {
    using qztest::CbpItem;
    // Seeded with n, so both searches get the same links for the same number of scenes.
    std::mt19937 rng(static_cast<unsigned>(n));
    std::vector<CbpItem> scenes;
    for (int i = 0; i < n; ++i) {
      std::vector<CbpItem> tele;
      for (int k = 0; k < 4 && i < n - 1; ++k) {
        // The draw gives 0 to n - 2, never the last scene. With n = 10 it gives 0 to 8, and the
        // fourth teleport of scene 8 is then turned to scene 9. A draw may repeat a target or name
        // the scene itself.
        int dest = int(rng() % unsigned(n - 1));
        if (i == n - 2 && k == 3) dest = n - 1;
        tele.push_back(CbpItem::box("", {CbpItem::num("posx", k), CbpItem::num("posy", i),
                                         CbpItem::num("toSceneid", dest)}));
      }
      // The loop above gives the last scene no teleports; its single one leads back to scene 0.
      if (i == n - 1) tele.push_back(CbpItem::box("", {CbpItem::num("toSceneid", 0)}));
      scenes.push_back(
          CbpItem::box("", {CbpItem::num("scenceid", i), CbpItem::box("teleport", tele)}));
    }
    CbpItem root = CbpItem::box("root", {CbpItem::box("", {CbpItem::box("scenes", scenes)})});
    std::string dsl = dir.write(
        "s.dsl",
        "array<table<array<table<double scenceid, array<table<double posx, double posy, double "
        "toSceneid>> teleport>> scenes>> root");
    std::string cbp = dir.write("s.cbp", qztest::cbpFile(qztest::cbpBody(root)));
    QZGameDataProvider::shareInstance()->addDataProvider("scene", dsl.c_str(), cbp.c_str());
    from = QZSceneProvider::getSceneById(0);
    to = QZSceneProvider::getSceneById(n - 1);
  }
  ~LinkedScenes() { QZGameDataProvider::destroyInstance(); }
};

void BM_LinkBreadthFirst(benchmark::State& state) {
  LinkedScenes s(int(state.range(0)));
  int hops = 0;
  for (auto _ : state) {
    // The search takes the list by reference, so each one starts with an empty list of its own.
    std::vector<int> visited;
    benchmark::DoNotOptimize(
        QZSceneProvider::findNearestLinkPosInEnvir(s.from, s.to, visited, hops));
  }
  state.counters["hops"] = hops;
}

void BM_LinkLiteralDepthFirst(benchmark::State& state) {
  LinkedScenes s(int(state.range(0)));
  int hops = 0, bfsHops = 0;
  std::vector<int> v;
  DSLData* want = QZSceneProvider::findNearestLinkPosInEnvir(s.from, s.to, v, bfsHops);
  DSLData* got = nullptr;
  for (auto _ : state) {
    std::vector<int> visited;
    got = worldtest::literalLinkSearch(s.from, s.to, visited, hops);
  }
  // The pointers must be equal, so both searches have to return the same record, not just one
  // equally far away. Only the last timed search is compared.
  if (got != want || hops != bfsHops) state.SkipWithError("the searches differ");
  state.counters["hops"] = hops;
}

BENCHMARK(BM_InflateAndCells)->Unit(benchmark::kMillisecond);
// A fixed count, so peak_kb is the largest of exactly five loads.
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FinderCellsMarkingSquares)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZonePointList)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GlideTileLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkBreadthFirst)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkLiteralDepthFirst)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
