/*
 * Brings a Lua state up in one pass: system values and class-event guards follow only after the
 * modules open.
 */
#include "qzgame/bindings/ScriptModules.h"

#include "platform/engine/ScriptBinding.h"
#include "qzgame/bindings/GameSystemValues.h"

void openScriptModules(lua_State* L) {
  if (!L) return;
  // Widgets first, then core, then game.
  tolua_RegisterQZGUI_open(L);
  tolua_RegisterQZCore_open(L);
  tolua_RegisterQZGame_open(L);
  qzbind::installSystemValues(L);
  engine::script::guardClassEvents(L);
}
