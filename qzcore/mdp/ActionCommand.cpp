#include "qzcore/mdp/ActionCommand.h"

#include "qzcore/cbp/qzDslData.h"

ActionCommand::ActionCommand() : nFrameStart(0), nFrameCount(0), nActionTime(0), bOneDir(false) {}

ActionCommand::ActionCommand(int start, int count, int time, bool oneDir)
    : nFrameStart(start), nFrameCount(count), nActionTime(time), bOneDir(oneDir) {}

ActionCommand::ActionCommand(DSLData* data) : ActionCommand() {
  if (data == nullptr || !data->isValid()) return;
  nFrameStart = int32_t(data->getNumber("nFrameStart"));
  nFrameCount = int32_t(data->getNumber("nFrameCount"));
  nActionTime = int32_t(data->getNumber("nActionTime"));
  bOneDir = data->getBool("bOneDir");
  DSLData* list = data->getArrayData("frameInterval");
  if (list == nullptr) return;
  unsigned n = list->getArraySize();
  for (unsigned i = 0; i < n; ++i) {
    DSLData* pair = list->getObjectByIndex(int(i));
    if (pair == nullptr || pair->getArraySize() != 2) continue;
    vFrameInterval.push_back(int32_t(pair->getNumberByIndex(0)));
    vFrameInterval.push_back(int32_t(pair->getNumberByIndex(1)));
  }
}
