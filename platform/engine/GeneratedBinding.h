// Included first by every generated script-module source (the generator's
// hooks, cmake/tolua/ScriptModuleHooks.lua, emit the include): the names
// the generated code calls for integers and handler arguments, and the
// allocation macros routed through the ownership record. Hand-written code
// includes ScriptBinding.h instead.
#pragma once

#ifdef TOLUA_RELEASE
#error "script modules are never built with TOLUA_RELEASE: it drops the argument checks"
#endif

#include "platform/engine/ScriptBinding.h"

#include <cstdlib>

#include "platform/engine/ScriptClassCache.h"

typedef engine::script::FunctionArg LUA_FUNCTION;

// A struct result by value (the hooks write it for tolua++'s copy, its
// push and its collection mark): a value copy where the type allows it
// (ScriptBinding.h), each push remembering its value metatable.
#define qzPushValueCopy(L, value, type)                \
  ::engine::script::pushValueCopy(L, value, type, [] { \
    static ::engine::script::ValueTypeSite s_site;     \
    return &s_site;                                    \
  }())

// Each type check remembers the classes that passed it (ScriptClassCache.h).
#define tolua_isusertype(L, lo, type, def, err)              \
  ::engine::script::isUserTypeAt(L, lo, type, def, err, [] { \
    static ::engine::script::TypeCheckSite s_site;           \
    return &s_site;                                          \
  }())

inline int tolua_isinteger(lua_State* L, int lo, int def, tolua_Error* err) {
  return tolua_isnumber(L, lo, def, err);
}
inline engine::script::IntegerArg tolua_tointeger(lua_State* L, int narg, lua_Number def) {
  return engine::script::IntegerArg{tolua_tonumber(L, narg, def)};
}
inline void tolua_pushinteger(lua_State* L, lua_Number value) {
  tolua_pushnumber(L, value);
}
inline int tolua_isintegerarray(lua_State* L, int lo, int dim, int def, tolua_Error* err) {
  return tolua_isnumberarray(L, lo, dim, def, err);
}
inline engine::script::IntegerArg tolua_tofieldinteger(lua_State* L, int lo, int index,
                                                       lua_Number def) {
  return engine::script::IntegerArg{tolua_tofieldnumber(L, lo, index, def)};
}
inline void tolua_pushfieldinteger(lua_State* L, int lo, int index, lua_Number value) {
  tolua_pushfieldnumber(L, lo, index, value);
}

inline int tolua_isfunction(lua_State* L, int lo, int def, tolua_Error* err) {
  if (def && lua_gettop(L) < std::abs(lo)) return 1;
  return engine::LuaStack::isFunction(L, lo, err) ? 1 : 0;
}
inline engine::script::FunctionArg tolua_tofunction(lua_State* L, int narg, int def) {
  (void)def;
  return engine::script::FunctionArg{L, narg};
}

// `new` records the script's ownership; new_local objects and values copied
// by value are owned through their collection mark (the hooks write
// Mtolua_copy for them).
// Object's retain and release as the scripts call them (tolua_outside).
inline void qzScriptRetain(engine::Object* self, lua_State* L) {
  engine::script::scriptRetain(L, self);
}
inline void qzScriptRelease(engine::Object* self, lua_State* L) {
  engine::script::scriptRelease(L, self);
}

#undef Mtolua_new
#define Mtolua_new(EXP) ::engine::script::ownNew(tolua_S, new EXP)
#define Mtolua_copy(EXP) new EXP
#undef Mtolua_delete
#define Mtolua_delete(EXP) ::engine::script::scriptDelete(tolua_S, EXP)
