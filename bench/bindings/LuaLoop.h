// The loop of the bindings benches: a chunk that returns function(N), run
// once per iteration with N calls inside, whose result must be `expected`.
#pragma once

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>

namespace qzbench {

inline void runLuaLoop(benchmark::State& state, lua_State* L, const std::string& code, int calls,
                       double expected) {
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_settop(L, 0);
    return;
  }
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, calls);
    if (lua_pcall(L, 1, 1, 0) != 0 || lua_tonumber(L, -1) != expected) {
      state.SkipWithError("the calls went wrong");
      lua_settop(L, 0);
      break;
    }
    lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  state.SetItemsProcessed(state.iterations() * calls);
}

}  // namespace qzbench
