// A node with a colour and an opacity (the base of sprites and labels).
#pragma once

#include "platform/engine/Node.h"
#include "platform/engine/RGBAProtocol.h"

namespace engine {

// Joins the scene node to the colour protocol by forwarding every protocol call to one RGBAState.
// Calls that need the tree pass this node along, because the state reads its parent and children
// through it.
class NodeRGBA : public Node, public RGBAProtocol {
 public:
  static NodeRGBA* create();

  void setColor(const Color3B& color) override { m_rgba.setColor(this, color); }
  // The colour as set on this node; getDisplayedColor gives it after the parent's share is
  // multiplied in.
  const Color3B& getColor() const override { return m_rgba.m_realColor; }
  const Color3B& getDisplayedColor() const override { return m_rgba.m_displayedColor; }
  void setOpacity(uint8_t opacity) override { m_rgba.setOpacity(this, opacity); }
  uint8_t getOpacity() const override { return m_rgba.m_realOpacity; }
  uint8_t getDisplayedOpacity() const override { return m_rgba.m_displayedOpacity; }
  void setOpacityModifyRGB(bool modify) override { m_rgba.m_bOpacityModifyRGB = modify; }
  bool isOpacityModifyRGB() const override { return m_rgba.m_bOpacityModifyRGB; }
  void setCascadeColorEnabled(bool enabled) override { m_rgba.m_bCascadeColor = enabled; }
  bool isCascadeColorEnabled() const override { return m_rgba.m_bCascadeColor; }
  void setCascadeOpacityEnabled(bool enabled) override { m_rgba.m_bCascadeOpacity = enabled; }
  bool isCascadeOpacityEnabled() const override { return m_rgba.m_bCascadeOpacity; }
  // Called by the parent's state during a cascade. The real colour stays as it is, so the
  // displayed one can be worked out again at any time.
  void updateDisplayedColor(const Color3B& parentColor) override {
    m_rgba.updateDisplayedColor(this, parentColor);
  }
  void updateDisplayedOpacity(uint8_t parentOpacity) override {
    m_rgba.updateDisplayedOpacity(this, parentOpacity);
  }

 protected:
  RGBAState m_rgba;
};

}  // namespace engine
