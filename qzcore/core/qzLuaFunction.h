#ifndef QZCORE_CORE_QZLUAFUNCTION_H
#define QZCORE_CORE_QZLUAFUNCTION_H

#include <cstdarg>

// Calls into scripts: a global script function by name, with arguments and
// results described by a signature of letters, arguments before ">" and
// results after it:
//
//   a  engine::LuaValueArray* (result: entries appended)
//   b  int (a bool)          (result: bool*)
//   d  double                (result: double*)
//   i  int                   (result: int*, saturating, NaN gives 0)
//   p  void* as light data   (result: void**)
//   s  const char*           (result: const char**, the script's own text,
//                             kept valid until a later call gives texts)
//   t  engine::LuaValueDict*  (result: entries assigned)
//
// Returns 1 when the function ran and its results were stored, 0 on an
// invalid letter, a full script stack or a script error (each logged). The
// script state is the engine's (LuaEngine::defaultEngine). The call leaves
// the stack as it found it, so a member that a script called may call the
// scripts and still read its own arguments. Main thread only.

int callGlobalLuaFunction(const char* szFunction, const char* szSignature, ...);

// The same with the arguments as a va_list; a script error (or a missing
// script state) is logged with szErrorFormat, which takes the function's
// name and the error text ("%s ... %s").
int vcallGlobalLuaFunction(const char* szErrorFormat, const char* szFunction,
                           const char* szSignature, va_list vlArgs);

#endif
