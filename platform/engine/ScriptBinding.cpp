#include "platform/engine/ScriptBinding.h"

extern "C" {
#include <lauxlib.h>
}

#include <string>

#include "platform/engine/ScriptClassCache.h"

namespace engine {
namespace script {

namespace {

// Registry key of the ownership record: stored pointer -> true.
const char kOwnedKey[] = "engine.owned";
// Registry key of the references scripts took with retain: object -> count.
const char kRetainedKey[] = "engine.retained";

// Pushes the registry table under key, created on first use.
void pushRecord(lua_State* L, const char* key) {
  lua_pushstring(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushstring(L, key);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// The count of script retains of the object; sets it when count >= 0.
int retainedCount(lua_State* L, Object* object, int count = -1) {
  pushRecord(L, kRetainedKey);
  lua_pushlightuserdata(L, object);
  if (count >= 0) {
    if (count == 0) {
      lua_pushnil(L);
    } else {
      lua_pushinteger(L, count);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return count;
  }
  lua_rawget(L, -2);
  int current = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 2);
  return current;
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

// The events tolua++ puts in class tables, with the arguments Lua passes.
struct Event {
  const char* name;
  int minArgs;
  int maxArgs;
};
const Event kEvents[] = {
    {"__index", 2, 2}, {"__newindex", 3, 3}, {"__call", 1, 1000}, {"__gc", 1, 1},
    {"__add", 2, 2},   {"__sub", 2, 2},      {"__mul", 2, 2},     {"__div", 2, 2},
    {"__lt", 2, 2},    {"__le", 2, 2},       {"__eq", 2, 2},
};
constexpr int kEventCount = static_cast<int>(sizeof(kEvents) / sizeof(kEvents[0]));
constexpr int kGcEvent = 3;

// A type of our own: its metatable shows which functions tolua++ uses for
// its events.
const char kEventsType[] = "engine.events";
// Registry key prefix of a value metatable's reference, by type name.
const char kValueTypeKey[] = "engine.value ";

bool isObjectOrTable(lua_State* L, int index) {
  int type = lua_type(L, index);
  return type == LUA_TUSERDATA || type == LUA_TTABLE;
}

// Whether the class table at index 1, or a class it derives from, has a
// setter for the key at index 2 in its ".set" table (a class variable).
bool hasVariableSetter(lua_State* L) {
  const int top = lua_gettop(L);
  bool found = false;
  lua_pushvalue(L, 1);
  for (int depth = 0; depth < 64 && !found; ++depth) {
    lua_pushstring(L, ".set");
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, -2);
      found = !lua_isnil(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (!lua_getmetatable(L, -1)) break;
    lua_remove(L, -2);
  }
  lua_settop(L, top);
  return found;
}

// Upvalues: the original event function, the event's index in kEvents, and
// whether the original has upvalues of its own (then it is called through
// Lua rather than directly).
int guardedEvent(lua_State* L) {
  const Event& event = kEvents[lua_tointeger(L, lua_upvalueindex(2))];
  int top = lua_gettop(L);
  bool ok = top >= event.minArgs && top <= event.maxArgs;
  if (ok) {
    if (event.name[2] == 'g') {  // __gc
      ok = lua_type(L, 1) == LUA_TUSERDATA;
    } else if (event.maxArgs == 2 && event.name[2] != 'i') {  // the operators
      ok = lua_type(L, 1) == LUA_TUSERDATA || lua_type(L, 2) == LUA_TUSERDATA;
    } else {
      ok = isObjectOrTable(L, 1);
    }
  }
  if (!ok) return luaL_error(L, "wrong call of the class event %s", event.name);
  if (event.name[2] == 'n' && lua_type(L, 1) == LUA_TUSERDATA) {
    // A new field of an object goes to a peer table made for it, which its
    // member lookup must know of.
    lua_getfenv(L, 1);
    const void* peer = lua_topointer(L, -1);
    lua_pop(L, 1);
    if (!lua_toboolean(L, lua_upvalueindex(3))) {
      lua_tocfunction(L, lua_upvalueindex(1))(L);  // leaves the object at 1
    } else {
      lua_pushvalue(L, lua_upvalueindex(1));
      lua_insert(L, 1);
      lua_pushvalue(L, 2);
      lua_insert(L, 1);  // the object, kept below the call
      lua_call(L, top, 0);
    }
    lua_getfenv(L, 1);
    const bool changed = lua_topointer(L, -1) != peer;
    lua_pop(L, 1);
    if (changed) detail::notePeer(L, 1);
    return 0;
  }
  if (event.name[2] == 'n' && lua_type(L, 1) == LUA_TTABLE) {
    // A member set on a class table may hide one a class below found higher up.
    detail::forgetInheritedMembers(L);
    // A new member of a class table (no variable of that name to write):
    // the table gets it, as a script expects.
    if (!hasVariableSetter(L)) {
      lua_rawset(L, 1);
      return 0;
    }
  }
  if (!lua_toboolean(L, lua_upvalueindex(3))) {
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, top, LUA_MULTRET);
  return lua_gettop(L);
}

// Replaces tolua++'s event functions in the table on top of the stack; the
// originals are the events of the reference table at index reference.
void guardTable(lua_State* L, int reference) {
  for (int i = 0; i < kEventCount; ++i) {
    lua_pushstring(L, kEvents[i].name);
    lua_rawget(L, -2);
    lua_pushstring(L, kEvents[i].name);
    lua_rawget(L, reference);
    bool original = lua_iscfunction(L, -2) && lua_iscfunction(L, -1) &&
                    lua_tocfunction(L, -2) == lua_tocfunction(L, -1);
    lua_pop(L, 1);
    if (!original) {
      lua_pop(L, 1);
      continue;
    }
    bool hasUpvalues = lua_getupvalue(L, -1, 1) != nullptr;
    if (hasUpvalues) lua_pop(L, 1);
    if (i == 0) {  // __index: with the cache of inherited members
      detail::pushCachedClassIndex(L, -2, hasUpvalues);
      lua_pushstring(L, kEvents[i].name);
      lua_insert(L, -2);
      lua_rawset(L, -3);
      continue;
    }
    lua_pushinteger(L, i);
    lua_pushboolean(L, hasUpvalues ? 1 : 0);
    lua_pushcclosure(L, guardedEvent, 3);
    lua_pushstring(L, kEvents[i].name);
    lua_insert(L, -2);
    lua_rawset(L, -3);
  }
}

}  // namespace

namespace {

// tolua.setpeer, and a note of the object's peer for its member lookup.
int setPeerNoted(lua_State* L) {
  const int top = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  for (int i = 1; i <= top; ++i) lua_pushvalue(L, i);
  lua_call(L, top, LUA_MULTRET);
  const int results = lua_gettop(L) - top;
  if (top >= 1) detail::notePeer(L, 1);
  return results;
}

void notePeersSet(lua_State* L) {
  lua_getglobal(L, "tolua");
  if (lua_istable(L, -1)) {
    lua_pushstring(L, "setpeer");
    lua_rawget(L, -2);
    if (lua_iscfunction(L, -1) && lua_tocfunction(L, -1) != setPeerNoted) {
      lua_pushcclosure(L, setPeerNoted, 1);
      lua_pushstring(L, "setpeer");
      lua_insert(L, -2);
      lua_rawset(L, -3);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
}

}  // namespace

void guardClassEvents(lua_State* L) {
  int top = lua_gettop(L);
  detail::forgetInheritedMembers(L);  // modules opened since may add members
  detail::prepareMemberLookups(L);    // before the walk over the registry
  tolua_usertype(L, kEventsType);
  luaL_getmetatable(L, kEventsType);
  int reference = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1) && !lua_rawequal(L, -1, reference)) {
      guardTable(L, reference);
    }
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  notePeersSet(L);
}

namespace {

// Copies the entries of the table at index from into the table on top.
void copyEntries(lua_State* L, int from) {
  lua_pushnil(L);
  while (lua_next(L, from) != 0) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, -4);
  }
}

// Makes the value metatable of the type and leaves it on top (true), or
// leaves nothing (false: no such type).
bool makeValueMetatable(lua_State* L, const char* typeName) {
  const int top = lua_gettop(L);
  luaL_getmetatable(L, typeName);
  if (!lua_istable(L, -1)) {
    lua_settop(L, top);
    return false;
  }
  const int cls = top + 1;
  tolua_usertype(L, kEventsType);
  luaL_getmetatable(L, kEventsType);
  const int reference = top + 2;
  lua_newtable(L);
  const int value = top + 3;
  // The class's events, the same functions (operators compare as the
  // class's), except the collection.
  for (int i = 1; i < kEventCount; ++i) {
    if (i == kGcEvent) continue;
    lua_pushstring(L, kEvents[i].name);
    lua_pushvalue(L, -1);
    lua_rawget(L, cls);
    lua_rawset(L, value);
  }
  // The lookup of members, with its own cache, on tolua++'s.
  lua_pushstring(L, kEvents[0].name);
  lua_pushstring(L, kEvents[0].name);
  lua_rawget(L, reference);
  detail::pushCachedClassIndex(L, value, false);
  lua_rawset(L, value);
  // The values of the class by pointer (tolua.cast of a copy finds it),
  // and its collect hook as scripts reach it through the metatable.
  for (const char* name : {"tolua_ubox", ".collector"}) {
    lua_pushstring(L, name);
    lua_pushvalue(L, -1);
    lua_rawget(L, cls);
    lua_rawset(L, value);
  }
  // The type's name, and the types it passes checks for: the class's and
  // the class itself.
  lua_pushvalue(L, value);
  lua_pushstring(L, typeName);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushstring(L, "tolua_super");
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    const int supers = lua_gettop(L);
    lua_pushvalue(L, value);
    lua_newtable(L);
    lua_pushvalue(L, cls);
    lua_rawget(L, supers);
    if (lua_istable(L, -1)) {
      lua_insert(L, -2);
      copyEntries(L, lua_gettop(L) - 1);
      lua_remove(L, -2);
    } else {
      lua_pop(L, 1);
    }
    lua_pushstring(L, typeName);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_rawset(L, supers);
  }
  lua_pushvalue(L, cls);
  lua_setmetatable(L, value);
  lua_pushvalue(L, value);
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
  return true;
}

}  // namespace

namespace {

// The registry reference kept under key (a number), or LUA_NOREF.
int storedRef(lua_State* L, const std::string& key) {
  lua_getfield(L, LUA_REGISTRYINDEX, key.c_str());
  const int ref =
      lua_type(L, -1) == LUA_TNUMBER ? static_cast<int>(lua_tointeger(L, -1)) : LUA_NOREF;
  lua_pop(L, 1);
  return ref;
}

// A reference to the value on top (popped), kept under key.
int storeRef(lua_State* L, const std::string& key) {
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushinteger(L, ref);
  lua_setfield(L, LUA_REGISTRYINDEX, key.c_str());
  return ref;
}

}  // namespace

bool pushValueMetatable(lua_State* L, const char* typeName, ValueTypeSite* site) {
  const unsigned epoch = scriptStateEpoch();
  if (site->state == L && site->epoch == epoch) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, site->ref);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
  }
  const std::string key = std::string(kValueTypeKey) + typeName;
  int ref = storedRef(L, key);
  int ubox = storedRef(L, key + " ubox");
  if (ref == LUA_NOREF) {
    if (!makeValueMetatable(L, typeName)) return false;
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, -2);
    ubox = lua_istable(L, -1) ? storeRef(L, key + " ubox") : LUA_NOREF;
    if (ubox == LUA_NOREF) lua_pop(L, 1);
    ref = storeRef(L, key);
  }
  site->state = L;
  site->epoch = epoch;
  site->ref = ref;
  site->ubox = ubox;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  return true;
}

