// XML text from scripts and downloads turned into node tables in a real
// Lua state: every input gives an array or a clear Lua error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/LuaStack.h"
#include "qzgame/app/QZXmlToLua.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

engine::LuaStack* g_pStack = nullptr;

int callXmlToLua(lua_State* L) {
  xmlToLua(L, static_cast<const char*>(lua_touserdata(L, 1)));
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_pStack = engine::LuaStack::create();
  return g_pStack ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  lua_State* L = g_pStack->getLuaState();
  lua_settop(L, 0);
  const int rc = lua_cpcall(L, callXmlToLua, const_cast<char*>(text.c_str()));
  if (rc != 0 && !lua_isstring(L, -1)) abort();  // errors are texts
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
