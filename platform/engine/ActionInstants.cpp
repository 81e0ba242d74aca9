/*
 * Calls a member function of a retained object when the action is updated, whatever the progress
 * value. A null object or selector makes the update do nothing.
 */
#include "platform/engine/ActionInstants.h"

#include "platform/engine/Node.h"

namespace engine {

CallFunc::~CallFunc() {
  safeRelease(m_pCallTarget);
}

CallFunc* CallFunc::create(Object* target, SEL_CallFunc selector) {
  CallFunc* a = new CallFunc();
  if (target) target->retain();
  a->m_pCallTarget = target;
  a->m_selector = selector;
  a->autorelease();
  return a;
}

void CallFunc::update(float) {
  Object* target = m_pCallTarget;
  SEL_CallFunc selector = m_selector;
  if (target && selector) (target->*selector)();
}

CallFuncN* CallFuncN::create(Object* target, SEL_CallFuncN selector) {
  CallFuncN* a = new CallFuncN();
  if (target) target->retain();
  a->m_pCallTarget = target;
  a->m_selectorN = selector;
  a->autorelease();
  return a;
}

// Replaces the base update, so m_selector stays unused here. The node comes from startWithTarget;
// after stop it is null, and the selector would still be called with null.
void CallFuncN::update(float) {
  Object* target = m_pCallTarget;
  SEL_CallFuncN selector = m_selectorN;
  Node* node = m_pTarget;
  if (target && selector) (target->*selector)(node);
}

}  // namespace engine
