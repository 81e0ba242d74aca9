// The Lua state of the script engine and the operations native code uses
// on it: pushing values and engine objects, handler ids (registry
// references to script functions), protected calls, running script files
// through the file utilities.
//
// Engine objects: one native object has one script value at a time (kept
// in a weak-valued identity table under the object's unique id); when the
// object is destroyed, its value's pointer is nulled, so a member called on
// it afterwards finds no object ("invalid 'self'").
#pragma once

#include <string>

#include "platform/engine/LuaValue.h"

struct lua_State;
struct tolua_Error;

namespace engine {

class Object;

class LuaStack {
 public:
  // A new state with the standard libraries, tolua++ and the engine's
  // script module open, and a loader that finds modules through the file
  // utilities.
  static LuaStack* create();
  ~LuaStack();
  LuaStack(const LuaStack&) = delete;
  LuaStack& operator=(const LuaStack&) = delete;

  lua_State* getLuaState() const { return m_pState; }

  // Empties the stack, outside any running script; inside one (a member a
  // script called is calling a handler) it leaves the member's frame alone.
  void clean();
  int getTop() const;

  void pushInt(int value);
  void pushFloat(float value);
  void pushBoolean(bool value);
  void pushString(const char* value);  // null pushes nil
  void pushString(const char* value, int length);
  void pushNil();
  void pushLightUserdata(void* pointer);
  // The object's one script value under the type name (nil for null).
  void pushObject(Object* object, const char* typeName);
  void pushLuaValue(const LuaValue& value);
  void pushLuaValueDict(const LuaValueDict& dict);
  void pushLuaValueArray(const LuaValueArray& array);

  // Calls the function behind the handler id with the numArgs values on
  // top of the stack, in a protected call. A script error is logged with
  // its traceback, never raised. Returns the first result as an int (a
  // boolean as 0 or 1), else 0. The arguments and results are removed.
  int executeFunctionByHandler(int handler, int numArgs);
  // Runs a chunk of script text; 0 on success, else 1 (logged).
  int executeString(const char* code);
  // Runs a script file found through the file utilities' search paths
  // (the asset store first); 0 on success, else 1 (logged).
  int executeScriptFile(const char* fileName);
  // Calls a global function with numArgs pushed values; 0 when it is not a function.
  int executeGlobalFunction(const char* name, int numArgs);

  // Drops the reference behind a handler id.
  void removeScriptHandler(int handler);
  // Invalidates the object's script value (called when the object dies).
  void removeScriptObjectByObject(Object* object);

  // For bindings, on any state that went through create():
  // A new handler id (> 0) referencing the function at the index; 0 when
  // the value there is not a function. Every call gives a new id.
  static int refFunction(lua_State* L, int index);
  static void unrefFunction(lua_State* L, int handler);
  // Pushes the function behind the id (nil when there is none).
  static void pushFunctionByHandler(lua_State* L, int handler);
  // The argument check of handler parameters (expected type "LUA_FUNCTION").
  static bool isFunction(lua_State* L, int index, tolua_Error* error);
  static void pushEngineObject(lua_State* L, Object* object, const char* typeName);

 private:
  LuaStack() = default;
  bool init();
  int protectedCall(int numArgs, int numResults);

  lua_State* m_pState = nullptr;
  bool m_bClosing = false;  // collect hooks may destroy objects while the state closes
};

}  // namespace engine
