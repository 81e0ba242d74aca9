/*
 * Reads one action's animation values from a data table, turning its numbers into 32-bit integers
 * and its nested interval list into a flat vector.
 */
#include "qzcore/mdp/ActionCommand.h"

#include <cmath>

#include "qzcore/cbp/qzDslData.h"

namespace {

// Table numbers are cut toward zero; NaN gives 0 and numbers beyond 32 bits
// their nearest end (a plain cast of those is undefined).
int32_t tableInt(double d) {
  // NaN fails both range comparisons below and would reach the cast, so it is caught first.
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

}  // namespace

ActionCommand::ActionCommand() : nFrameStart(0), nFrameCount(0), nActionTime(0), bOneDir(false) {}

ActionCommand::ActionCommand(int start, int count, int time, bool oneDir)
    : nFrameStart(start), nFrameCount(count), nActionTime(time), bOneDir(oneDir) {}

ActionCommand::ActionCommand(DSLData* data) : ActionCommand() {
  // The delegated default constructor has already zeroed the fields, so a null or invalid table
  // yields an empty action.
  if (data == nullptr || !data->isValid()) return;
  nFrameStart = tableInt(data->getNumber("nFrameStart"));
  nFrameCount = tableInt(data->getNumber("nFrameCount"));
  nActionTime = tableInt(data->getNumber("nActionTime"));
  bOneDir = data->getBool("bOneDir");
  DSLData* list = data->getArrayData("frameInterval");
  if (list == nullptr) return;
  unsigned n = list->getArraySize();
  for (unsigned i = 0; i < n; ++i) {
    DSLData* pair = list->getObjectByIndex(int(i));
    // Malformed entries are skipped whole, which keeps vFrameInterval even in length.
    if (pair == nullptr || pair->getArraySize() != 2) continue;
    vFrameInterval.push_back(tableInt(pair->getNumberByIndex(0)));
    vFrameInterval.push_back(tableInt(pair->getNumberByIndex(1)));
  }
}
