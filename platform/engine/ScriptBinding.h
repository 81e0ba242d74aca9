// What the script modules (generated from .pkg files, plus the few members
// written by hand) share beyond tolua++: integer conversion, handler
// arguments, engine objects as engine::Object pointers, the record of
// objects the script owns, and per-class delete policies.
//
// Ownership: `new`, `new_local` (and calling a class table) and struct
// results copied by value give the script an object it owns. `delete`
// gives it up: an engine object loses the script's reference (destroyed at
// once when nothing else holds it), any other object goes through its
// class's DeletePolicy and its script value becomes invalid. `delete` of an
// object the script does not own (a factory result, one already deleted or
// collected) is a Lua error and changes nothing. Collecting an owned value
// runs the same policy.
//
// A struct result of a type with a trivial destructor (points, sizes,
// rectangles, map cells) is a value copy: the script value holds the copy
// itself, so it needs no collect hook and no collection mark, and Lua frees
// it with the value. Its metatable is the type's value metatable, a table
// below the class table (found through it: members, variables, members
// scripts add) with the class's events but no __gc, known under the type's
// name (tolua.type, type checks) and sharing the class's __eq, __lt and
// __le, so copies compare as objects of the class do. `delete` (and the
// class's ".collector") of a copy makes it invalid, as for any copy; it is
// in the class's table of values by pointer, so tolua.cast of it gives it
// back. getmetatable of a copy is the value metatable: of the class's own
// entries only the collect hook is read through it (the class table itself
// has them all).
#pragma once

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>

#include "platform/engine/LuaStack.h"
#include "platform/engine/Object.h"

