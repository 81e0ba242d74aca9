#include "qzcore/core/qzLuaFunction.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lua.h>
}

#include "common/log/QZLog.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaValue.h"

namespace {

using engine::LuaValue;
using engine::LuaValueArray;
using engine::LuaValueDict;

int saturateInt(lua_Number d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(d);
}

void wrongType() {
  puts("wrong result type.");
}

void invalidOption(char c) {
  QZSingleton<QZLog>::get_instance().error(" ... invalid option (%c)", c);
}

// Value at idx as a script value of the kinds results carry (numbers become
// truncated integers); false for other kinds.
bool toValue(lua_State* L, int idx, LuaValue& out) {
  switch (lua_type(L, idx)) {
    case LUA_TNUMBER:
      out = LuaValue::intValue(saturateInt(lua_tonumber(L, idx)));
      return true;
    case LUA_TBOOLEAN:
      out = LuaValue::booleanValue(lua_toboolean(L, idx) != 0);
      return true;
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      out = LuaValue::stringValue(std::string(s, n));
      return true;
    }
    default:
      return false;
  }
}

// Stack slots the engine's stack needs to push a value (a table, a key and
// a value per nesting level).
int slotsFor(const LuaValue& v);

int slotsFor(const LuaValueArray& a) {
  int nDeepest = 0;
  for (const LuaValue& e : a) nDeepest = std::max(nDeepest, slotsFor(e));
  return nDeepest + 3;
}

int slotsFor(const LuaValueDict& d) {
  int nDeepest = 0;
  for (const auto& e : d) nDeepest = std::max(nDeepest, slotsFor(e.second));
  return nDeepest + 3;
}

int slotsFor(const LuaValue& v) {
  if (v.getType() == LuaValue::kTypeArray) return slotsFor(v.arrayValue());
  if (v.getType() == LuaValue::kTypeDict) return slotsFor(v.dictValue());
  return 1;
}

void readArray(lua_State* L, int idx, LuaValueArray* pOut) {
  if (!lua_istable(L, idx) || !lua_checkstack(L, 3)) return;
  lua_pushnil(L);
  while (lua_next(L, idx) != 0) {
    LuaValue v;
    if (pOut != nullptr && toValue(L, -1, v)) pOut->push_back(v);
    lua_pop(L, 1);  // the value; the key stays for lua_next
  }
}

