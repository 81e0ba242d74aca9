#include "platform/engine/ScriptClassCache.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include <initializer_list>

namespace engine {
namespace script {
namespace detail {

namespace {

// Upvalues of the walk (a C closure).
constexpr int kOriginal = 1;     // tolua++'s event function
constexpr int kHasUpvalues = 2;  // whether it has upvalues of its own
constexpr int kClass = 3;        // the class table the closure serves
constexpr int kOwners = 4;       // key -> the class table holding it; [1] its generation
constexpr int kState = 5;        // the state's record: [1] the generation of class tables

// Registry keys: the state's record, the objects that may have a peer
// table (weak keys), and the maker of the lookups.
const char kStateKey[] = "engine.members";
const char kPeersKey[] = "engine.peers";
const char kLookupKey[] = "engine.memberlookup";

// The lookup each class's __index is: what the cache knows, read in Lua
// (which LuaJIT compiles into the caller), and the walk for the rest.
const char kLookupSource[] = R"(
local type, getmetatable, rawget, select, byte = type, getmetatable, rawget, select, string.byte
-- Whether the key may read as a number (tolua++ reads those as an index),
-- without tonumber, which LuaJIT does not compile: a sign, a digit, a dot
-- or a space first, or "inf" or "nan" in any case. The walk decides those.
local function numeric(key)
  local a, b, c = byte(key, 1, 3)
  if a == nil or a <= 57 then return true end  -- "", spaces, signs, dots, digits
  if (a == 105 or a == 73) and (b == 110 or b == 78) and (c == 102 or c == 70) then return true end
  return (a == 110 or a == 78) and (b == 97 or b == 65) and (c == 110 or c == 78)
end
local function member(class, owners, state, key)
  local value = rawget(class, key)
  if value == nil and owners[1] == state[1] then
    local owner = owners[key]
    if owner ~= nil then value = rawget(owner, key) end
  end
  return value
end
return function(class, owners, state, peers, walk, missed)
  return function(...)
    local object, key = ...
    if type(object) == "userdata" and type(key) == "string" and select("#", ...) == 2 and
       getmetatable(object) == class and not numeric(key) then
      local peer, value = peers[object], nil
      if peer == nil then
        value = member(class, owners, state, key)
      elseif getmetatable(peer) == nil then
        value = rawget(peer, key)
        if value == nil then value = member(class, owners, state, key) end
      else
        return walk(object, key)
      end
      if value ~= nil then return value end
      return missed(object, key)  -- what the walk finds, without the above again
    end
    return walk(...)
  end
end
)";

// Pushes the registry table under key, made on first use (with the weak
// mode when given).
void pushRegistryTable(lua_State* L, const char* key, const char* mode = nullptr) {
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  if (mode != nullptr) {
    lua_newtable(L);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
  } else {
    lua_pushinteger(L, 0);
    lua_rawseti(L, -2, 1);
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, key);
}

// Whether the owners were found in the state's current generation.
bool isCurrent(lua_State* L) {
  lua_rawgeti(L, lua_upvalueindex(kOwners), 1);
  lua_rawgeti(L, lua_upvalueindex(kState), 1);
  const bool current = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return current;
}

// A key the cache serves: a name, not a number (tolua++ reads numbers and
// numeric strings as an index of the object).
bool isNameKey(lua_State* L) {
  return lua_type(L, 2) == LUA_TSTRING && !lua_isnumber(L, 2);
}

// For an object of the closure's class (and a peer table without a
// metatable, if any): the member as its peer table, the class or the cache
// knows it, pushed on top (true); otherwise false with
// the stack as it came (obj, key). Fixed slots, no moves: 3 the peer, 4 the
// class, 5 its entry, 6 the owner, 7 the owner's entry.
bool findCached(lua_State* L, bool* pPlain) {
  *pPlain = false;
  lua_getfenv(L, 1);
  if (!lua_getmetatable(L, 1) || !lua_rawequal(L, 4, lua_upvalueindex(kClass))) {
    lua_settop(L, 2);
    return false;
  }
  if (!lua_rawequal(L, 3, TOLUA_NOPEER)) {
    // The peer table first; one with a metatable of its own is tolua++'s to
    // read (once).
    if (!lua_istable(L, 3) || lua_getmetatable(L, 3)) {
      lua_settop(L, 2);
      return false;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, 3);
    if (!lua_isnil(L, -1)) {
      lua_replace(L, 4);
      lua_settop(L, 4);
      return true;
    }
    lua_pop(L, 1);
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
    // Emptied in place: the Lua half of the lookup reads the same table.
    lua_pushnil(L);
    while (lua_next(L, lua_upvalueindex(kOwners)) != 0) {
      lua_pop(L, 1);
      lua_pushvalue(L, -1);
      lua_pushnil(L);
      lua_rawset(L, lua_upvalueindex(kOwners));
    }
    lua_rawgeti(L, lua_upvalueindex(kState), 1);
    lua_rawseti(L, lua_upvalueindex(kOwners), 1);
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

// The walk: every lookup the Lua half does not answer, with the checks of
// a direct call.
// The walk of the classes on copies of the arguments (obj, key), which
// stay below its result, and a note of where it found the member.
int walkAndRemember(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(kOriginal));
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 1);
  remember(L, 3);
  return 1;
}

int walkIndex(lua_State* L) {
  const int top = lua_gettop(L);
  const int type = top >= 1 ? lua_type(L, 1) : LUA_TNONE;
  if (top != 2 || (type != LUA_TUSERDATA && type != LUA_TTABLE))
    return luaL_error(L, "wrong call of the class event %s", "__index");
  bool cached = false;
  if (type == LUA_TUSERDATA && isNameKey(L)) {
    if (findCached(L, &cached)) return 1;
  }
  if (cached) return walkAndRemember(L);  // the peer table had nothing
  if (!lua_toboolean(L, lua_upvalueindex(kHasUpvalues)))
    return lua_tocfunction(L, lua_upvalueindex(kOriginal))(L);
  lua_pushvalue(L, lua_upvalueindex(kOriginal));
  lua_insert(L, 1);
  lua_call(L, top, 1);
  return 1;
}

// The walk after the Lua half found nothing where findCached would look
// (an object of the class, a name, a peer table without a metatable if
// any): the same walk and note, without those lookups again.
int walkMissed(lua_State* L) {
  if (lua_gettop(L) != 2 || lua_type(L, 1) != LUA_TUSERDATA || !isNameKey(L)) return walkIndex(L);
  return walkAndRemember(L);
}

// Pushes the maker of the Lua half, compiled once per state (nil when it
// cannot be).
void pushLookupMaker(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kLookupKey);
  if (lua_isfunction(L, -1)) return;
  lua_pop(L, 1);
  if (luaL_loadbuffer(L, kLookupSource, sizeof(kLookupSource) - 1, "=member lookup") != 0 ||
      lua_pcall(L, 0, 1, 0) != 0 || !lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kLookupKey);
}

}  // namespace

void pushCachedClassIndex(lua_State* L, int classIndex, bool hasUpvalues) {
  if (classIndex < 0) classIndex = lua_gettop(L) + classIndex + 1;
  const int original = lua_gettop(L);
  pushLookupMaker(L);
  lua_pushvalue(L, classIndex);
  lua_newtable(L);  // the owners
  const int owners = lua_gettop(L);
  pushRegistryTable(L, kStateKey);
  const int state = owners + 1;
  lua_rawgeti(L, state, 1);
  lua_rawseti(L, owners, 1);
  pushRegistryTable(L, kPeersKey, "kv");
  for (lua_CFunction walk : {walkIndex, walkMissed}) {
    lua_pushvalue(L, original);
    lua_pushboolean(L, hasUpvalues ? 1 : 0);
    lua_pushvalue(L, classIndex);
    lua_pushvalue(L, owners);
    lua_pushvalue(L, state);
    lua_pushcclosure(L, walk, 5);
  }
  if (lua_isnil(L, original + 1)) {
    lua_pop(L, 1);
    lua_replace(L, original);  // the walk alone
  } else {
    lua_call(L, 6, 1);
    lua_replace(L, original);
  }
  lua_settop(L, original);
}

void prepareMemberLookups(lua_State* L) {
  pushRegistryTable(L, kStateKey);
  pushRegistryTable(L, kPeersKey, "kv");
  pushLookupMaker(L);
  lua_pop(L, 3);
}

void forgetInheritedMembers(lua_State* L) {
  pushRegistryTable(L, kStateKey);
  lua_rawgeti(L, -1, 1);
  const lua_Integer generation = lua_tointeger(L, -1) + 1;
  lua_pop(L, 1);
  lua_pushinteger(L, generation);
  lua_rawseti(L, -2, 1);
  lua_pop(L, 1);
}

void notePeer(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return;
  if (index < 0) index = lua_gettop(L) + index + 1;
  pushRegistryTable(L, kPeersKey, "kv");
  lua_pushvalue(L, index);
  lua_getfenv(L, index);
  if (lua_rawequal(L, -1, TOLUA_NOPEER) || !lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  lua_rawset(L, -3);
  lua_pop(L, 1);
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
