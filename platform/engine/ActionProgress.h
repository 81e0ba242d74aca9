// Moves a progress timer's percentage from one value to another.
#pragma once

#include "platform/engine/Action.h"

namespace engine {

class ProgressFromTo : public ActionInterval {
 public:
  // Percentages 0..100; the target must be a ProgressTimer, else nothing moves.
  static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float m_fFrom = 0.f;
  float m_fTo = 100.f;
};

}  // namespace engine
