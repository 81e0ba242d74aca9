#pragma once
// Calls a script handler id with one engine object as its argument, pushed
// under a script type name ("MDPFrameCache", "MDPAnimation", "QZSprite").
// The script bridge installs the invoker when the script engine starts;
// until then (and in programs without scripts) a call does nothing.
namespace engine {
class Object;
}

namespace QZObjectHandler {

typedef void (*Invoker)(int handler, engine::Object* object, const char* typeName);

void setInvoker(Invoker invoker);
Invoker getInvoker();
// Calls the handler with the object; nothing for handler 0 or no invoker.
void invoke(int handler, engine::Object* object, const char* typeName);
// Drops the handler id from the active script engine (nothing without one).
void remove(int handler);

}  // namespace QZObjectHandler