void finishValueCopy(lua_State* L, void* copy, const ValueTypeSite* site) {
  lua_pushvalue(L, LUA_REGISTRYINDEX);  // tolua++'s "no peer"
  lua_setfenv(L, -2);
  if (site->ubox == LUA_NOREF) return;
  lua_rawgeti(L, LUA_REGISTRYINDEX, site->ubox);
  lua_pushlightuserdata(L, copy);
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

bool isValueCopy(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) <= sizeof(void*)) return false;
  void* block = lua_touserdata(L, index);
  return *static_cast<void**>(block) == static_cast<char*>(block) + sizeof(void*);
}

void endValueCopy(lua_State* L, void* pointer) {
  releaseOwnership(L, pointer);  // tolua.takeownership may have marked it
  invalidateValue(L, 1);
}

void markOwned(lua_State* L, void* pointer) {
  if (!pointer) return;
  pushRecord(L, kOwnedKey);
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

void scriptRetain(lua_State* L, Object* object) {
  if (!object) return;
  retainedCount(L, object, retainedCount(L, object) + 1);
  object->retain();
}

void scriptRelease(lua_State* L, Object* object) {
  if (!object) return;
  int count = retainedCount(L, object);
  if (count <= 0) {
    tolua_error(L, "release without a retain by the script in function 'release'", nullptr);
    return;
  }
  retainedCount(L, object, count - 1);
  object->release();
}

void forgetScriptReferences(lua_State* L, Object* object) {
  if (object) retainedCount(L, object, 0);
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

void invalidatePointerValue(lua_State* L, void* pointer, const char* typeName) {
  if (!L || !pointer || !typeName) return;
  const int top = lua_gettop(L);
  // tolua++ keeps the value in the ubox of the type's hierarchy or in the
  // registry's.
  luaL_getmetatable(L, typeName);
  if (lua_istable(L, -1)) {
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      lua_pushlightuserdata(L, pointer);
      lua_rawget(L, -2);
      if (lua_isuserdata(L, -1)) invalidateValue(L, -1);
    }
  }
  lua_settop(L, top);
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_ubox");
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, pointer);
    lua_rawget(L, -2);
    if (lua_isuserdata(L, -1)) invalidateValue(L, -1);
  }
  lua_settop(L, top);
}

}  // namespace script
}  // namespace engine
