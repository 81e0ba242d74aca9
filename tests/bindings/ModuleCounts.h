// Counts of what a module's opening function registers, taken by compiling
// the module's generated source a second time with its registration calls
// routed through counting wrappers (see CMakeLists.txt).
#pragma once

namespace qztest {

struct ModuleCounts {
  int classes = 0;
  int freeFunctions = 0;
  int functionEntries = 0;  // every name registered, in classes and globally
  int constants = 0;
  int variables = 0;
};

// The counts so far; the wrappers add to them, tests reset them.
ModuleCounts& moduleCounts();

}  // namespace qztest
