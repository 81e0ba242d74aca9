#pragma once
// A native object's one script handler id: a replaced id is released
// through the default script engine, so no handler outlives its use.
#include "platform/engine/LuaEngine.h"

// Stores handler in *slot, releasing the id held before (when another).
// replaceScriptHandler(&slot, 0) releases and clears.
inline void replaceScriptHandler(int* slot, int handler) {
  if (*slot != 0 && *slot != handler)
    engine::LuaEngine::defaultEngine()->removeScriptHandler(*slot);
  *slot = handler;
}
