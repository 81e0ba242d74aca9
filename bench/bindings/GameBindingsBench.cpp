// Costs of the game module from LuaJIT: 10^6 typed reads of a stream
// buffer through the generated member beside a plain lua_CFunction doing
// the same read, registered in the same class table.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include <cstdio>
#include <string>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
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
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, kReads);
    if (lua_pcall(L, 1, 1, 0) != 0 || lua_tonumber(L, -1) != kReads) {
      state.SkipWithError("the reads went wrong");
      break;
    }
    lua_pop(L, 1);
  }
  state.SetItemsProcessed(state.iterations() * kReads);
  luaL_dostring(L, "b:release() b = nil big = nil");
  engine::LuaEngine::purgeDefaultEngine();
}

void BM_BufferReadInt(benchmark::State& state) {
  runReads(state, "readInt");
}
void BM_PlainBufferReadInt(benchmark::State& state) {
  runReads(state, "plainReadInt");
}
BENCHMARK(BM_BufferReadInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBufferReadInt)->Unit(benchmark::kMillisecond);

}  // namespace
