// 10^6 calls from LuaJIT of an actor's generated members (getHP,
// getCurrentX, HasState(3)) beside plain lua_CFunctions making the same
// native calls, registered in the same class table; the inherited member
// (getCurrentX, two classes up) beside the own one (getHP) and beside the
// plain function (ratios).
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include <string>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptBinding.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/actor/BaseActor.h"
#include "bench/bindings/LuaLoop.h"
#include "bench/bindings/SideBySide.h"
#include "qzgame/bindings/ScriptModules.h"

namespace {

constexpr int kCalls = 1000000;

BaseActor* self(lua_State* L) {
  return engine::script::toEngineObject(L, 1, nullptr);
}
int plainGetHP(lua_State* L) {
  lua_pushnumber(L, self(L)->getHP());
  return 1;
}
int plainGetCurrentX(lua_State* L) {
  lua_pushnumber(L, self(L)->getCurrentX());
  return 1;
}
int plainHasState(lua_State* L) {
  lua_pushboolean(L, self(L)->HasState(static_cast<int>(lua_tonumber(L, 2))));
  return 1;
}

// The engine's state with the modules and the plain functions, and an
// actor (with state 3) in the global `actor`.
BaseActor* openActorState(lua_State** pL) {
  engine::ScriptEngineManager::setScriptEngine(engine::LuaEngine::defaultEngine());
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  openScriptModules(L);
  tolua_beginmodule(L, nullptr);
  tolua_beginmodule(L, "BaseActor");
  tolua_function(L, "plainGetHP", plainGetHP);
  tolua_function(L, "plainGetCurrentX", plainGetCurrentX);
  tolua_function(L, "plainHasState", plainHasState);
  tolua_endmodule(L);
  tolua_endmodule(L);
  BaseActor* actor = new BaseActor(7);
  actor->AddState(3);
  engine::script::pushEngineObject(L, actor, "BaseActor");
  lua_setglobal(L, "actor");
  *pL = L;
  return actor;
}

void closeActorState(lua_State* L, BaseActor* actor) {
  lua_pushnil(L);
  lua_setglobal(L, "actor");
  actor->release();
  engine::LuaEngine::purgeDefaultEngine();
}

// A function(N) making N calls of `call` on the actor: how many were true.
std::string callLoop(const std::string& call) {
  return "function(N) local a, n = actor, 0 for i = 1, N do if a:" + call +
         " then n = n + 1 end end return n end";
}

void runCalls(benchmark::State& state, const std::string& call) {
  lua_State* L = nullptr;
  BaseActor* actor = openActorState(&L);
  // A member of a base class may not be bound yet: say so instead.
  const std::string name = call.substr(0, call.find('('));
  const std::string check = "return actor." + name + " ~= nil";
  if (luaL_loadstring(L, check.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0 ||
      !lua_toboolean(L, -1)) {
    lua_settop(L, 0);
    closeActorState(L, actor);
    state.SkipWithError(("no member " + name).c_str());
    return;
  }
  lua_pop(L, 1);
  qzbench::runLuaLoop(state, L, "return " + callLoop(call), kCalls, kCalls);
  closeActorState(L, actor);
}

void BM_ActorGetHP(benchmark::State& state) {
  runCalls(state, "getHP()");
}
void BM_PlainActorGetHP(benchmark::State& state) {
  runCalls(state, "plainGetHP()");
}
void BM_ActorGetCurrentX(benchmark::State& state) {
  runCalls(state, "getCurrentX()");
}
void BM_PlainActorGetCurrentX(benchmark::State& state) {
  runCalls(state, "plainGetCurrentX()");
}
void BM_ActorHasState(benchmark::State& state) {
  runCalls(state, "HasState(3)");
}
void BM_PlainActorHasState(benchmark::State& state) {
  runCalls(state, "plainHasState(3)");
}
// 10^6 calls of `ours` beside 10^6 of `reference` on the same actor.
void runBeside(benchmark::State& state, const std::string& ours, const std::string& reference) {
  lua_State* L = nullptr;
  BaseActor* actor = openActorState(&L);
  const std::string code = "return " + callLoop(ours) + ", " + callLoop(reference);
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 2, 0) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_settop(L, 0);
  } else {
    const int second = luaL_ref(L, LUA_REGISTRYINDEX);
    const int first = luaL_ref(L, LUA_REGISTRYINDEX);
    auto calls = [L](int ref) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      lua_pushinteger(L, kCalls);
      const bool ok = lua_pcall(L, 1, 1, 0) == 0 && lua_tonumber(L, -1) == kCalls;
      lua_pop(L, 1);
      return ok;
    };
    qzbench::runSideBySide(
        state, [&] { return calls(first); }, [&] { return calls(second); });
    luaL_unref(L, LUA_REGISTRYINDEX, first);
    luaL_unref(L, LUA_REGISTRYINDEX, second);
  }
  closeActorState(L, actor);
}

void BM_InheritedBesideOwnMember(benchmark::State& state) {
  runBeside(state, "getCurrentX()", "getHP()");
}
void BM_InheritedBesidePlainFunction(benchmark::State& state) {
  runBeside(state, "getCurrentX()", "plainGetCurrentX()");
}

BENCHMARK(BM_ActorGetHP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainActorGetHP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActorGetCurrentX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainActorGetCurrentX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActorHasState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainActorHasState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InheritedBesideOwnMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InheritedBesidePlainFunction)->Unit(benchmark::kMillisecond);

}  // namespace
