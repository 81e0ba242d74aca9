#pragma once
// The animation of one actor action as the data tables give it: first
// frame, frame count of one direction, duration, one-direction flag, and
// per-frame intervals as flat (frame, interval) pairs.
#include <cstdint>
#include <vector>

class DSLData;

class ActionCommand {
 public:
  ActionCommand();
  ActionCommand(int nFrameStart, int nFrameCount, int nActionTime, bool bOneDir = false);
  explicit ActionCommand(DSLData* data);
  ActionCommand(const ActionCommand& other) = default;
  ActionCommand& operator=(const ActionCommand& other) = default;
  ~ActionCommand() = default;

  std::vector<int32_t> vFrameInterval;
  int32_t nFrameStart;
  int32_t nFrameCount;
  int32_t nActionTime;
  bool bOneDir;
};
