// A full-window node that takes touches: when touch is enabled it
// registers with the touch dispatcher while it is in the running scene.
// A script touch handler, when set, receives the touches (1 began,
// 2 moved, 3 ended, 4 cancelled) and decides the claim.
#pragma once

#include "platform/engine/Node.h"
#include "platform/engine/RGBAProtocol.h"
#include "platform/engine/TouchDelegate.h"

namespace engine {

enum TouchMode { kTouchesAllAtOnce = 0, kTouchesOneByOne = 1 };

class Layer : public Node, public TouchDelegate {
 public:
  Layer();
  ~Layer() override;
  static Layer* create();
  bool init() override;

  void enterScene() override;
  void exitScene() override;

  // Registers this layer as a targeted delegate with its priority and
  // swallow flag.
  virtual void registerTouchDelegate();
  virtual void setTouchEnabled(bool enabled);
  virtual bool isTouchEnabled() const { return m_bTouchEnabled; }
  virtual void setTouchPriority(int priority);
  virtual int getTouchPriority() const { return m_nTouchPriority; }
  // Touches are delivered one at a time (targeted) in either mode.
  virtual void setTouchMode(TouchMode mode) { m_eTouchMode = mode; }
  virtual TouchMode getTouchMode() const { return m_eTouchMode; }
  void setSwallowsTouches(bool swallows) { m_bSwallowsTouches = swallows; }
  bool isSwallowsTouches() const { return m_bSwallowsTouches; }

  bool touchBegan(Touch* touch, Event* event) override;
  void touchMoved(Touch* touch, Event* event) override;
  void touchEnded(Touch* touch, Event* event) override;
  void touchCancelled(Touch* touch, Event* event) override;

  // The handler id is the script bridge's; replacing it removes the old one.
  virtual void registerScriptTouchHandler(int handler);
  virtual void unregisterScriptTouchHandler();
  int getScriptTouchHandler() const { return m_nScriptTouchHandler; }

 protected:
  int callScriptTouchHandler(int eventType, Touch* touch);

  bool m_bTouchEnabled = false;
  bool m_bSwallowsTouches = true;
  int m_nTouchPriority = 0;
  TouchMode m_eTouchMode = kTouchesOneByOne;
  int m_nScriptTouchHandler = 0;
};

// A layer with a colour and an opacity (the base of colour layers).
class LayerRGBA : public Layer, public RGBAProtocol {
 public:
  static LayerRGBA* create();

  void setColor(const Color3B& color) override { m_rgba.setColor(this, color); }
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