void readDict(lua_State* L, int idx, LuaValueDict* pOut) {
  if (!lua_istable(L, idx) || !lua_checkstack(L, 4)) return;
  lua_pushnil(L);
  while (lua_next(L, idx) != 0) {
    LuaValue v;
    if (pOut != nullptr && toValue(L, -1, v)) {
      // The key's text from a copy: converting the key itself would break
      // the traversal.
      lua_pushvalue(L, -2);
      size_t n = 0;
      const char* k = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER
                          ? lua_tolstring(L, -1, &n)
                          : nullptr;
      if (k != nullptr) (*pOut)[std::string(k, n)] = v;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
}

// The registry slot that holds the texts the last call gave through 's'.
char s_textsKey;

// The results leave the stack with the call; the texts handed out through
// 's' are the script's own strings, kept in the registry until a later
// call gives texts of its own.
void keepTexts(lua_State* L, int nBase, const char* szResults, int nResults) {
  int nTexts = 0;
  for (int k = 0; k < nResults; ++k) nTexts += szResults[k] == 's' ? 1 : 0;
  if (nTexts == 0) return;
  lua_pushlightuserdata(L, &s_textsKey);
  lua_createtable(L, nTexts, 0);
  for (int k = 0, n = 0; k < nResults; ++k) {
    if (szResults[k] != 's') continue;
    lua_pushvalue(L, nBase + k);
    lua_rawseti(L, -2, ++n);
  }
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes the function and its arguments, calls it and stores its results
// (1), or logs why not (0). What it pushes stays on the stack: the caller
// restores the top on every path.
int pushCallAndRead(lua_State* L, engine::LuaStack* pStack, const char* szErrorFormat,
                    const char* szFunction, const char* szSignature, va_list vl) {
  lua_getglobal(L, szFunction);
  int nArgs = 0;
  const char* p = szSignature;
  for (; *p != '\0' && *p != '>'; ++p, ++nArgs) {
    if (!lua_checkstack(L, 1)) {
      QZSingleton<QZLog>::get_instance().error(" ... too many arguments.");
      return 0;
    }
    bool bRoom = true;
    switch (*p) {
      case 'a': {
        LuaValueArray* pArray = va_arg(vl, LuaValueArray*);
        if (pArray == nullptr)
          lua_pushnil(L);
        else if ((bRoom = lua_checkstack(L, slotsFor(*pArray))))
          pStack->pushLuaValueArray(*pArray);
        break;
      }
      case 'b':
        lua_pushboolean(L, va_arg(vl, int) != 0);
        break;
      case 'd':
        lua_pushnumber(L, va_arg(vl, double));
        break;
      case 'i':
        lua_pushnumber(L, va_arg(vl, int));
        break;
      case 'p':
        lua_pushlightuserdata(L, va_arg(vl, void*));
        break;
      case 's':
        lua_pushstring(L, va_arg(vl, const char*));
        break;
      case 't': {
        LuaValueDict* pDict = va_arg(vl, LuaValueDict*);
        if (pDict == nullptr)
          lua_pushnil(L);
        else if ((bRoom = lua_checkstack(L, slotsFor(*pDict))))
          pStack->pushLuaValueDict(*pDict);
        break;
      }
      default:
        invalidOption(*p);
        return 0;
    }
    if (!bRoom) {
      QZSingleton<QZLog>::get_instance().error(" ... too many arguments.");
      return 0;
    }
  }

  const char* szResults = *p == '>' ? p + 1 : p;
  const int nResults = static_cast<int>(strlen(szResults));
  if (!lua_checkstack(L, nResults + 4)) {
    QZSingleton<QZLog>::get_instance().error(" ... too many arguments.");
    return 0;
  }

  if (lua_pcall(L, nArgs, nResults, 0) != 0) {
    const char* szError =
        lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error object is not a string)";
    QZSingleton<QZLog>::get_instance().error(szErrorFormat, szFunction, szError);
    return 0;
  }

  // The first result letter takes the deepest returned value.
  const int nBase = lua_gettop(L) - nResults + 1;
  for (int k = 0; k < nResults; ++k) {
    const int idx = nBase + k;
    switch (szResults[k]) {
      case 'a':
        readArray(L, idx, va_arg(vl, LuaValueArray*));
        break;
      case 'b': {
        bool* pOut = va_arg(vl, bool*);
        if (!lua_isboolean(L, idx)) wrongType();
        if (pOut) *pOut = lua_toboolean(L, idx) != 0;
        break;
      }
      case 'd': {
        double* pOut = va_arg(vl, double*);
        if (!lua_isnumber(L, idx)) wrongType();
        if (pOut) *pOut = lua_tonumber(L, idx);
        break;
      }
      case 'i': {
        int* pOut = va_arg(vl, int*);
        if (!lua_isnumber(L, idx)) wrongType();
        if (pOut) *pOut = saturateInt(lua_tonumber(L, idx));
        break;
      }
      case 'p': {
        void** pOut = va_arg(vl, void**);
        if (!lua_isuserdata(L, idx)) wrongType();
        if (pOut) *pOut = lua_touserdata(L, idx);
        break;
      }
      case 's': {
        const char** pOut = va_arg(vl, const char**);
        if (!lua_isstring(L, idx)) wrongType();
        if (pOut) *pOut = lua_tostring(L, idx);
        break;
      }
      case 't':
        readDict(L, idx, va_arg(vl, LuaValueDict*));
        break;
      default:
        invalidOption(szResults[k]);
        return 0;
    }
  }
  keepTexts(L, nBase, szResults, nResults);
  return 1;
}

}  // namespace

int callGlobalLuaFunction(const char* szFunction, const char* szSignature, ...) {
  va_list vl;
  va_start(vl, szSignature);
  int n = vcallGlobalLuaFunction(" ... error in callLuaFunction, calling '%s' : %s", szFunction,
                                 szSignature, vl);
  va_end(vl);
  return n;
}

int vcallGlobalLuaFunction(const char* szErrorFormat, const char* szFunction,
                           const char* szSignature, va_list vlArgs) {
  engine::LuaStack* pStack = engine::LuaEngine::defaultEngine()->getLuaStack();
  lua_State* L = pStack ? pStack->getLuaState() : nullptr;
  if (L == nullptr || szFunction == nullptr || szSignature == nullptr) {
    QZSingleton<QZLog>::get_instance().error(szErrorFormat, szFunction ? szFunction : "",
                                             "no script state");
    return 0;
  }

  // Called from a member a script called, the stack below the top is that
  // member's own (its arguments, which it may still be reading): the call
  // leaves it as it found it.
  const int nTop = lua_gettop(L);
  if (!lua_checkstack(L, 2)) {
    QZSingleton<QZLog>::get_instance().error(" ... too many arguments.");
    return 0;
  }
  va_list vl;
  va_copy(vl, vlArgs);
  const int n = pushCallAndRead(L, pStack, szErrorFormat, szFunction, szSignature, vl);
  va_end(vl);
  lua_settop(L, nTop);
  return n;
}
