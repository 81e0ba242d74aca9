// A full-window node that takes touches: when touch is enabled it
// registers with the touch dispatcher while it is in the running scene.
// A script touch handler, when set, receives the touches (1 began,
// 2 moved, 3 ended, 4 cancelled) and decides the claim.
#pragma once

#include "platform/engine/Node.h"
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

}  // namespace engine
