/*
 * Looks up Lua globals by name for native callers. Each reader hands a small lambda to readGlobal,
 * which pushes the value, lets the lambda check its type and copy it out, and then restores the
 * stack. The readers with an output parameter leave it untouched when they answer false, so a
 * caller can set a default first. cutAtCharacter works on plain bytes and needs no script state.
 */
#include "qzgame/app/QZScriptGlobals.h"

#include <lua.hpp>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/ScriptBinding.h"

namespace qzapp {

namespace {

lua_State* scriptState() {
  engine::LuaStack* pStack = engine::LuaEngine::defaultEngine()->getLuaStack();
  return pStack != nullptr ? pStack->getLuaState() : nullptr;
}

// Pushes the global, runs fnRead on it and restores the stack.
template <class Read>
bool readGlobal(const char* szName, Read fnRead) {
  lua_State* L = scriptState();
  if (L == nullptr || szName == nullptr) return false;
  const int nTop = lua_gettop(L);
  lua_getglobal(L, szName);
  const bool bOk = fnRead(L);
  // Drops whatever fnRead left above the old height, which for tableText is both the table and its
  // field.
  lua_settop(L, nTop);
  return bOk;
}

// The string at the top of the stack (numbers are not texts here).
bool topText(lua_State* L, std::string& sOut) {
  if (lua_type(L, -1) != LUA_TSTRING) return false;
  size_t nLen = 0;
  const char* p = lua_tolstring(L, -1, &nLen);
  // The explicit length keeps zero bytes inside the script's string.
  sOut.assign(p, nLen);
  return true;
}

}  // namespace

bool globalText(const char* szName, std::string& sOut) {
  return readGlobal(szName, [&](lua_State* L) { return topText(L, sOut); });
}

bool globalInteger(const char* szName, int64_t& nOut) {
  return readGlobal(szName, [&](lua_State* L) {
    if (lua_type(L, -1) != LUA_TNUMBER) return false;
    nOut = engine::script::toInteger<int64_t>(lua_tonumber(L, -1));
    return true;
  });
}

bool globalInt32(const char* szName, int32_t& nOut) {
  return readGlobal(szName, [&](lua_State* L) {
    if (lua_type(L, -1) != LUA_TNUMBER) return false;
    nOut = engine::script::toInteger<int32_t>(lua_tonumber(L, -1));
    return true;
  });
}

bool globalBool(const char* szName) {
  // A missing global reads as nil, so it cannot be told apart from one set to false.
  return readGlobal(szName, [](lua_State* L) { return lua_toboolean(L, -1) != 0; });
}

bool tableText(const char* szTable, const char* szField, std::string& sOut) {
  if (szField == nullptr) return false;
  return readGlobal(szTable, [&](lua_State* L) {
    if (!lua_istable(L, -1)) return false;
    lua_getfield(L, -1, szField);
    return topText(L, sOut);
  });
}

size_t cutAtCharacter(const char* szText, size_t nLen, size_t nMax) {
  if (szText == nullptr) return 0;
  if (nLen <= nMax) return nLen;
  size_t n = nMax;
  // Step back while the byte after the cut continues a character.
  while (n > 0 && (static_cast<unsigned char>(szText[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace qzapp
