/*
 * Keeps two registry tables in step: one leads from a view value to its owner, the other from an
 * owner to the set of its views. pushView records a new value in both through adoptView, viewOwner
 * reads the first so that child views can inherit the owner, and forgetViews walks the second.
 * Owners are bare addresses used as keys and are not dereferenced here.
 */
#include "qzgame/bindings/DSLDataViews.h"

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "platform/engine/ScriptBinding.h"
#include "qzcore/cbp/qzDslData.h"

namespace qzbind {

namespace {

// view value -> owner (light userdata); weak keys.
const char kOwnerKey[] = "qzbind.viewOwner";
// owner (light userdata) -> { view value = true } with weak keys.
const char kViewsKey[] = "qzbind.ownerViews";

// With weak keys an entry does not keep its view value alive, so recording a view does not stop
// its collection.
void pushWeakTable(lua_State* L) {
  lua_newtable(L);
  lua_newtable(L);
  lua_pushstring(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
}

// Pushes the registry table under key, created on first use.
void pushRegistryTable(lua_State* L, const char* key, bool weakKeys) {
  lua_pushstring(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  if (weakKeys) {
    pushWeakTable(L);
  } else {
    lua_newtable(L);
  }
  lua_pushstring(L, key);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

void adoptView(lua_State* L, const void* owner, int index) {
  // Callers may hand over any field value; nil, numbers and strings end here unrecorded.
  if (!owner || !lua_isuserdata(L, index) || lua_islightuserdata(L, index)) return;
  // The pushes below would shift a relative index: with five values on the stack, -1 becomes 5.
  if (index < 0) index = lua_gettop(L) + index + 1;
  pushRegistryTable(L, kOwnerKey, true);
  lua_pushvalue(L, index);
  lua_pushlightuserdata(L, const_cast<void*>(owner));
  lua_rawset(L, -3);
  lua_pop(L, 1);

  pushRegistryTable(L, kViewsKey, false);
  lua_pushlightuserdata(L, const_cast<void*>(owner));
  lua_rawget(L, -2);
  // First view of this owner: its set is stored and also stays on the stack, so both paths go on
  // with the set on top.
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    pushWeakTable(L);
    lua_pushlightuserdata(L, const_cast<void*>(owner));
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_pushvalue(L, index);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

void pushView(lua_State* L, const void* owner, DSLData* view) {
  if (!view || !view->isValid()) {
    lua_pushnil(L);
    return;
  }
  tolua_pushusertype(L, view, DSLDATA_SCRIPT_TYPE);
  adoptView(L, owner, -1);
}

const void* viewOwner(lua_State* L, int index) {
  if (!lua_isuserdata(L, index) || lua_islightuserdata(L, index)) return nullptr;
  if (index < 0) index = lua_gettop(L) + index + 1;
  pushRegistryTable(L, kOwnerKey, true);
  lua_pushvalue(L, index);
  lua_rawget(L, -2);
  // A value without an entry reads as nil, for which lua_touserdata gives null.
  const void* owner = lua_touserdata(L, -1);
  lua_pop(L, 2);
  return owner;
}

void forgetViews(lua_State* L, const void* owner) {
  if (!owner) return;
  int top = lua_gettop(L);
  pushRegistryTable(L, kViewsKey, false);
  lua_pushlightuserdata(L, const_cast<void*>(owner));
  lua_rawget(L, -2);
  if (lua_istable(L, -1)) {
    int views = lua_gettop(L);
    lua_pushnil(L);
    // lua_next needs the previous key on top, and the set must gain no keys during the walk.
    while (lua_next(L, views) != 0) {
      lua_pop(L, 1);  // the key (the view value) stays for lua_next
      engine::script::invalidateValue(L, -1);
    }
  }
  // Only the registry table is kept above the old top; clearing the owner's entry lets a later
  // reader at the same address start with an empty set.
  lua_settop(L, top + 1);
  lua_pushlightuserdata(L, const_cast<void*>(owner));
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_settop(L, top);
}

}  // namespace qzbind
