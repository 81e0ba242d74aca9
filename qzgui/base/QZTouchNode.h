#pragma once
// A scene node that takes part in the engine's targeted touch dispatch. It
// is registered with the dispatcher exactly while it is running and touch
// is enabled (priority and swallow flag as set at registration; lower
// priorities are served first, at equal priority the later registration).
// A touch begins on it only when the node and all its ancestors are visible
// and the touch lies inside its bounding box. The tap limits and the
// touch-begin record are kept for subclasses that recognise taps.
#include <cstdint>

#include "platform/engine/Geometry.h"
#include "platform/engine/Node.h"
#include "platform/engine/TouchDelegate.h"

namespace QZGUI {

class QZTouchNode : public engine::Node, public engine::TouchDelegate {
 public:
  // Default tap limits: 500 ms and 10 points (squared).
  static constexpr uint32_t kDefaultTouchMaxDurTime = 500;
  static constexpr float kDefaultTouchMaxSQUSpace = 100.0f;
  static constexpr int kDefaultTouchPriority = -128;

  QZTouchNode();
  ~QZTouchNode() override;

  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return m_bTouchEnabled; }
  // Re-registers under the new priority when touch is enabled and running.
  void setTouchPriority(int priority);
  int getTouchPriority() const { return m_nTouchPriority; }
  // Takes effect at the next registration.
  void setSwallowTouch(bool swallow) { m_bSwallowTouch = swallow; }
  bool isSwallowTouch() const { return m_bSwallowTouch; }

  // Adds this node to the director's touch dispatcher.
  virtual void registerTouchDelegate();

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

  // Inside the bounding box in the parent's space (edges included); a node
  // without a parent is tested in its own space against its box's size.
  virtual bool isTouchInside(engine::Touch* touch);
  bool isSelfAndParentVisible() const;

  virtual uint32_t getTouchMaxDurTime() { return m_uTouchMaxDurTime; }
  virtual void setTouchMaxDurTime(uint32_t ms) { m_uTouchMaxDurTime = ms; }
  virtual float getTouchMaxSQUSpace() { return m_fTouchMaxSQUSpace; }
  virtual void setTouchMaxSQUSpace(float squared) { m_fTouchMaxSQUSpace = squared; }

  void enterScene() override;
  void exitScene() override;

 protected:
  void unregisterTouchDelegate();

  uint32_t m_uTouchMaxDurTime;
  float m_fTouchMaxSQUSpace;
  int m_nTouchPriority;
  bool m_bSwallowTouch;
  bool m_bTouchEnabled;
  // Written by subclasses when a touch begins on them (UI-clock ms, point).
  uint32_t m_uTouchBeginTime;
  engine::Point m_obTouchBeginPoint;
};

}  // namespace QZGUI
