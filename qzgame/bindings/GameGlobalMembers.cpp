/*
 * Lets scripts read and write bit fields in a string, hash it, parse XML and turn raw memory into
 * text. The first three take their string from stack index 1 through one shared helper, which
 * bounds the caller's count by the real length; the last two check their own arguments and leave
 * their own result on the stack.
 */
#include "qzgame/bindings/GameGlobalMembers.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include <algorithm>

#include "qzgame/app/QZScriptUtils.h"
#include "qzgame/app/QZXmlToLua.h"

namespace {

// The bytes of the string at index 1 and the count cut to its length.
const char* bytesOf(lua_State* L, int count, unsigned int* cut) {
  // The type is tested first because lua_tolstring would turn a number on the stack into a string
  // in place. With "abc", a count of 10 is cut to 3 and -1 becomes 0.
  size_t have = 0;
  const char* bytes = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &have) : nullptr;
  *cut = count <= 0 ? 0u : static_cast<unsigned int>(std::min<size_t>(size_t(count), have));
  return bytes;
}

}  // namespace

int qzGetStringBit(lua_State* L, const char*, int length, int width, int index) {
  unsigned int n = 0;
  const char* bytes = bytesOf(L, length, &n);
  // Negative values are refused before the casts, which would turn -1 into 4294967295.
  if (bytes == nullptr || width < 0 || index < 0) return 0;
  return getStringBit(reinterpret_cast<const unsigned char*>(bytes), n, unsigned(width),
                      unsigned(index));
}

bool qzSetStringBit(lua_State* L, const char*, int length, int width, int index,
                    unsigned char value) {
  unsigned int n = 0;
  const char* bytes = bytesOf(L, length, &n);
  if (bytes == nullptr || width < 0 || index < 0) return false;
  return setStringBit(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)), n,
                      unsigned(width), unsigned(index), value) != 0;
}

std::string qzToMD5(lua_State* L, const char*, int length) {
  unsigned int n = 0;
  const char* bytes = bytesOf(L, length, &n);
  return toMD5(bytes != nullptr ? bytes : "", static_cast<int>(n));
}

int tolua_RegisterQZGame_xmlToLua00(lua_State* tolua_S) {
  tolua_Error err;
  if (!tolua_isstring(tolua_S, 1, 0, &err) || !tolua_isnoobj(tolua_S, 2, &err)) {
    tolua_error(tolua_S, "#ferror in function 'xmlToLua'.", &err);
    return 0;
  }
  const char* xml = tolua_tostring(tolua_S, 1, nullptr);
  xmlToLua(tolua_S, xml);
  return 1;
}

int tolua_RegisterQZGame_dataToString00(lua_State* tolua_S) {
  tolua_Error err;
  if (!lua_islightuserdata(tolua_S, 1) || !tolua_isnumber(tolua_S, 2, 0, &err) ||
      !tolua_isnoobj(tolua_S, 3, &err)) {
    // Unlike the tolua checks, lua_islightuserdata fills in no error record, so it is filled here
    // before tolua_error reads it.
    if (!lua_islightuserdata(tolua_S, 1)) {
      err.index = 1;
      err.array = 0;
      err.type = "userdata";
    }
    tolua_error(tolua_S, "#ferror in function 'dataToString'.", &err);
    return 0;
  }
  const double n = tolua_tonumber(tolua_S, 2, 0);
  int length = 0;
  // Casting an out-of-range double to int is undefined, so 3e9 becomes 2147483647; NaN fails each
  // comparison and leaves 0.
  if (n >= 2147483647.0)
    length = 2147483647;
  else if (n <= -2147483648.0)
    length = -2147483647 - 1;
  else if (n == n)
    length = static_cast<int>(n);
  const std::string text = dataToString(lua_touserdata(tolua_S, 1), length);
  lua_pushlstring(tolua_S, text.data(), text.size());
  return 1;
}
