#ifndef QZCORE_CORE_QZLUAFUNCTION_H
#define QZCORE_CORE_QZLUAFUNCTION_H

// Calls into scripts: a global script function by name, with arguments and
// results described by a signature of letters, arguments before ">" and
// results after it:
//
//   a  QZScriptValueArray*   (result: entries appended)
//   b  int (a bool)          (result: bool*)
//   d  double                (result: double*)
//   i  int                   (result: int*, saturating, NaN gives 0)
//   p  void* as light data   (result: void**)
//   s  const char*           (result: const char**, the script's own text,
//                             valid until the next call)
//   t  QZScriptValueDict*    (result: entries assigned)
//
// Returns 1 when the function ran and its results were stored, 0 on an
// invalid letter, a full script stack or a script error (each logged). Main
// thread only.

struct lua_State;

int callGlobalLuaFunction(const char* szFunction, const char* szSignature, ...);

// The Lua state of the engine's script bridge, which the calls use.
typedef lua_State* (*QZLuaStateSource)();
void setLuaStateSource(QZLuaStateSource pfnSource);

#endif
