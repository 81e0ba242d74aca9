// Two caches of the generated bindings' work on class tables.
//
// The member lookup with a cache of inherited members, used by
// guardClassEvents in place of tolua++'s __index of each class table.
//
// tolua++ finds a member of an object by walking its class tables from its
// own class up to the root, at every level the member itself and then the
// level's ".get" table; a member of a base class several levels up costs a
// walk on every call. The cache remembers, per class, in which class table
// an inherited member was found (for members found as plain entries of a
// base class, never for variables read through ".get", numeric keys or
// objects with a peer table), and a later lookup reads that table's entry
// again directly:
//  - an entry of the object's own class, or of its peer table, is found
//    first, as in tolua++;
//  - a base class's entry replaced or removed by a script is read as it is
//    now (a removed one falls back to the walk);
//  - the caches of a state are emptied when one of its class tables gets a
//    member through the class events' __newindex and when modules open
//    (guardClassEvents), which is when variables (".get") come. An entry
//    set raw (rawset, lua_rawset) on a class between an object's class and
//    the one its member was found in is seen only once the caches are
//    emptied next (checking the classes between on every lookup would cost
//    what the cache saves).
// What the cache knows is read by a small Lua function (LuaJIT compiles it
// into the calling script, no C call); everything else (the walk, variables,
// peers, numeric keys, direct calls of __index with other arguments) goes
// to the C closure as before. That function knows which objects may have a
// peer table from the places tolua++ gives one: an assignment of a new
// field to an object (the guarded __newindex) and tolua.setpeer (wrapped by
// guardClassEvents).
//
// The type check of an argument (isUserTypeAt, which generated code calls
// for tolua_isusertype): tolua++ answers a check for a base class of the
// object's class by looking the class's name and base classes up on every
// call. Each check in the generated code (a site) remembers the last few
// class tables of the states that passed it, and answers a full userdata
// of one of them at once; a check that fails, or any other value, always
// asks tolua++. Whether an object's class is the site's type depends only
// on its class table, which lives as long as its state (base classes are
// never taken away). The remembered tables are forgotten whenever a script
// state opens or closes (LuaStack), as a new state may reuse addresses.
#pragma once

struct lua_State;
struct tolua_Error;

namespace engine {
namespace script {
namespace detail {

// Pushes the __index closure of the class table at index classIndex in
// place of the original event function on top of the stack; hasUpvalues
// says whether the original has upvalues of its own (then it is called
// through Lua). A call with other arguments than Lua passes (an object or
// a table, and a key) is a Lua error, as for the other guarded events.
void pushCachedClassIndex(lua_State* L, int classIndex, bool hasUpvalues);

// Makes what the state's member lookups share (registry entries), before
// pushCachedClassIndex runs while the registry is walked.
void prepareMemberLookups(lua_State* L);

// Empties every cache of inherited members of the state (a class table
// changed).
void forgetInheritedMembers(lua_State* L);

// Records whether the object at index (a full userdata) now has a peer
// table, after something may have given it one or taken it away.
void notePeer(lua_State* L, int index);

}  // namespace detail

// The passed checks of one site.
struct TypeCheckSite {
  static constexpr int kEntries = 4;
  struct Entry {
    lua_State* state = nullptr;
    const void* table = nullptr;
    unsigned epoch = 0;
  };
  Entry entries[kEntries];
  int next = 0;
};

// tolua_isusertype through the site's passed checks.
int isUserTypeAt(lua_State* L, int lo, const char* type, int def, tolua_Error* err,
                 TypeCheckSite* site);
// Forgets the passed checks of every site (a state opened or closed).
void forgetPassedTypeChecks();
// Which states may be alive: changes whenever a state opens or closes, so
// that anything remembered with an older one is stale (also the value
// types' push sites, ScriptBinding.h).
unsigned scriptStateEpoch();

}  // namespace script
}  // namespace engine
