// Actions done at once: member calls on a target object.
#pragma once

#include "platform/engine/Action.h"

namespace engine {

// Calls target->selector(). The target object is retained.
class CallFunc : public ActionInstant {
 public:
  ~CallFunc() override;
  static CallFunc* create(Object* target, SEL_CallFunc selector);
  void update(float t) override;
  Object* getTargetCallback() const { return m_pCallTarget; }

 protected:
  Object* m_pCallTarget = nullptr;

 private:
  SEL_CallFunc m_selector = nullptr;
};

// Calls target->selector(node), with the node the action runs on.
class CallFuncN : public CallFunc {
 public:
  static CallFuncN* create(Object* target, SEL_CallFuncN selector);
  void update(float t) override;

 private:
  SEL_CallFuncN m_selectorN = nullptr;
};

}  // namespace engine
