/*
 * Interpolates linearly between two percentages and writes the result to the target on each
 * update.
 */
#include "platform/engine/ActionProgress.h"

#include "platform/render/ProgressTimer.h"

namespace engine {

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
  ProgressFromTo* a = new ProgressFromTo();
  a->initWithDuration(duration);
  a->m_fFrom = fromPercentage;
  a->m_fTo = toPercentage;
  a->autorelease();
  return a;
}

void ProgressFromTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
}

void ProgressFromTo::update(float t) {
  if (ProgressTimer* timer = dynamic_cast<ProgressTimer*>(m_pTarget)) {
    // From 20 to 80 at t = 0.25 gives 20 + 60 * 0.25 = 35.
    timer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * t);
  }
}

}  // namespace engine
