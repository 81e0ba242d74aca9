// Path keys of 50,000 asset paths of 40 bytes, and lookups in a map keyed
// by them (the asset store's and the update lists' pattern).
#include "common/archive/PathHash.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Measures hashing asset paths, finding ready-made keys in an ordered map, and both steps
// together. All three benchmarks share this list, built on the first call and kept for the whole
// run. The number i makes each path distinct; the text comes to 34 to 36 characters, so the resize
// to 40 only pads with x and never cuts.
const std::vector<std::string>& paths() {
  static const std::vector<std::string> s_paths = [] {
    const char* folders[] = {"ui/skill/icons/", "maps/town01/tile", "mdp/body/m_war",
                             "sounds/effect/"};
    std::vector<std::string> out;
    char buf[64];
    for (int i = 0; i < 50000; ++i) {
      const char* folder = folders[i % 4];
      snprintf(buf, sizeof(buf), "%s%s_%06d_%03d.png", folder, "asset", i, (i * 37) % 1000);
      std::string p(buf);
      p.resize(40, 'x');
      out.push_back(p);
    }
    return out;
  }();
  return s_paths;
}

void BM_PathHash(benchmark::State& state) {
  const auto& list = paths();
  for (auto _ : state) {
    for (const std::string& p : list) benchmark::DoNotOptimize(PathHash(p));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(list.size()));
  // The 40 is the length paths() pads to; the two must change together.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(list.size()) * 40);
}
BENCHMARK(BM_PathHash)->Unit(benchmark::kMillisecond);

// The keys are hashed before the loop, so the time is that of the map's search alone.
void BM_PathHashMapLookup(benchmark::State& state) {
  const auto& list = paths();
  std::map<PathHash, int> map;
  std::vector<PathHash> keys;
  for (size_t i = 0; i < list.size(); ++i) {
    keys.emplace_back(list[i]);
    map[keys.back()] = static_cast<int>(i);
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(keys[i]));
    // 7919 shares no factor with 50,000, so the walk meets every key once before it repeats: 0,
    // 7919, 15838 and so on to 47514, then 5433.
    i = (i + 7919) % keys.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathHashMapLookup);

void BM_PathHashMapLookupWithHashing(benchmark::State& state) {
  // The usual caller: hash the path text, then look it up.
  const auto& list = paths();
  std::map<PathHash, int> map;
  for (size_t i = 0; i < list.size(); ++i) map[PathHash(list[i])] = static_cast<int>(i);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(PathHash(list[i])));
    i = (i + 7919) % list.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathHashMapLookupWithHashing);

}  // namespace
