#pragma once
// Small probes of the value and panel widget tests: a native click target
// that records each call, and a widget below the others that counts the
// touches offered to it (it claims every one).
#include <functional>
#include <vector>

#include "platform/engine/Object.h"
#include "qzgui/base/QZWidget.h"

namespace guitest {

// A native click target; `onCall` runs at each call (to read the sender's
// state at that moment).
class ClickRecorder : public engine::Object {
 public:
  void onClick(engine::Object* sender) {
    senders.push_back(sender);
    if (onCall) onCall(sender);
  }
  engine::SEL_CallFuncO handler() const { return callfuncO_selector(ClickRecorder::onClick); }

  std::vector<engine::Object*> senders;
  std::function<void(engine::Object*)> onCall;
};

// Window-sized, at priority 0 (served after the widgets' -128).
class TouchCatcher : public QZGUI::QZWidget {
 public:
  static TouchCatcher* create() {
    TouchCatcher* c = new TouchCatcher();
    c->init();
    c->setTouchPriority(0);
    c->setTouchEnabled(true);
    c->autorelease();
    return c;
  }
  bool touchBegan(engine::Touch*, engine::Event*) override {
    ++began;
    return true;
  }
  int began = 0;
};

}  // namespace guitest
