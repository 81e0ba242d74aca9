// Costs of the game module from LuaJIT: 10^6 typed reads of a stream
// buffer through the generated member beside a plain lua_CFunction doing
// the same read, registered in the same class table; a frame of 10^5 map
// cells by value (each a copy the script owns) under LuaJIT's default
// collector, with the collector stopped, and the full collection of one
// frame's copies; the frame of cells with its collection beside the same
// frame of boolean lookups with theirs (ratio).
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include <cstdio>
#include <string>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/ScriptBinding.h"
#include "qzgame/map/BaseMap.h"
#include "tests/support/MapWriter.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "bench/bindings/LuaLoop.h"
#include "bench/bindings/SideBySide.h"
#include "qzgame/bindings/ScriptModules.h"

namespace {

constexpr int kReads = 1000000;

// The read the generated readInt makes, without its checks.
int plainReadInt(lua_State* L) {
  QZStreamBuffer* self = static_cast<QZStreamBuffer*>(tolua_tousertype(L, 1, nullptr));
  int32_t v = 0;
  if (self->get_data_size() > 0) self->read_data(reinterpret_cast<char*>(&v), 4);
  lua_pushnumber(L, v);
  return 1;
}

// An attached buffer over 4 MB of a Lua string, read in place; each run
// points it at the whole string again.
void runReads(benchmark::State& state, const char* read) {
  engine::ScriptEngineManager::setScriptEngine(engine::LuaEngine::defaultEngine());
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  openScriptModules(L);
  tolua_beginmodule(L, nullptr);
  tolua_beginmodule(L, "QZStreamBuffer");
  tolua_function(L, "plainReadInt", plainReadInt);
  tolua_endmodule(L);
  tolua_endmodule(L);
  const std::string code = std::string("big = string.rep('\\1\\0\\0\\0', ") +
                           std::to_string(kReads) +
                           ") b = QZStreamBuffer:attach(big, #big) "
                           "return function(N) b:set_stream(big, #big) local s = 0 "
                           "for i = 1, N do s = s + b:" +
                           read + "() end return s end";
  qzbench::runLuaLoop(state, L, code, kReads, kReads);
  luaL_dostring(L, "b:release() b = nil big = nil");
  engine::LuaEngine::purgeDefaultEngine();
}

void BM_BufferReadInt(benchmark::State& state) {
  runReads(state, "readInt");
}
void BM_PlainBufferReadInt(benchmark::State& state) {
  runReads(state, "plainReadInt");
}
constexpr int kCellsPerFrame = 100000;

// How a frame's collection is run.
enum class FrameGc { kDefaults, kStopped, kCollectOnly };

// The engine's state with the modules, after a chunk (code) that makes a
// map in `m` and returns `results` frame functions, kept as references
// (refs, in order); the map loaded as 64 x 64 cells and the heap collected.
// Null after the chunk failed (the benchmark skipped).
lua_State* openMapState(benchmark::State& state, const std::string& code, int results, int* refs) {
  engine::ScriptEngineManager::setScriptEngine(engine::LuaEngine::defaultEngine());
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  openScriptModules(L);
  const std::string bytes = qztest::mapFile(qztest::MapSpec::open(64, 64));
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, results, 0) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    return nullptr;
  }
  for (int k = results - 1; k >= 0; --k) refs[k] = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, "m");
  BaseMap* map = engine::script::toEngineObject(L, -1, nullptr);
  lua_pop(L, 1);
  map->loadFromData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "bench");
  lua_gc(L, LUA_GCCOLLECT, 0);
  return L;
}

// Drops the references and the map, and ends the state.
void closeMapState(lua_State* L, const int* refs, int results) {
  for (int k = 0; k < results; ++k) luaL_unref(L, LUA_REGISTRYINDEX, refs[k]);
  luaL_dostring(L, "m:delete() m = nil");
  engine::LuaEngine::purgeDefaultEngine();
}

// A 64 x 64 map in `m`; each frame asks for kCellsPerFrame cells by value.
void runCellFrames(benchmark::State& state, FrameGc mode, const char* body) {
  int ref = LUA_NOREF;
  lua_State* L = openMapState(
      state,
      std::string("m = BaseMap:new() return function(N) for i = 1, N do ") + body + " end end", 1,
      &ref);
  if (L == nullptr) return;
  const int kbBefore = lua_gc(L, LUA_GCCOUNT, 0);
  double kbPeak = kbBefore;
  for (auto _ : state) {
    if (mode != FrameGc::kDefaults) {
      state.PauseTiming();
      lua_gc(L, LUA_GCSTOP, 0);
      if (mode == FrameGc::kStopped) state.ResumeTiming();
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, kCellsPerFrame);
    if (lua_pcall(L, 1, 0, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    const int kb = lua_gc(L, LUA_GCCOUNT, 0);
    if (kb > kbPeak) kbPeak = kb;
    if (mode != FrameGc::kDefaults) {
      if (mode == FrameGc::kStopped) state.PauseTiming();
      if (mode == FrameGc::kCollectOnly) state.ResumeTiming();
      lua_gc(L, LUA_GCCOLLECT, 0);  // the pause: everything the frame left
      if (mode == FrameGc::kCollectOnly) state.PauseTiming();
      lua_gc(L, LUA_GCRESTART, 0);
      state.ResumeTiming();
    }
  }
  state.counters["peak_kb_over_start"] = kbPeak - kbBefore;
  state.SetItemsProcessed(state.iterations() * kCellsPerFrame);
  closeMapState(L, &ref, 1);
}

void BM_GetCellFrameDefaultGc(benchmark::State& state) {
  runCellFrames(state, FrameGc::kDefaults, "local c = m:getCell(i % 64, 7)");
}
void BM_GetCellFrameGcStopped(benchmark::State& state) {
  runCellFrames(state, FrameGc::kStopped, "local c = m:getCell(i % 64, 7)");
}
void BM_GetCellFrameCollection(benchmark::State& state) {
  runCellFrames(state, FrameGc::kCollectOnly, "local c = m:getCell(i % 64, 7)");
}
// A boolean answer of the same lookup: no value to collect.
void BM_IsMoveableFrame(benchmark::State& state) {
  runCellFrames(state, FrameGc::kDefaults, "local c = m:isMoveable(i % 64, 7)");
}
// One state, one map: a frame of cells and a frame of boolean lookups, each
// followed by the full collection of what it left, run side by side.
void BM_GetCellFrameBesideIsMoveable(benchmark::State& state) {
  int refs[2] = {LUA_NOREF, LUA_NOREF};  // the cells', the lookups'
  lua_State* L =
      openMapState(state,
                   "m = BaseMap:new() "
                   "return function(N) for i = 1, N do local c = m:getCell(i % 64, 7) end end, "
                   "function(N) for i = 1, N do local c = m:isMoveable(i % 64, 7) end end",
                   2, refs);
  if (L == nullptr) return;
  const int cells = refs[0], moves = refs[1];
  auto frame = [L](int ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, kCellsPerFrame);
    if (lua_pcall(L, 1, 0, 0) != 0) {
      lua_pop(L, 1);
      return false;
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
    return true;
  };
  qzbench::runSideBySide(
      state, [&] { return frame(cells); }, [&] { return frame(moves); });
  closeMapState(L, refs, 2);
}

BENCHMARK(BM_GetCellFrameDefaultGc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetCellFrameGcStopped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetCellFrameCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsMoveableFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetCellFrameBesideIsMoveable)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BufferReadInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBufferReadInt)->Unit(benchmark::kMillisecond);

}  // namespace
