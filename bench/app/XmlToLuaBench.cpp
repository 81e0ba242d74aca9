// xmlToLua of a 1 MB document into a real Lua state: time, the peak of the
// C heap above the start (pugixml's document) and the growth of Lua's own
// heap (LuaJIT allocates its tables itself), beside pugixml's parse of the
// same text alone. The state's full collection between rounds is outside
// the timing. By default each runs 10 times, interleaved at random, and the
// run ends with the ratio of the medians (ours / the parse alone).
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "bench/support/QZHeapHooks.h"
#include "bench/support/QZMedianReporter.h"
#include "platform/engine/LuaStack.h"
#include "qzgame/app/QZXmlToLua.h"

extern "C" {
#include <lua.h>
}

namespace {

long long s_live = 0;
long long s_peak = 0;

// A quest table as the game ships them: about 1 MB of nested elements with
// attributes and text.
const std::string& document() {
  static const std::string doc = [] {
    std::string s = "<?xml version=\"1.0\"?>\n<quests>\n";
    for (int i = 0; s.size() < 1000000; ++i) {
      s += "  <quest id=\"" + std::to_string(i) + "\" level=\"" + std::to_string(i % 60) +
           "\" npc=\"" + std::to_string(1000 + i % 300) + "\">\n    <name>Quest number " +
           std::to_string(i) + "</name>\n    <goal kind=\"kill\" target=\"" +
           std::to_string(i % 40) + "\" count=\"" + std::to_string(5 + i % 10) +
           "\"/>\n    <reward exp=\"" + std::to_string(i * 13) + "\" gold=\"" +
           std::to_string(i * 3) + "\"><item id=\"" + std::to_string(i % 500) +
           "\" n=\"1\"/></reward>\n  </quest>\n";
    }
    return s + "</quests>\n";
  }();
  return doc;
}

int callXmlToLua(lua_State* L) {
  xmlToLua(L, static_cast<const char*>(lua_touserdata(L, 1)));
  return 1;  // the array, kept until the next round
}

void BM_XmlToLua(benchmark::State& state) {
  const std::string& doc = document();
  engine::LuaStack* stack = engine::LuaStack::create();
  lua_State* L = stack->getLuaState();
  long long peak = 0;
  long long luaGrowth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    state.ResumeTiming();
    const long long luaBefore = lua_gc(L, LUA_GCCOUNT, 0);
    s_peak = s_live;
    const long long start = s_live;
    lua_pushcfunction(L, callXmlToLua);
    lua_pushlightuserdata(L, const_cast<char*>(doc.c_str()));
    if (lua_pcall(L, 1, 1, 0) != 0) state.SkipWithError("xmlToLua failed");
    peak = std::max(peak, s_peak - start);
    luaGrowth = std::max(luaGrowth, lua_gc(L, LUA_GCCOUNT, 0) - luaBefore);
  }
  lua_settop(L, 0);
  state.counters["c_peak_MB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["lua_MB"] = static_cast<double>(luaGrowth) / 1024;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  delete stack;
}
BENCHMARK(BM_XmlToLua)->Unit(benchmark::kMillisecond);

void BM_PugixmlParseAlone(benchmark::State& state) {
  const std::string& doc = document();
  long long peak = 0;
  for (auto _ : state) {
    s_peak = s_live;
    const long long start = s_live;
    pugi::xml_document parsed;
    if (!parsed.load_string(doc.c_str())) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(parsed.first_child());
    peak = std::max(peak, s_peak - start);
  }
  state.counters["c_peak_MB"] = static_cast<double>(peak) / (1 << 20);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_PugixmlParseAlone)->Unit(benchmark::kMillisecond);

// Prints, after the runs, ours / the parse alone from the medians of the
// repetitions (or the one run without them).
class RatioReporter : public QZMedianReporter {
 public:
  RatioReporter()
      : QZMedianReporter([](const Run& r) { return r.GetAdjustedRealTime(); }, OO_Tabular) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double ours = figure("BM_XmlToLua"), theirs = figure("BM_PugixmlParseAlone");
    if (ours <= 0 || theirs <= 0) return;
    std::printf("\nxmlToLua / pugixml parse alone (time%s): %.2fx\n",
                fromMedian("BM_XmlToLua") ? ", medians" : "", ours / theirs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions and random interleaving unless the command line says.
  std::vector<char*> args(argv, argv + argc);
  bool bRepetitions = false, bInterleaving = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    bRepetitions = bRepetitions || a.rfind("--benchmark_repetitions", 0) == 0;
    bInterleaving = bInterleaving || a.rfind("--benchmark_enable_random_interleaving", 0) == 0;
  }
  static char repetitions[] = "--benchmark_repetitions=10";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  if (!bRepetitions) {
    args.push_back(repetitions);
    args.push_back(aggregates);
  }
  if (!bInterleaving) args.push_back(interleaving);
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

void qzbenchOnAlloc(void*, size_t n) {
  s_live += static_cast<long long>(n);
  if (s_live > s_peak) s_peak = s_live;
}

void qzbenchOnFree(void*, size_t n) {
  s_live -= static_cast<long long>(n);
}
