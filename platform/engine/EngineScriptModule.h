// Opens the engine's own script module on a state (LuaStack::create does).
#pragma once

struct lua_State;

int tolua_engine_open(lua_State* L);
