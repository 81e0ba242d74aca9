/*
 * Delivers an engine object to a script handler id and, through notify, to a C++ member callback
 * as well. The installed invoker is the one piece of shared state, held in an atomic so that it
 * can be swapped while calls are made.
 */
#include "qzcore/loader/QZObjectHandler.h"

#include <atomic>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/ScriptEngineProtocol.h"

namespace {
std::atomic<QZObjectHandler::Invoker> s_pInvoker{nullptr};
}

void QZObjectHandler::setInvoker(Invoker invoker) {
  s_pInvoker.store(invoker);
}

QZObjectHandler::Invoker QZObjectHandler::getInvoker() {
  return s_pInvoker.load();
}

void QZObjectHandler::invoke(int handler, engine::Object* object, const char* typeName) {
  if (handler == 0 || object == nullptr) return;
  // Loaded once into a local, so clearing the invoker between the test and the call can't turn it
  // into a null call.
  Invoker fn = s_pInvoker.load();
  if (fn != nullptr) {
    fn(handler, object, typeName);
    return;
  }
  // The Lua engine when it is the active script engine.
  engine::LuaEngine* lua =
      dynamic_cast<engine::LuaEngine*>(engine::ScriptEngineManager::getScriptEngine());
  // The cast gives null both for no script engine and for one of another kind.
  if (lua == nullptr) return;
  engine::LuaStack* stack = lua->getLuaStack();
  stack->pushObject(object, typeName);
  stack->executeFunctionByHandler(handler, 1);
  stack->clean();
}

void QZObjectHandler::notify(int handler, engine::Object* object, const char* typeName,
                             engine::Object* target, engine::SEL_CallFuncO callback) {
  if (object == nullptr) return;
  // The script runs before the member callback, and both get the same pointer.
  if (handler != 0) invoke(handler, object, typeName);
  if (target != nullptr && callback != nullptr) (target->*callback)(object);
}

void QZObjectHandler::remove(int handler) {
  if (handler == 0) return;
  engine::ScriptEngineProtocol* script = engine::ScriptEngineManager::getScriptEngine();
  if (script != nullptr) script->removeScriptHandler(handler);
}
