#include "platform/engine/LuaStack.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <tolua++.h>

#include <cstring>
#include <memory>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Object.h"
#include "platform/engine/ScriptClassCache.h"
#include "platform/engine/ScriptBinding.h"

#include "platform/engine/EngineScriptModule.h"

namespace engine {

namespace {

// Registry key of the identity table: unique id -> script value (weak values).
const char kIdentityKey[] = "engine.identity";

void pushIdentityTable(lua_State* L) {
  lua_pushstring(L, kIdentityKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// Registry key of the class table: unique id -> the class name of the
// object's value. Identity values are weak: one the collector took is made
// again with that class, so a later push as a base class (a tap's sender
// as an "Object") still reaches the methods of the object's own class.
const char kClassKey[] = "engine.classes";

void pushClassTable(lua_State* L) {
  lua_pushstring(L, kClassKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// Whether tolua++ knows `base` as `name` or one of its base classes.
bool isClassOrBase(lua_State* L, const char* name, const char* base) {
  if (std::strcmp(name, base) == 0) return true;
  int top = lua_gettop(L);
  bool found = false;
  luaL_getmetatable(L, name);
  if (lua_istable(L, -1)) {
    lua_pushstring(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, -2);
      lua_rawget(L, -2);
      if (lua_istable(L, -1)) {
        lua_pushstring(L, base);
        lua_rawget(L, -2);
        found = lua_toboolean(L, -1) != 0;
      }
    }
  }
  lua_settop(L, top);
  return found;
}

// Pushes the object's value under the remembered class when `typeName`
// is that class or one of its bases, else under `typeName`; then
// remembers the class the value has.
void pushWithClass(lua_State* L, Object* object, const char* typeName) {
  pushClassTable(L);
  lua_pushnumber(L, object->getID());
  lua_rawget(L, -2);
  const char* remembered = lua_tostring(L, -1);
  const char* name = remembered && isClassOrBase(L, remembered, typeName) ? remembered : typeName;
  const int top = lua_gettop(L);
  tolua_pushusertype(L, object, name);
  if (lua_gettop(L) == top) lua_pushnil(L);  // a class tolua++ does not know
  lua_replace(L, -2);                        // the class table, the value
  if (lua_isuserdata(L, -1)) {
    lua_pushnumber(L, object->getID());
    tolua_typename(L, -2);
    lua_rawset(L, -4);
  }
  lua_remove(L, -2);
}

// Message handler of protected calls: the error with a traceback.
int traceback(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  luaL_traceback(L, L, message ? message : "(error object is not a string)", 1);
  return 1;
}

// package.loaders entry: "a.b" -> "a/b.lua" through the file utilities.
int fileUtilsLoader(lua_State* L) {
  std::string name = luaL_checkstring(L, 1);
  for (char& c : name) {
    if (c == '.') c = '/';
  }
  std::string file = name + ".lua";
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> data(
      FileUtils::sharedFileUtils()->getFileData(file.c_str(), "rb", &size));
  if (!data) {
    lua_pushfstring(L, "\n\tno file '%s' through the search paths", file.c_str());
    return 1;
  }
  std::string chunk = "@" + file;
  if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data.get()), size, chunk.c_str()) != 0) {
    return lua_error(L);  // a syntax error in a found module
  }
  return 1;
}

void addLoader(lua_State* L) {
  lua_getglobal(L, "package");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_getfield(L, -1, "loaders");
  if (lua_istable(L, -1)) {
    // Second place: after the preload table, before the file system ones.
    int n = static_cast<int>(lua_objlen(L, -1));
    for (int i = n; i >= 2; --i) {
      lua_rawgeti(L, -1, i);
      lua_rawseti(L, -2, i + 1);
    }
    lua_pushcfunction(L, fileUtilsLoader);
    lua_rawseti(L, -2, 2);
  }
  lua_pop(L, 2);
}

}  // namespace

LuaStack* LuaStack::create() {
  LuaStack* stack = new LuaStack();
  if (!stack->init()) {
    delete stack;
    return nullptr;
  }
  return stack;
}

bool LuaStack::init() {
  m_pState = luaL_newstate();
  if (!m_pState) {
    engineLog(kLogError, "lua: cannot create a state");
    return false;
  }
  lua_State* L = m_pState;
  luaL_openlibs(L);
  tolua_open(L);
  // The identity table with weak values.
  lua_pushstring(L, kIdentityKey);
  lua_newtable(L);
  lua_newtable(L);
  lua_pushstring(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushstring(L, kClassKey);
  lua_newtable(L);
  lua_rawset(L, LUA_REGISTRYINDEX);
  script::forgetPassedTypeChecks();
  tolua_engine_open(L);
  script::guardClassEvents(L);
  addLoader(L);
  return true;
}

LuaStack::~LuaStack() {
  m_bClosing = true;
  if (m_pState) lua_close(m_pState);
  script::forgetPassedTypeChecks();  // a new state may reuse its addresses
}

void LuaStack::clean() {
  // While a script runs, the stack below is the frame of the member it
  // called, which may be reaching a handler now and still reads its
  // arguments; the handler calls leave that frame as they found it.
  lua_Debug running;
  if (lua_getstack(m_pState, 0, &running) != 0) return;
  lua_settop(m_pState, 0);
}
int LuaStack::getTop() const {
  return lua_gettop(m_pState);
}

void LuaStack::pushInt(int value) {
  lua_pushinteger(m_pState, value);
}
void LuaStack::pushFloat(float value) {
  lua_pushnumber(m_pState, value);
}
void LuaStack::pushBoolean(bool value) {
  lua_pushboolean(m_pState, value ? 1 : 0);
}
void LuaStack::pushNil() {
  lua_pushnil(m_pState);
}
void LuaStack::pushLightUserdata(void* pointer) {
  lua_pushlightuserdata(m_pState, pointer);
}

void LuaStack::pushString(const char* value) {
  if (value) {
    lua_pushstring(m_pState, value);
  } else {
    lua_pushnil(m_pState);
  }
}

void LuaStack::pushString(const char* value, int length) {
  if (value && length >= 0) {
    lua_pushlstring(m_pState, value, static_cast<size_t>(length));
  } else {
    lua_pushnil(m_pState);
  }
}

void LuaStack::pushObject(Object* object, const char* typeName) {
  pushEngineObject(m_pState, object, typeName);
}

void LuaStack::pushEngineObject(lua_State* L, Object* object, const char* typeName) {
  if (!object || !typeName) {
    lua_pushnil(L);
    return;
  }
  pushIdentityTable(L);
  lua_pushnumber(L, object->getID());
  lua_rawget(L, -2);
  if (lua_isuserdata(L, -1) && *static_cast<void**>(lua_touserdata(L, -1)) == object) {
    lua_pop(L, 1);
    // The same value; tolua++ finds it by pointer and may give it a more
    // derived type.
    pushWithClass(L, object, typeName);
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  pushWithClass(L, object, typeName);
  lua_pushnumber(L, object->getID());
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);  // identity[id] = value
  lua_remove(L, -2);
  object->m_nLuaID = static_cast<int>(object->getID());
}

void LuaStack::removeScriptObjectByObject(Object* object) {
  if (!object || !m_pState || m_bClosing) return;
  lua_State* L = m_pState;
  int top = lua_gettop(L);
  pushIdentityTable(L);
  lua_pushnumber(L, object->getID());
  lua_rawget(L, -2);
  if (lua_isuserdata(L, -1) && *static_cast<void**>(lua_touserdata(L, -1)) == object) {
    // Later member calls find no object; a new object at the same address
    // gets a value of its own and no collector runs for this one.
    script::invalidateValue(L, -1);
  }
  lua_pop(L, 1);
  lua_pushnumber(L, object->getID());
  lua_pushnil(L);
  lua_rawset(L, -3);
  pushClassTable(L);
  lua_pushnumber(L, object->getID());
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_settop(L, top);
  script::releaseOwnership(L, object);  // gone, whoever destroyed it
  script::forgetScriptReferences(L, object);
  object->m_nLuaID = 0;
}

void LuaStack::pushLuaValue(const LuaValue& value) {
  switch (value.getType()) {
    case LuaValue::kTypeInt:
      pushInt(value.intValue());
      break;
    case LuaValue::kTypeFloat:
      pushFloat(value.floatValue());
      break;
    case LuaValue::kTypeBoolean:
      pushBoolean(value.booleanValue());
      break;
    case LuaValue::kTypeString:
      pushString(value.stringValue().c_str(), static_cast<int>(value.stringValue().size()));
      break;
    case LuaValue::kTypeDict:
      pushLuaValueDict(value.dictValue());
      break;
    case LuaValue::kTypeArray:
      pushLuaValueArray(value.arrayValue());
      break;
    case LuaValue::kTypeObject:
      pushObject(value.objectValue(), value.objectTypeName().c_str());
      break;
  }
}

void LuaStack::pushLuaValueDict(const LuaValueDict& dict) {
  lua_newtable(m_pState);
  for (const auto& entry : dict) {
    lua_pushlstring(m_pState, entry.first.data(), entry.first.size());
    pushLuaValue(entry.second);
    lua_rawset(m_pState, -3);
  }
}

void LuaStack::pushLuaValueArray(const LuaValueArray& array) {
  lua_newtable(m_pState);
  int index = 1;
  for (const LuaValue& v : array) {
    pushLuaValue(v);
    lua_rawseti(m_pState, -2, index++);
  }
}

int LuaStack::protectedCall(int numArgs, int numResults) {
  lua_State* L = m_pState;
  int functionIndex = lua_gettop(L) - numArgs;
  lua_pushcfunction(L, traceback);
  lua_insert(L, functionIndex);
  int status = lua_pcall(L, numArgs, numResults, functionIndex);
  lua_remove(L, functionIndex);
  if (status != 0) {
    const char* message = lua_tostring(L, -1);
    engineLog(kLogError, "[LUA ERROR] %s", message ? message : "(no message)");
    lua_pop(L, 1);
  }
  return status;
}

int LuaStack::executeFunctionByHandler(int handler, int numArgs) {
  lua_State* L = m_pState;
  if (numArgs < 0 || numArgs > lua_gettop(L)) numArgs = lua_gettop(L) < 0 ? 0 : lua_gettop(L);
  int base = lua_gettop(L) - numArgs;  // the arguments start above this
  pushFunctionByHandler(L, handler);
  if (!lua_isfunction(L, -1)) {
    engineLog(kLogError, "[LUA ERROR] no function behind handler %d", handler);
    lua_settop(L, base);
    return 0;
  }
  lua_insert(L, base + 1);
  if (protectedCall(numArgs, 1) != 0) {
    lua_settop(L, base);
    return 0;
  }
  int result = 0;
  if (lua_isnumber(L, -1)) {
    result = static_cast<int>(lua_tointeger(L, -1));
  } else if (lua_isboolean(L, -1)) {
    result = lua_toboolean(L, -1);
  }
  lua_settop(L, base);
  return result;
}

int LuaStack::executeString(const char* code) {
  if (!code) return 1;
  if (luaL_loadstring(m_pState, code) != 0) {
    engineLog(kLogError, "[LUA ERROR] %s", lua_tostring(m_pState, -1));
    lua_pop(m_pState, 1);
    return 1;
  }
  return protectedCall(0, 0) == 0 ? 0 : 1;
}

int LuaStack::executeScriptFile(const char* fileName) {
  if (!fileName) return 1;
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> data(
      FileUtils::sharedFileUtils()->getFileData(fileName, "rb", &size));
  if (!data) {
    engineLog(kLogError, "[LUA ERROR] cannot read script %s", fileName);
    return 1;
  }
  std::string chunk = std::string("@") + fileName;
  if (luaL_loadbuffer(m_pState, reinterpret_cast<const char*>(data.get()), size, chunk.c_str()) !=
      0) {
    engineLog(kLogError, "[LUA ERROR] %s", lua_tostring(m_pState, -1));
    lua_pop(m_pState, 1);
    return 1;
  }
  return protectedCall(0, 0) == 0 ? 0 : 1;
}

int LuaStack::executeGlobalFunction(const char* name, int numArgs) {
  lua_State* L = m_pState;
  int base = lua_gettop(L) - numArgs;
  lua_getglobal(L, name ? name : "");
  if (!lua_isfunction(L, -1)) {
    engineLog(kLogError, "[LUA ERROR] no global function %s", name ? name : "(null)");
    lua_settop(L, base);
    return 0;
  }
  lua_insert(L, base + 1);
  if (protectedCall(numArgs, 1) != 0) {
    lua_settop(L, base);
    return 0;
  }
  int result = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : lua_toboolean(L, -1);
  lua_settop(L, base);
  return result;
}

void LuaStack::removeScriptHandler(int handler) {
  unrefFunction(m_pState, handler);
}

int LuaStack::refFunction(lua_State* L, int index) {
  if (!lua_isfunction(L, index)) return 0;
  lua_pushvalue(L, index);
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  return ref > 0 ? ref : 0;
}

void LuaStack::unrefFunction(lua_State* L, int handler) {
  if (handler > 0) luaL_unref(L, LUA_REGISTRYINDEX, handler);
}

void LuaStack::pushFunctionByHandler(lua_State* L, int handler) {
  if (handler <= 0) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
}

bool LuaStack::isFunction(lua_State* L, int index, tolua_Error* error) {
  if (lua_isfunction(L, index)) return true;
  if (error) {
    error->index = index;
    error->array = 0;
    error->type = "LUA_FUNCTION";
  }
  return false;
}

}  // namespace engine
