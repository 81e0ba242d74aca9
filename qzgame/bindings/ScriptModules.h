// The library's script modules and the one step that opens them.
#pragma once

struct lua_State;

// Generated opening functions (each returns 1).
int tolua_RegisterQZGUI_open(lua_State* L);
int tolua_RegisterQZCore_open(lua_State* L);
int tolua_RegisterQZGame_open(lua_State* L);

// Opens the script modules on the state of the engine's script engine, in
// the order widgets, core, game, before the start script runs. The state
// already has the engine's own module (LuaStack::create opens it).
void openScriptModules(lua_State* L);
