// xmlToLua of a 1 MB document into a real Lua state: time, the peak of the
// C heap above the start (pugixml's document) and the growth of Lua's own
// heap (LuaJIT allocates its tables itself), beside pugixml's parse of the
// same text alone.
//
// Both sides are timed alike: from the text to the result, which is kept to
// the end of the round. The result's destruction falls between rounds,
// outside the timing, on both sides: the full collection of the state with
// the previous round's tables dropped (ours), the previous round's document
// deleted (pugixml). Both are timed on their own and shown as destroy_ms, so
// the cost the scripts pay later is not hidden, and the run prints the ratio
// with them too. The pugixml document that xmlToLua parses into and frees is
// inside our timing.
//
// Most of the parse's time here is the kernel handing out fresh pages: the
// C heap gives the freed document's memory back to the system when it lies
// at the top, so each round touches new pages, on both sides (the document
// xmlToLua parses into too). Whether it lies at the top depends on what else
// the program allocated, so a run may show the parse at a quarter of its
// usual time. Run with
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=33554432
// to keep the memory on both sides and see the work alone.
//
// By default each runs 10 times, interleaved at random, and the run ends
// with the ratio of the medians (ours / the parse alone). A third run, once,
// calls xmlToLua 40 times dropping each result, as a script that reads
// document after document, and shows the peak of the Lua heap beside that
// of one call.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "bench/support/QZBenchMain.h"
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

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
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
  double destroyMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto destroyStart = std::chrono::steady_clock::now();
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    destroyMs += msSince(destroyStart);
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
  // The first round's collection has no tables of ours to destroy.
  if (state.iterations() > 1)
    state.counters["destroy_ms"] = destroyMs / static_cast<double>(state.iterations() - 1);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  delete stack;
}
BENCHMARK(BM_XmlToLua)->Unit(benchmark::kMillisecond);

void BM_PugixmlParseAlone(benchmark::State& state) {
  const std::string& doc = document();
  long long peak = 0;
  double destroyMs = 0;
  std::unique_ptr<pugi::xml_document> parsed;
  for (auto _ : state) {
    state.PauseTiming();
    const auto destroyStart = std::chrono::steady_clock::now();
    parsed.reset();
    destroyMs += msSince(destroyStart);
    parsed = std::make_unique<pugi::xml_document>();
    state.ResumeTiming();
    s_peak = s_live;
    const long long start = s_live;
    if (!parsed->load_string(doc.c_str())) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(parsed->first_child());
    peak = std::max(peak, s_peak - start);
  }
  parsed.reset();
  state.counters["c_peak_MB"] = static_cast<double>(peak) / (1 << 20);
  if (state.iterations() > 1)
    state.counters["destroy_ms"] = destroyMs / static_cast<double>(state.iterations() - 1);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_PugixmlParseAlone)->Unit(benchmark::kMillisecond);

// The Lua heap over 40 calls, each result dropped before the next and no
// collection asked for, beside one call's tables: the collector keeps up.
void BM_XmlToLuaRepeated(benchmark::State& state) {
  constexpr int kCalls = 40;
  const std::string& doc = document();
  engine::LuaStack* stack = engine::LuaStack::create();
  lua_State* L = stack->getLuaState();
  auto call = [&] {
    lua_settop(L, 0);
    lua_pushcfunction(L, callXmlToLua);
    lua_pushlightuserdata(L, const_cast<char*>(doc.c_str()));
    if (lua_pcall(L, 1, 1, 0) != 0) state.SkipWithError("xmlToLua failed");
  };
  double oneMB = 0, peakMB = 0;
  for (auto _ : state) {
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    const long long base = lua_gc(L, LUA_GCCOUNT, 0);
    call();
    oneMB = static_cast<double>(lua_gc(L, LUA_GCCOUNT, 0) - base) / 1024;
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    long long peak = 0;
    for (int i = 0; i < kCalls; ++i) {
      call();
      peak = std::max(peak, lua_gc(L, LUA_GCCOUNT, 0) - base);
    }
    peakMB = static_cast<double>(peak) / 1024;
  }
  lua_settop(L, 0);
  state.counters["lua_one_MB"] = oneMB;
  state.counters["lua_peak40_MB"] = peakMB;
  state.counters["peak_x"] = oneMB > 0 ? peakMB / oneMB : 0;
  delete stack;
}
BENCHMARK(BM_XmlToLuaRepeated)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

// Prints, after the runs, ours / the parse alone from the medians of the
// repetitions (or the one run without them), then the same with each
// side's destruction of its result added.
class RatioReporter : public QZMedianReporter {
 public:
  RatioReporter()
      : QZMedianReporter([](const Run& r) { return r.GetAdjustedRealTime(); }, OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    QZMedianReporter::ReportRuns(runs);
    // The destruction's figure, kept as the time's is (the median's, else
    // the one run's).
    for (const Run& r : runs) {
      bool median = false;
      if (!givesFigure(r, &median)) continue;
      const auto it = r.counters.find("destroy_ms");
      if (it == r.counters.end()) continue;
      const std::string name = r.run_name.str();
      if (median || !fromMedian(name)) m_destroyMs[name] = it->second;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double ours = figure("BM_XmlToLua"), theirs = figure("BM_PugixmlParseAlone");
    if (ours <= 0 || theirs <= 0) return;
    std::printf("\nxmlToLua / pugixml parse alone (time%s): %.2fx\n",
                fromMedian("BM_XmlToLua") ? ", medians" : "", ours / theirs);
    const auto ourDestroy = m_destroyMs.find("BM_XmlToLua");
    const auto theirDestroy = m_destroyMs.find("BM_PugixmlParseAlone");
    if (ourDestroy == m_destroyMs.end() || theirDestroy == m_destroyMs.end()) return;
    // Both time figures are in milliseconds, as the destruction's.
    std::printf("with each result's destruction added (collection / document delete): %.2fx\n",
                (ours + ourDestroy->second) / (theirs + theirDestroy->second));
  }

 private:
  std::map<std::string, double> m_destroyMs;
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions (reported as their aggregates) and random interleaving
  // unless the command line says.
  std::vector<std::string> defaults = {"--benchmark_enable_random_interleaving=true"};
  if (!qzbench::named(argc, argv, "--benchmark_repetitions")) {
    defaults.push_back("--benchmark_repetitions=10");
    defaults.push_back("--benchmark_report_aggregates_only=true");
  }
  RatioReporter reporter;
  return qzbench::runWithDefaults(argc, argv, defaults, reporter);
}

void qzbenchOnAlloc(void*, size_t n) {
  s_live += static_cast<long long>(n);
  if (s_live > s_peak) s_peak = s_live;
}

void qzbenchOnFree(void*, size_t n) {
  s_live -= static_cast<long long>(n);
}
