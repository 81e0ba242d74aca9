// Colour and opacity of the node kinds that have them. The displayed
// colour and opacity are the node's own, multiplied by the parent's when
// cascading is on.
#pragma once

#include <cstdint>

#include "platform/engine/Types.h"

namespace engine {

class RGBAProtocol {
 public:
  virtual ~RGBAProtocol() {}
  virtual void setColor(const Color3B& color) = 0;
  virtual const Color3B& getColor() const = 0;
  virtual const Color3B& getDisplayedColor() const = 0;
  virtual void setOpacity(uint8_t opacity) = 0;
  virtual uint8_t getOpacity() const = 0;
  virtual uint8_t getDisplayedOpacity() const = 0;
  // When set, the opacity is also multiplied into the colour (premultiplied
  // textures).
  virtual void setOpacityModifyRGB(bool modify) = 0;
  virtual bool isOpacityModifyRGB() const = 0;
  virtual void setCascadeColorEnabled(bool enabled) = 0;
  virtual bool isCascadeColorEnabled() const = 0;
  virtual void setCascadeOpacityEnabled(bool enabled) = 0;
  virtual bool isCascadeOpacityEnabled() const = 0;
  virtual void updateDisplayedColor(const Color3B& parentColor) = 0;
  virtual void updateDisplayedOpacity(uint8_t parentOpacity) = 0;
};

class Node;

// The colour state that NodeRGBA and LayerRGBA share; `owner` is the node
// whose children receive cascaded values.
class RGBAState {
 public:
  void setColor(Node* owner, const Color3B& color);
  void setOpacity(Node* owner, uint8_t opacity);
  void updateDisplayedColor(Node* owner, const Color3B& parentColor);
  void updateDisplayedOpacity(Node* owner, uint8_t parentOpacity);

  Color3B m_realColor{255, 255, 255};
  Color3B m_displayedColor{255, 255, 255};
  uint8_t m_realOpacity = 255;
  uint8_t m_displayedOpacity = 255;
  bool m_bCascadeColor = false;
  bool m_bCascadeOpacity = false;
  bool m_bOpacityModifyRGB = false;
};

}  // namespace engine
