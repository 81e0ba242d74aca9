// Runs a chunk of Lua in a test: its first result through tostring, or
// "error: " and the error message.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>

namespace qztest {

inline std::string runLua(lua_State* L, const std::string& code) {
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    std::string message = std::string("error: ") + lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }
  lua_getglobal(L, "tostring");
  lua_insert(L, -2);
  lua_call(L, 1, 1);
  std::string result = lua_tostring(L, -1);
  lua_pop(L, 1);
  return result;
}

}  // namespace qztest
