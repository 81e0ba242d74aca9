#pragma once
// The click mixin of widgets: a native target (an object and a member
// handler taking the sender, not retained) and a script tap handler id.
// invokeTarget calls the script handler first, with the sender as its one
// argument, then the native handler. A widget that reports clicks takes
// QZWidget as its first base and QZCallback as its second.
#include "platform/engine/Object.h"

namespace QZGUI {

class QZCallback {
 public:
  QZCallback();
  // Drops the script handler from the script engine.
  virtual ~QZCallback();

  // Replaces the script handler; the earlier one is removed from the
  // script engine first.
  virtual void registerScriptTapHandler(int handler);
  virtual void unregisterScriptTapHandler();
  int getScriptTapHandler() const { return m_nScriptTapHandler; }

  // Neither is retained or checked.
  void setTarget(engine::Object* target, engine::SEL_CallFuncO handler);
  engine::Object* getTarget() const { return m_pTarget; }

  // Script handler, then native handler, each when set; nothing for a null
  // sender. The sender and the target stay retained during the calls, so
  // a handler may remove the widget, or the panel it belongs to, from its
  // parent.
  void invokeTarget(engine::Object* sender);

 protected:
  engine::Object* m_pTarget;
  engine::SEL_CallFuncO m_pHandler;
  int m_nScriptTapHandler;
};

}  // namespace QZGUI
