// The Lua script engine: owns the script state (LuaStack) and answers the
// engine's requests to the script side. Make it the active engine with
// ScriptEngineManager::setScriptEngine(LuaEngine::defaultEngine()).
#pragma once

#include "platform/engine/LuaStack.h"
#include "platform/engine/ScriptEngineProtocol.h"

namespace engine {

class LuaEngine : public ScriptEngineProtocol {
 public:
  // The process-wide engine, created on first use.
  static LuaEngine* defaultEngine();
  // Closes the default engine's state (and deactivates it when active).
  static void purgeDefaultEngine();

  ~LuaEngine() override;
  LuaStack* getLuaStack() const { return m_pStack; }

  // Runs a script file through the file utilities; 0 on success.
  int executeScriptFile(const char* fileName) { return m_pStack->executeScriptFile(fileName); }
  int executeString(const char* code) { return m_pStack->executeString(code); }
  int executeGlobalFunction(const char* name) { return m_pStack->executeGlobalFunction(name, 0); }

  void removeScriptObjectByObject(Object* object) override;
  void removeScriptHandler(int handler) override;
  int executeSchedule(int handler, float delta) override;
  int executeLayerTouchEvent(Layer* layer, int eventType, Touch* touch) override;

 private:
  LuaEngine();
  LuaStack* m_pStack;
};

}  // namespace engine
