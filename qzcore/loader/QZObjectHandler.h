#pragma once
// Calls a script handler id with one engine object as its argument, pushed
// under a script type name ("MDPFrameCache", "MDPAnimation", "QZSprite").
// The call goes to the Lua engine when it is the active script engine, or to
// an invoker installed in its place; without either it does nothing.
#include "platform/engine/Object.h"

namespace QZObjectHandler {

typedef void (*Invoker)(int handler, engine::Object* object, const char* typeName);

void setInvoker(Invoker invoker);
Invoker getInvoker();
// Calls the handler with the object; nothing for handler 0 or no invoker.
void invoke(int handler, engine::Object* object, const char* typeName);
// A loaded object told to whoever waits for it: the script handler (when
// not 0), then `callback` on `target` (when both are set). Nothing for null.
void notify(int handler, engine::Object* object, const char* typeName, engine::Object* target,
            engine::SEL_CallFuncO callback);
// Drops the handler id from the active script engine (nothing without one).
void remove(int handler);

}  // namespace QZObjectHandler
