/*
 * Holds the library's current time in a single variable behind a getter and a setter.
 */
#include "qzgui/base/QZUIClock.h"

namespace QZGUI {

namespace {
uint32_t s_uUISecondNow = 1;
}

uint32_t getUISecondNow() {
  return s_uUISecondNow;
}

void setUISecondNow(uint32_t ms) {
  s_uUISecondNow = ms;
}

}  // namespace QZGUI
