#include "platform/engine/ScriptClassCache.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

namespace engine {
namespace script {
namespace detail {

namespace {

// Upvalues of the closure.
constexpr int kOriginal = 1;     // tolua++'s event function
constexpr int kHasUpvalues = 2;  // whether it has upvalues of its own
constexpr int kClass = 3;        // the class table the closure serves
constexpr int kOwners = 4;       // key -> the class table holding it
constexpr int kGeneration = 5;   // the generation kOwners was filled in

// Bumped whenever a class table may have changed: every cache made in an
// older generation is empty. The script states live on the main thread.
lua_Integer s_nGeneration = 0;

bool isCurrent(lua_State* L) {
  return lua_tointeger(L, lua_upvalueindex(kGeneration)) == s_nGeneration;
}

// A key the cache serves: a name, not a number (tolua++ reads numbers and
// numeric strings as an index of the object).
bool isNameKey(lua_State* L) {
  return lua_type(L, 2) == LUA_TSTRING && !lua_isnumber(L, 2);
}

// For a plain object (no peer table) of the closure's class: the member
// as the class or the cache knows it, pushed on top (true); otherwise false
// with the stack as it came (obj, key). Fixed slots, no moves: 3 the peer,
// 4 the class, 5 its entry, 6 the owner, 7 the owner's entry.
bool findCached(lua_State* L, bool* pPlain) {
  *pPlain = false;
  lua_getfenv(L, 1);
  if (!lua_rawequal(L, 3, TOLUA_NOPEER) || !lua_getmetatable(L, 1) ||
      !lua_rawequal(L, 4, lua_upvalueindex(kClass))) {
    lua_settop(L, 2);
    return false;
  }
  *pPlain = true;
  lua_pushvalue(L, 2);
  lua_rawget(L, 4);
  if (!lua_isnil(L, 5)) return true;  // the class's own entry comes first
  if (isCurrent(L)) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(kOwners));
    if (lua_istable(L, 6)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, 6);
      if (!lua_isnil(L, 7)) return true;
    }
  }
  lua_settop(L, 2);
  return false;
}

// After the walk found the value at index result: remembers the base class
// table holding it, when it is a plain entry there and no class below
// holds the key as a variable.
void remember(lua_State* L, int result) {
  if (lua_isnil(L, result)) return;
  if (!isCurrent(L)) {
    lua_newtable(L);
    lua_replace(L, lua_upvalueindex(kOwners));
    lua_pushinteger(L, s_nGeneration);
    lua_replace(L, lua_upvalueindex(kGeneration));
  }
  const int top = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(kClass));
  bool own = true;
  while (true) {
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) {
      if (!own && lua_rawequal(L, -1, result)) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);
        lua_rawset(L, lua_upvalueindex(kOwners));
      }
      break;
    }
    lua_pop(L, 1);
    lua_pushstring(L, ".get");
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, -2);
      if (!lua_isnil(L, -1)) break;  // a variable: read through its getter every time
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (!lua_getmetatable(L, -1)) break;
    lua_remove(L, -2);
    own = false;
  }
  lua_settop(L, top);
}

int cachedClassIndex(lua_State* L) {
  const int top = lua_gettop(L);
  const int type = top >= 1 ? lua_type(L, 1) : LUA_TNONE;
  if (top != 2 || (type != LUA_TUSERDATA && type != LUA_TTABLE))
    return luaL_error(L, "wrong call of the class event %s", "__index");
  bool cached = false;
  if (type == LUA_TUSERDATA && isNameKey(L)) {
    if (findCached(L, &cached)) return 1;
  }
  if (cached) {
    // The walk on copies of the arguments, which stay below its result.
    lua_pushvalue(L, lua_upvalueindex(kOriginal));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    remember(L, 3);
    return 1;
  }
  if (!lua_toboolean(L, lua_upvalueindex(kHasUpvalues)))
    return lua_tocfunction(L, lua_upvalueindex(kOriginal))(L);
  lua_pushvalue(L, lua_upvalueindex(kOriginal));
  lua_insert(L, 1);
  lua_call(L, top, 1);
  return 1;
}

}  // namespace

void pushCachedClassIndex(lua_State* L, int classIndex, bool hasUpvalues) {
  if (classIndex < 0) classIndex = lua_gettop(L) + classIndex + 1;
  lua_pushboolean(L, hasUpvalues ? 1 : 0);
  lua_pushvalue(L, classIndex);
  lua_newtable(L);
  lua_pushinteger(L, s_nGeneration);
  lua_pushcclosure(L, cachedClassIndex, 5);  // takes the original below
}

void forgetInheritedMembers() {
  ++s_nGeneration;
}

}  // namespace detail

namespace {
// Bumped when a state may have closed: the sites' entries of older epochs
// are stale (a new state may reuse the addresses of the old one).
unsigned s_nTypeEpoch = 1;
}  // namespace

void forgetPassedTypeChecks() {
  ++s_nTypeEpoch;
}

unsigned scriptStateEpoch() {
  return s_nTypeEpoch;
}

int isUserTypeAt(lua_State* L, int lo, const char* type, int def, tolua_Error* err,
                 TypeCheckSite* site) {
  const void* table = nullptr;
  if (lua_type(L, lo) == LUA_TUSERDATA && lua_getmetatable(L, lo)) {
    table = lua_topointer(L, -1);
    lua_pop(L, 1);
    for (const TypeCheckSite::Entry& e : site->entries) {
      if (e.table == table && e.state == L && e.epoch == s_nTypeEpoch) return 1;
    }
  }
  if (!tolua_isusertype(L, lo, type, def, err)) return 0;
  if (table != nullptr) {
    TypeCheckSite::Entry& e = site->entries[site->next];
    site->next = (site->next + 1) % TypeCheckSite::kEntries;
    e.state = L;
    e.table = table;
    e.epoch = s_nTypeEpoch;
  }
  return 1;
}

}  // namespace script
}  // namespace engine
