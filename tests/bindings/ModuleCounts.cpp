#include "tests/bindings/ModuleCounts.h"

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

namespace qztest {

namespace {
ModuleCounts g_counts;
int g_depth = 0;  // 1 inside the global module, 2 inside a class
}  // namespace

ModuleCounts& moduleCounts() {
  return g_counts;
}

}  // namespace qztest

using qztest::g_counts;
using qztest::g_depth;

// The wrappers the counted copy of a generated module calls.
extern "C" {

void countedCclass(lua_State* L, const char* lname, const char* name, const char* base,
                   lua_CFunction col) {
  ++g_counts.classes;
  tolua_cclass(L, lname, name, base, col);
}

void countedFunction(lua_State* L, const char* name, lua_CFunction func) {
  ++g_counts.functionEntries;
  if (g_depth <= 1) ++g_counts.freeFunctions;
  tolua_function(L, name, func);
}

void countedConstant(lua_State* L, const char* name, lua_Number value) {
  ++g_counts.constants;
  tolua_constant(L, name, value);
}

void countedVariable(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set) {
  ++g_counts.variables;
  tolua_variable(L, name, get, set);
}

void countedBeginmodule(lua_State* L, const char* name) {
  ++g_depth;
  tolua_beginmodule(L, name);
}

void countedEndmodule(lua_State* L) {
  --g_depth;
  tolua_endmodule(L);
}

}  // extern "C"
