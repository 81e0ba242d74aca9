#include "qzgame/bindings/GameSystemValues.h"

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include <algorithm>
#include <vector>

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "platform/engine/ScriptBinding.h"
#include "qzgame/actor/BaseActor.h"

namespace qzbind {

namespace {

// The state's record marker (a userdata whose collection ends the record).
const char kStateKey[] = "qzbind.systemState";
// system (light userdata) -> { value = true } with weak keys.
const char kValuesKey[] = "qzbind.systemValues";

// Main threads of the states that may hold system values. The game logic
// and the scripts run on the main thread only. Never freed: actors may go
// during the process's exit.
std::vector<lua_State*>& states() {
  static std::vector<lua_State*>* s_pStates = new std::vector<lua_State*>();
  return *s_pStates;
}

void onSystemGone(const BaseActor* owner, const void* system) {
  (void)owner;
  forgetSystem(system);
}

int stateClosed(lua_State* L) {
  lua_State** slot = static_cast<lua_State**>(lua_touserdata(L, 1));
  if (slot && *slot) {
    std::vector<lua_State*>& all = states();
    all.erase(std::remove(all.begin(), all.end(), *slot), all.end());
    *slot = nullptr;
  }
  return 0;
}

bool installed(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kStateKey);
  const bool yes = lua_isuserdata(L, -1) != 0;
  lua_pop(L, 1);
  return yes;
}

// Pushes the values table of the system (created when create is set), or
// nothing (false) when it has none.
bool pushValues(lua_State* L, const void* system, bool create) {
  lua_getfield(L, LUA_REGISTRYINDEX, kValuesKey);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    if (!create) return false;
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kValuesKey);
  }
  lua_pushlightuserdata(L, const_cast<void*>(system));
  lua_rawget(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    if (!create) {
      lua_pop(L, 1);
      return false;
    }
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<void*>(system));
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_remove(L, -2);
  return true;
}

void forgetIn(lua_State* L, const void* system) {
  const int top = lua_gettop(L);
  if (pushValues(L, system, false)) {
    const int values = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, values) != 0) {
      lua_pop(L, 1);  // the key (the value) stays for lua_next
      engine::script::invalidateValue(L, -1);
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kValuesKey);
    lua_pushlightuserdata(L, const_cast<void*>(system));
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_settop(L, top);
}

}  // namespace

void installSystemValues(lua_State* L) {
  if (!L || installed(L)) return;
  // Only a main thread lives as long as its state.
  const bool main = lua_pushthread(L) == 1;
  lua_pop(L, 1);
  if (!main) return;
  lua_State** slot = static_cast<lua_State**>(lua_newuserdata(L, sizeof(lua_State*)));
  *slot = L;
  lua_newtable(L);
  lua_pushcfunction(L, &stateClosed);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, kStateKey);
  states().push_back(L);
  BaseActor::setSystemGoneHandler(&onSystemGone);
}

void pushSystem(lua_State* L, const void* owner, void* system, const char* typeName) {
  if (!system) {
    lua_pushnil(L);
    return;
  }
  installSystemValues(L);
  if (!installed(L)) {
    // A value nobody could invalidate is never handed out.
    QZSingleton<QZLog>::get_instance().error(
        "system value of %s (actor %p) refused: the state was not prepared for system values",
        typeName, owner);
    lua_pushnil(L);
    return;
  }
  tolua_pushusertype(L, system, typeName);
  pushValues(L, system, true);
  lua_pushvalue(L, -2);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void forgetSystem(const void* system) {
  if (!system) return;
  const std::vector<lua_State*> all = states();
  for (lua_State* L : all) forgetIn(L, system);
}

int systemValueCount(lua_State* L, const void* system) {
  const int top = lua_gettop(L);
  int count = 0;
  if (pushValues(L, system, false)) {
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      lua_pop(L, 1);
      void** slot = static_cast<void**>(lua_touserdata(L, -1));
      if (slot && *slot) ++count;
    }
  }
  lua_settop(L, top);
  return count;
}

}  // namespace qzbind

void qzPushActorSystem(lua_State* L, void* system, const char* typeName) {
  const void* owner = nullptr;
  tolua_Error err;
  if (lua_gettop(L) >= 1 && tolua_isusertype(L, 1, "BaseActor", 0, &err))
    owner = tolua_tousertype(L, 1, nullptr);
  qzbind::pushSystem(L, owner, system, typeName);
}
