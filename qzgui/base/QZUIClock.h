#pragma once
// The widget library's one time base: unsigned milliseconds (whatever the
// names say), 1 before the first frame. The application sets it once per
// frame; nothing in the library advances it. Taps, click intervals, timers,
// rich-text ageing and scrolling measure on it. Main thread only.
#include <cstdint>

namespace QZGUI {

uint32_t getUISecondNow();
void setUISecondNow(uint32_t ms);

}  // namespace QZGUI
