#include "qzgame/bindings/ScriptModules.h"

#include "platform/engine/ScriptBinding.h"

void openScriptModules(lua_State* L) {
  if (!L) return;
  // Widgets first, then core, then game.
  tolua_RegisterQZGUI_open(L);
  tolua_RegisterQZCore_open(L);
  tolua_RegisterQZGame_open(L);
  engine::script::guardClassEvents(L);
}
