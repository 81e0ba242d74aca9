/*
 * Passes the engine's script requests on to one LuaStack, which it owns. Event calls push their
 * arguments first and then run the handler, whose int result goes back to the caller. Handler id 0
 * means none and gives 0.
 */
#include "platform/engine/LuaEngine.h"

#include "platform/engine/Layer.h"
#include "platform/engine/ScriptTypes.h"
#include "platform/engine/Touch.h"

namespace engine {

namespace {
LuaEngine* g_defaultEngine = nullptr;
}

LuaEngine* LuaEngine::defaultEngine() {
  if (!g_defaultEngine) g_defaultEngine = new LuaEngine();
  return g_defaultEngine;
}

void LuaEngine::purgeDefaultEngine() {
  if (!g_defaultEngine) return;
  // Deactivated before deletion, so objects destroyed while the state closes do not reach this
  // engine through the manager.
  if (ScriptEngineManager::getScriptEngine() == g_defaultEngine)
    ScriptEngineManager::removeScriptEngine();
  delete g_defaultEngine;
  g_defaultEngine = nullptr;
}

// create() gives null when no state could be made, hence the null checks below.
LuaEngine::LuaEngine() : m_pStack(LuaStack::create()) {}

LuaEngine::~LuaEngine() {
  delete m_pStack;
}

void LuaEngine::removeScriptObjectByObject(Object* object) {
  if (m_pStack) m_pStack->removeScriptObjectByObject(object);
}

void LuaEngine::removeScriptHandler(int handler) {
  if (m_pStack) m_pStack->removeScriptHandler(handler);
}

int LuaEngine::executeSchedule(int handler, float delta) {
  if (!m_pStack || handler == 0) return 0;
  m_pStack->pushFloat(delta);
  return m_pStack->executeFunctionByHandler(handler, 1);
}

int LuaEngine::executeLayerTouchEvent(Layer* layer, int eventType, Touch* touch) {
  if (!m_pStack || !layer || layer->getScriptTouchHandler() == 0) return 0;
  // Push order is the script function's parameter order: event type, then touch.
  m_pStack->pushInt(eventType);
  m_pStack->pushObject(touch, script::kTypeTouch);
  return m_pStack->executeFunctionByHandler(layer->getScriptTouchHandler(), 2);
}

}  // namespace engine
