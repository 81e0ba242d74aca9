#include "platform/engine/ScriptEngineProtocol.h"

namespace engine {

namespace {
// A plain pointer: objects destroyed during static destruction still find it.
ScriptEngineProtocol* g_scriptEngine = nullptr;
}  // namespace

ScriptEngineProtocol* ScriptEngineManager::getScriptEngine() {
  return g_scriptEngine;
}
void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) {
  g_scriptEngine = engine;
}
void ScriptEngineManager::removeScriptEngine() {
  g_scriptEngine = nullptr;
}

}  // namespace engine
