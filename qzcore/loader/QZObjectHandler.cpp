#include "qzcore/loader/QZObjectHandler.h"

#include <atomic>

#include "platform/engine/ScriptEngineProtocol.h"

namespace {
std::atomic<QZObjectHandler::Invoker> s_pInvoker{nullptr};
}

void QZObjectHandler::setInvoker(Invoker invoker) { s_pInvoker.store(invoker); }

QZObjectHandler::Invoker QZObjectHandler::getInvoker() { return s_pInvoker.load(); }

void QZObjectHandler::invoke(int handler, engine::Object* object, const char* typeName)
{
    Invoker fn = s_pInvoker.load();
    if (handler != 0 && fn != nullptr)
        fn(handler, object, typeName);
}

void QZObjectHandler::remove(int handler)
{
    if (handler == 0)
        return;
    engine::ScriptEngineProtocol* script = engine::ScriptEngineManager::getScriptEngine();
    if (script != nullptr)
        script->removeScriptHandler(handler);
}
