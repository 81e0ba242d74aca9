// The interface through which the touch dispatcher delivers one touch at a
// time to a targeted delegate.
#pragma once

namespace engine {

class Touch;
class Event;

class TouchDelegate {
 public:
  virtual ~TouchDelegate() {}
  // Returns true to claim the touch; only claimers see its later phases.
  virtual bool touchBegan(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
    return false;
  }
  virtual void touchMoved(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
  }
  virtual void touchEnded(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
  }
  virtual void touchCancelled(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
  }
};

}  // namespace engine
