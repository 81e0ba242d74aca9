// Counts of what a module's opening function registers, taken by compiling
// the module's generated source a second time with its registration calls
// routed through counting wrappers (see CMakeLists.txt).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qztest {

struct ModuleCounts {
  int classes = 0;
  int freeFunctions = 0;
  int functionEntries = 0;  // every name registered, in classes and globally
  int callEntries = 0;      // ".call": calling a class table constructs
  int constants = 0;
  int classConstants = 0;  // of those, inside a class
  int variables = 0;
  int collectHooks = 0;            // classes declared with one
  std::vector<std::string> order;  // classes in registration order
  // global registrations in order: "class X", "function f", "constant c"
  std::vector<std::string> registrations;
  // by class (script name): its function entries and variables, and the
  // classes declared with a collect hook
  std::map<std::string, int> classEntries;
  std::map<std::string, int> classVariables;
  std::set<std::string> collected;
};

// The counts so far; the wrappers add to them, tests reset them.
ModuleCounts& moduleCounts();

}  // namespace qztest
