#pragma once
// Calls a script handler id with one engine object as its argument, pushed
// under a script type name ("MDPFrameCache", "MDPAnimation", "QZSprite").
// The call goes to the Lua engine when it is the active script engine, or to
// an invoker installed in its place; without either it does nothing.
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
