/*
 * Runs two embedded Lua chunks through one helper that turns load and runtime errors into a false
 * result with text. The load chunk has to run first, as the start chunk uses the demo table it
 * creates.
 */
#include "tests/worldsupport/DemoScripts.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstring>

namespace worldtest {

namespace {

const char kLoad[] = R"(
local dir = ...
package.path = dir .. "/?.lua;" .. package.path
demo = {settings = {host = "127.0.0.1", port = 1, account = "hero", http = "http://127.0.0.1:1/",
                    manifest = "", preload = ""},
        say = function(text) end}
demo.app = {exitGame = function(self) demo.left = true end}
require "demo.screen"
)";

// Clearing package.loaded makes require execute the three modules again; demo.screen is not
// cleared, so it keeps its state between runs.
const char kStart[] = R"(
for _, name in ipairs({"demo.login", "demo.world", "demo.fight"}) do package.loaded[name] = nil end
demo.left = nil
require "demo.login"
require "demo.world"
require "demo.fight"
demo.login.show()
)";

// Runs the chunk with the optional text argument.
bool run(lua_State* L, const char* szCode, const char* szName, const std::string* pArg,
         std::string* pError) {
  int nArgs = 0;
  bool ok = luaL_loadbuffer(L, szCode, std::strlen(szCode), szName) == 0;
  if (ok && pArg != nullptr) {
    lua_pushlstring(L, pArg->data(), pArg->size());
    nArgs = 1;
  }
  ok = ok && lua_pcall(L, nArgs, 0, 0) == 0;
  // A failed load and a failed call each leave one value on the stack, so one pop balances both.
  // The text is copied before that pop.
  if (!ok) {
    const char* szError = lua_tostring(L, -1);
    if (pError != nullptr) *pError = szError != nullptr ? szError : "(no message)";
    lua_pop(L, 1);
  }
  return ok;
}

}  // namespace

bool loadDemoScripts(lua_State* L, const std::string& sGameDir, std::string* pError) {
  return run(L, kLoad, "=demo scripts", &sGameDir, pError);
}

bool startDemoScripts(lua_State* L, std::string* pError) {
  return run(L, kStart, "=demo run", nullptr, pError);
}

}  // namespace worldtest
