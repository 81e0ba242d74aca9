// xmlToLua of a 1 MB document into a real Lua state: time, the peak of the
// C heap above the start (pugixml's document) and the growth of Lua's own
// heap (LuaJIT allocates its tables itself), beside pugixml's parse of the
// same text alone.
#include <algorithm>
#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "bench/support/QZHeapHooks.h"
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
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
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

}  // namespace

void qzbenchOnAlloc(void*, size_t n) {
  s_live += static_cast<long long>(n);
  if (s_live > s_peak) s_peak = s_live;
}

void qzbenchOnFree(void*, size_t n) {
  s_live -= static_cast<long long>(n);
}
