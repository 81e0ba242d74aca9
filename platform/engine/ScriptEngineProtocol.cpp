#include "platform/engine/ScriptEngineProtocol.h"

#include <atomic>
#include <thread>

namespace engine {

namespace {
// A plain pointer: objects destroyed during static destruction still find it.
ScriptEngineProtocol* g_scriptEngine = nullptr;
// Read by any thread that asks whether it may run scripts.
std::atomic<ScriptEngineProtocol*> g_activeForThreads{nullptr};
std::atomic<std::thread::id> g_scriptThread{std::thread::id()};
}  // namespace

ScriptEngineProtocol* ScriptEngineManager::getScriptEngine() {
  return g_scriptEngine;
}
void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) {
  g_scriptEngine = engine;
  g_scriptThread = std::this_thread::get_id();
  g_activeForThreads = engine;
}
void ScriptEngineManager::removeScriptEngine() {
  g_scriptEngine = nullptr;
  g_activeForThreads = nullptr;
}
bool ScriptEngineManager::isScriptThread() {
  return g_activeForThreads.load() != nullptr &&
         g_scriptThread.load() == std::this_thread::get_id();
}

}  // namespace engine
