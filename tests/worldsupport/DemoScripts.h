#pragma once
// The demo game's scripts (tools/demo-game/preMain.lua and demo/*.lua) in
// a script state with the library's modules open, as the demo game's start
// script loads them after its store and update steps: the `demo` global
// with the run's settings (a server on 127.0.0.1 nobody listens on), a
// silent say and an application stand-in whose exitGame sets demo.left,
// then demo.screen (the status line on a scene run by the director, the
// layer stack on it). startDemoScripts loads the login panel's, the
// world's and the fight's scripts anew (their state starts over) and shows
// the login panel; from there the server's messages reach the scripts'
// "onServerMessage" as in the game.
//
//   worldtest::loadDemoScripts(L, QZ_DEMO_GAME_DIR, &error);
//   worldtest::startDemoScripts(L, &error);   // per run
//
// Both need the director's view (the status line and the panel are labels
// and widgets). False with the script's error in *pError.
#include <string>

struct lua_State;

namespace worldtest {

bool loadDemoScripts(lua_State* L, const std::string& sGameDir, std::string* pError);
bool startDemoScripts(lua_State* L, std::string* pError);

}  // namespace worldtest
