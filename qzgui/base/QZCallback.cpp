#include "qzgui/base/QZCallback.h"

#include "platform/engine/ScriptTypes.h"
#include "qzcore/loader/QZObjectHandler.h"

namespace QZGUI {

QZCallback::QZCallback() : m_pTarget(nullptr), m_pHandler(nullptr), m_nScriptTapHandler(0) {}

QZCallback::~QZCallback() {
  // Not virtually: the derived part is gone already.
  QZCallback::unregisterScriptTapHandler();
}

void QZCallback::registerScriptTapHandler(int handler) {
  if (handler == m_nScriptTapHandler) return;  // dropping it would leave it dangling
  unregisterScriptTapHandler();
  m_nScriptTapHandler = handler;
}

void QZCallback::unregisterScriptTapHandler() {
  if (m_nScriptTapHandler == 0) return;
  QZObjectHandler::remove(m_nScriptTapHandler);
  m_nScriptTapHandler = 0;
}

void QZCallback::setTarget(engine::Object* target, engine::SEL_CallFuncO handler) {
  m_pTarget = target;
  m_pHandler = handler;
}

void QZCallback::invokeTarget(engine::Object* sender) {
  if (sender == nullptr) return;
  // The script handler may free the sender or the native target (a panel
  // that owns this widget); both are used after it.
  engine::Object* target = m_pTarget;
  sender->retain();
  if (target != nullptr) target->retain();
  QZObjectHandler::notify(m_nScriptTapHandler, sender, engine::script::kTypeObject, target,
                          m_pHandler);
  if (target != nullptr) target->release();
  sender->release();
}

}  // namespace QZGUI
