#include "platform/engine/ScriptBinding.h"

namespace engine {
namespace script {

namespace {

// Registry key of the ownership record: stored pointer -> true.
const char kOwnedKey[] = "engine.owned";

void pushOwnedTable(lua_State* L) {
  lua_pushstring(L, kOwnedKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushstring(L, kOwnedKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// Drops the entry of a pointer from the table on top of the stack, when it
// is a table.
void forgetPointer(lua_State* L, void* pointer) {
  if (!lua_istable(L, -1)) return;
  lua_pushlightuserdata(L, pointer);
  lua_pushnil(L);
  lua_rawset(L, -3);
}

void forgetInRegistryTable(lua_State* L, const char* key, void* pointer) {
  lua_pushstring(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  forgetPointer(L, pointer);
  lua_pop(L, 1);
}

// Whether the registry table under key has an entry for the pointer.
bool hasEntry(lua_State* L, const char* key, void* pointer) {
  lua_pushstring(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  bool found = false;
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, pointer);
    lua_rawget(L, -2);
    found = !lua_isnil(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return found;
}

}  // namespace

void markOwned(lua_State* L, void* pointer) {
  if (!pointer) return;
  pushOwnedTable(L);
  lua_pushlightuserdata(L, pointer);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

bool isOwned(lua_State* L, void* pointer) {
  if (!pointer) return false;
  return hasEntry(L, kOwnedKey, pointer) || hasEntry(L, "tolua_gc", pointer);
}

bool releaseOwnership(lua_State* L, void* pointer) {
  if (!isOwned(L, pointer)) return false;
  forgetInRegistryTable(L, kOwnedKey, pointer);
  // No collection for it any more either.
  forgetInRegistryTable(L, "tolua_gc", pointer);
  return true;
}

void invalidateValue(lua_State* L, int index) {
  if (!lua_isuserdata(L, index) || lua_islightuserdata(L, index)) return;
  int top = lua_gettop(L);
  if (index < 0) index = top + index + 1;
  void** slot = static_cast<void**>(lua_touserdata(L, index));
  void* pointer = *slot;
  if (!pointer) return;
  *slot = nullptr;
  // tolua++ keeps values by pointer in the ubox of their class hierarchy
  // (or the registry's) and marks collected ones in tolua_gc.
  if (lua_getmetatable(L, index)) {
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      lua_pushlightuserdata(L, pointer);
      lua_rawget(L, -2);
      bool same = lua_rawequal(L, -1, index) != 0;
      lua_pop(L, 1);
      if (same) forgetPointer(L, pointer);
    }
    lua_settop(L, top);
  }
  forgetInRegistryTable(L, "tolua_ubox", pointer);
  forgetInRegistryTable(L, "tolua_gc", pointer);
  lua_settop(L, top);
}

}  // namespace script
}  // namespace engine
