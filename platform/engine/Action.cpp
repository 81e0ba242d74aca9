#include "platform/engine/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
  m_pOriginalTarget = target;
  m_pTarget = target;
}

bool ActionInterval::initWithDuration(float duration) {
  // A zero duration would divide by zero; it still completes in one step.
  m_fDuration = duration > 0.f ? duration : 1e-6f;
  m_fElapsed = 0.f;
  m_bFirstTick = true;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_fElapsed = 0.f;
  m_bFirstTick = true;
}

void ActionInterval::step(float delta) {
  if (m_bFirstTick) {
    m_bFirstTick = false;
    m_fElapsed = 0.f;
  } else {
    m_fElapsed += delta;
  }
  float progress = std::max(0.f, std::min(1.f, m_fElapsed / m_fDuration));
  update(progress);
}

}  // namespace engine
