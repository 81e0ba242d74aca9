/*
 * Runs a chunk of Lua that defines the global functions called from C++ and keeps their tallies in
 * one global table, which the host reads back over the Lua stack. Until the chunk has run, a count
 * reads as 0.
 */
#include "WorldDemoScript.h"

#include <lua.hpp>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"

namespace qzhost {

namespace {

const char* const kScript = R"(
worldDemo = { events = {}, messages = 0, loading = false, skillCasts = 0 }

-- Data events of the world and the player (1 path started, 2 path ended,
-- 8 and 9 actors in and out of sight, ...).
function QZDataEventDispatcher_dispatchEvent(id, arg)
  worldDemo.events[id] = (worldDemo.events[id] or 0) + 1
end

-- The player's skill readiness: every learned skill may be used.
function QZSkillFunc_canUseSkill(skill, target, denied, a, b)
  return true
end

function QZSkillFunc_UseSkillBySkillId(id)
  worldDemo.skillCasts = worldDemo.skillCasts + 1
end

function onSkillCDChange(skill)
end

-- Messages the world leaves to the scripts.
function onServerMessage(category, sub, buffer)
  worldDemo.messages = worldDemo.messages + 1
end

-- A monster's line (the shout of a skill result).
QZFloatMsg = { said = 0 }
function QZFloatMsg.show(text)
  QZFloatMsg.said = QZFloatMsg.said + 1
  print("world: a monster says \"" .. tostring(text) .. "\"")
end

function ShowLoadingPanel(kind)
  worldDemo.loading = true
end

function HideLoadingPanel(kind)
  worldDemo.loading = false
end
)";

}  // namespace

// Running it again replaces the whole table, so the counts start over.
bool installWorldDemoScript() {
  return engine::LuaEngine::defaultEngine()->executeString(kScript) == 0;
}

int worldDemoDataEvents(int id) {
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  lua_getglobal(L, "worldDemo");
  int n = 0;
  // Each level is checked before it is indexed, because indexing nil raises a Lua error and this
  // function sets up no protected call.
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "events");
    if (lua_istable(L, -1)) {
      lua_rawgeti(L, -1, id);
      // An event not heard yet has no entry, so nil is read and gives 0.
      n = lua_isnumber(L, -1) ? int(lua_tointeger(L, -1)) : 0;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  // Balances the first push, leaving the stack as it was found.
  lua_pop(L, 1);
  return n;
}

}  // namespace qzhost
