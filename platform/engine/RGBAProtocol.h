// Colour and opacity, on the kinds of node that have them (sprites, labels,
// colour layers, progress timers, nine-slice sprites). Fade and tint
// actions reach their targets through it.
#pragma once

#include <cstdint>

#include "platform/engine/Types.h"

namespace engine {

class RGBAProtocol {
 public:
  virtual ~RGBAProtocol() = default;
  virtual void setColor(const Color3B& color) = 0;
  virtual const Color3B& getColor() const = 0;
  virtual void setOpacity(uint8_t opacity) = 0;
  virtual uint8_t getOpacity() const = 0;
  // When on, the colour is multiplied by the opacity (premultiplied pictures).
  virtual void setOpacityModifyRGB(bool modify) = 0;
  virtual bool isOpacityModifyRGB() const = 0;
};

}  // namespace engine
