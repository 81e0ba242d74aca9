#ifndef QZCORE_CORE_ITICKER_H
#define QZCORE_CORE_ITICKER_H

#include <cstdint>

// Anything that wants a call every frame with the application time (ms) of
// the frame. No virtual destructor: whoever adds a ticker to the application
// core removes it again before destroying it.
class ITicker {
 public:
  virtual void onTick(uint32_t now) = 0;

 protected:
  ~ITicker() = default;
};

#endif
