/*
 * Counts each registration a module's opening function makes, then passes the call on unchanged to
 * tolua++, so the module still registers as usual. The begin and end wrappers track the nesting
 * depth, which tells the other wrappers whether an entry belongs to a class or is global. Depth
 * and class name live outside the counts, so resetting those leaves them alone.
 */
#include "tests/bindings/ModuleCounts.h"

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

namespace qztest {

namespace {
ModuleCounts g_counts;
int g_depth = 0;      // 1 inside the global module, 2 inside a class
std::string g_class;  // the class being registered
}  // namespace

ModuleCounts& moduleCounts() {
  return g_counts;
}

}  // namespace qztest

using qztest::g_class;
using qztest::g_counts;
using qztest::g_depth;

// The wrappers the counted copy of a generated module calls.
extern "C" {

void countedCclass(lua_State* L, const char* lname, const char* name, const char* base,
                   lua_CFunction col) {
  ++g_counts.classes;
  if (col) {
    ++g_counts.collectHooks;
    g_counts.collected.insert(lname);
  }
  g_counts.order.push_back(lname);
  g_counts.registrations.push_back(std::string("class ") + lname);
  tolua_cclass(L, lname, name, base, col);
}

void countedFunction(lua_State* L, const char* name, lua_CFunction func) {
  ++g_counts.functionEntries;
  if (std::string(name) == ".call") ++g_counts.callEntries;
  if (g_depth >= 2) ++g_counts.classEntries[g_class];
  // At depth 2 the entry was booked to its class above; only global functions join the ordered
  // list.
  if (g_depth <= 1) {
    ++g_counts.freeFunctions;
    g_counts.registrations.push_back(std::string("function ") + name);
  }
  tolua_function(L, name, func);
}

void countedConstant(lua_State* L, const char* name, lua_Number value) {
  ++g_counts.constants;
  if (g_depth >= 2) {
    ++g_counts.classConstants;
  } else {
    g_counts.registrations.push_back(std::string("constant ") + name);
  }
  tolua_constant(L, name, value);
}

void countedVariable(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set) {
  ++g_counts.variables;
  if (g_depth >= 2) ++g_counts.classVariables[g_class];
  tolua_variable(L, name, get, set);
}

void countedBeginmodule(lua_State* L, const char* name) {
  ++g_depth;
  // Only the step from 1 to 2 names a class; a module nested deeper still counts towards the outer
  // class.
  if (g_depth == 2 && name) g_class = name;
  tolua_beginmodule(L, name);
}

// Must pair with each begin, or later global entries would count as class members.
void countedEndmodule(lua_State* L) {
  --g_depth;
  tolua_endmodule(L);
}

}  // extern "C"
