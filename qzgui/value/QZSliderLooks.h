#pragma once
// What the two sliders share: the thumb's colour while held and after, and
// its opacity while the slider is disabled.
#include <cstdint>

#include "platform/engine/Types.h"

namespace QZGUI {

const engine::Color3B kSliderThumbPressedColor(166, 166, 166);
const engine::Color3B kSliderThumbColor(255, 255, 255);
constexpr uint8_t kSliderThumbDisabledOpacity = 128;
constexpr uint8_t kSliderThumbEnabledOpacity = 255;

}  // namespace QZGUI