namespace engine {
namespace script {

template <class T>
constexpr bool kIsEngineObject = std::is_base_of<Object, std::remove_cv_t<T>>::value;

// A script number as an integer of type T: cut toward zero, saturated to
// T's range, NaN read as 0.
template <class T>
T toInteger(double value) {
  static_assert(std::is_integral<T>::value, "integer types only");
  if (std::isnan(value)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (value <= lo) return std::numeric_limits<T>::min();
  if (value >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(value);  // in range: truncates toward zero
}

// A number argument that becomes whatever integer type the native
// parameter has (generated code casts it).
struct IntegerArg {
  double value;
  template <class T, class = std::enable_if_t<std::is_integral<T>::value>>
  operator T() const {
    return toInteger<T>(value);
  }
};

// A handler argument: the function at narg gets its handler id when the
// native operation takes it, that is after every check of the call.
struct FunctionArg {
  lua_State* state;
  int index;
  operator int() const { return LuaStack::refFunction(state, index); }
};

// An engine object read from a script value; converts to a pointer of any
// engine class (downcasts from engine::Object, whatever base position).
struct EngineArg {
  Object* object;
  template <class T>
  operator T*() const {
    return static_cast<T*>(object);
  }
};

inline EngineArg toEngineObject(lua_State* L, int narg, void* def) {
  return EngineArg{static_cast<Object*>(tolua_tousertype(L, narg, def))};
}

template <class T>
void pushEngineObject(lua_State* L, T* object, const char* typeName) {
  static_assert(kIsEngineObject<T>, "engine objects only");
  LuaStack::pushEngineObject(L, const_cast<Object*>(static_cast<const Object*>(object)), typeName);
}

// The pointer a script value of T holds: the engine::Object for engine
// objects, the object itself for anything else.
template <class T>
void* storedPointer(T* object) {
  if constexpr (kIsEngineObject<T>) {
    return const_cast<Object*>(static_cast<const Object*>(object));
  } else {
    return const_cast<void*>(static_cast<const void*>(object));
  }
}

template <class T>
T* fromStoredPointer(void* pointer) {
  if constexpr (kIsEngineObject<T>) {
    return static_cast<T*>(static_cast<Object*>(pointer));
  } else {
    return static_cast<T*>(pointer);
  }
}

// Records that the script owns the object behind the stored pointer.
void markOwned(lua_State* L, void* pointer);
// Ends the script's ownership (and any collection mark); false when the
// script did not own it.
bool releaseOwnership(lua_State* L, void* pointer);
bool isOwned(lua_State* L, void* pointer);
// Makes the script value at index invalid: its pointer is nulled (members
// raise "invalid 'self'") and forgotten in tolua++'s tables, so that a new
// object at the same address gets a value of its own.
void invalidateValue(lua_State* L, int index);
// Makes invalid the script value a plain pointer was given as a value of
// the type (tolua.cast of a light userdata, a pushed record), if there is
// one: for a pointer whose memory is handed to somebody else next.
void invalidatePointerValue(lua_State* L, void* pointer, const char* typeName);

// Value copies (see the top of this file).
template <class T>
constexpr bool kIsValueCopy =
    std::is_trivially_destructible<T>::value&& std::is_trivially_copyable<T>::value &&
    alignof(T) <= alignof(void*);

// Where one push of a value type finds its value metatable: the registry
// reference of the state that used it last.
struct ValueTypeSite {
  lua_State* state = nullptr;
  unsigned epoch = 0;
  int ref = 0;   // the value metatable
  int ubox = 0;  // the class's values by pointer (LUA_NOREF: none)
};

// Pushes the value metatable of the type (made on first use in a state);
// false, with nothing pushed, for a type the state does not know.
bool pushValueMetatable(lua_State* L, const char* typeName, ValueTypeSite* site);
// The new copy on top of the stack, its metatable set, gets what tolua++
// gives every value it pushes: no peer table, and its entry by pointer.
void finishValueCopy(lua_State* L, void* copy, const ValueTypeSite* site);
// Whether the value at index is a value copy (its pointer is to the copy
// it holds).
bool isValueCopy(lua_State* L, int index);

// Pushes a copy of value as a new script value of the type: a value copy
// where the type allows it, otherwise a new object with its collection
// mark (tolua++'s way).
template <class T>
void pushValueCopy(lua_State* L, const T& value, const char* typeName, ValueTypeSite* site) {
  if constexpr (kIsValueCopy<T>) {
    if (pushValueMetatable(L, typeName, site)) {
      struct Held {
        void* pointer;
        T value;
      };
      static_assert(offsetof(Held, value) == sizeof(void*), "the copy follows its pointer");
      Held* held = static_cast<Held*>(lua_newuserdata(L, sizeof(Held)));
      held->pointer = new (&held->value) T(value);
      lua_insert(L, -2);
      lua_setmetatable(L, -2);
      finishValueCopy(L, held->pointer, site);
      return;
    }
  }
  tolua_pushusertype(L, new T(value), typeName);
  tolua_register_gc(L, lua_gettop(L));
}

// Ends a value copy at index 1 (its `delete` or collect hook called): it
// becomes invalid; Lua frees it.
void endValueCopy(lua_State* L, void* pointer);

// tolua++ keeps its own event functions (__index, __newindex, __call, __gc,
// the operators) in every class table, where scripts can also call them
// directly with any arguments. This wraps each of them in a check of the
// arguments Lua itself passes, so that a direct call with others is a Lua
// error. The __index of each class also remembers where it found inherited
// members (ScriptClassCache.h). Run after opening modules
// (openScriptModules does).
void guardClassEvents(lua_State* L);

// Object's retain and release for scripts: a script releases only the
// references it took with retain, so a wrong release is a Lua error
// ("release without a retain by the script") instead of freeing an object
// that a parent, a container or the autorelease pool still holds.
void scriptRetain(lua_State* L, Object* object);
void scriptRelease(lua_State* L, Object* object);
// Forgets the script's references to an object that is being destroyed.
void forgetScriptReferences(lua_State* L, Object* object);

// How the script lets go of an object it owns, by class. Specialise it for
// classes that need their own (a singleton clearing its static pointer, a
// pooled object going back to its pool).
template <class T, class Enable = void>
struct DeletePolicy {
  static void destroy(lua_State* L, T* object) {
    (void)L;
    if constexpr (kIsEngineObject<T>) {
      // The engine's release, also where a base of T has one of its own.
      static_cast<Object*>(object)->release();
    } else {
      delete object;
    }
  }
};

template <class T>
T* ownNew(lua_State* L, T* object) {
  markOwned(L, storedPointer(object));
  return object;
}

// Ends the script's ownership of the object whose value is at index (the
// caller checked that the script owned it): the value becomes invalid
// unless it is an engine object that something else still holds, and the
// class's delete policy runs.
template <class T>
void letGo(lua_State* L, T* object, int index) {
  if constexpr (kIsEngineObject<T>) {
    if (object->retainCount() == 1) invalidateValue(L, index);
  } else {
    invalidateValue(L, index);
  }
  DeletePolicy<std::remove_cv_t<T>>::destroy(L, const_cast<std::remove_cv_t<T>*>(object));
}

// The `delete` member; self is the object at index 1.
template <class T>
void scriptDelete(lua_State* L, T* self) {
  if (isValueCopy(L, 1)) {
    endValueCopy(L, storedPointer(self));
    return;
  }
  if (!releaseOwnership(L, storedPointer(self))) {
    tolua_error(L, "object not owned by the script in function 'delete'", nullptr);
    return;
  }
  letGo(L, self, 1);
}

// The collect hook of T, for the value at index 1. tolua++ also exposes it
// to scripts (the class's ".collector"): it does nothing for a value the
// script does not own, and leaves the value invalid.
template <class T>
int collect(lua_State* L) {
  if (!lua_isuserdata(L, 1) || lua_islightuserdata(L, 1)) return 0;
  void* pointer = *static_cast<void**>(lua_touserdata(L, 1));
  if (pointer && isValueCopy(L, 1)) {
    endValueCopy(L, pointer);
    return 0;
  }
  if (!pointer || !releaseOwnership(L, pointer)) return 0;
  letGo(L, fromStoredPointer<T>(pointer), 1);
  return 0;
}

}  // namespace script
}  // namespace engine
