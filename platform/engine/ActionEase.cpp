/*
 * Feeds an inner action a springy progress in place of the linear one. The inner action is started
 * and stopped along with this one but never stepped; it must accept a progress above 1.
 */
#include "platform/engine/ActionEase.h"

#include <cmath>

namespace engine {

EaseElasticOut::~EaseElasticOut() {
  safeRelease(m_pInner);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
  if (!action) return nullptr;
  EaseElasticOut* e = new EaseElasticOut();
  action->retain();
  e->m_pInner = action;
  e->m_fPeriod = period > 0.f ? period : 0.3f;
  e->ActionInterval::initWithDuration(action->getDuration());
  e->autorelease();
  return e;
}

float EaseElasticOut::ease(float t, float period) {
  if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
  const float kTwoPi = 6.28318530717958647692f;
  float s = period / 4.f;
  // The shift s of a quarter period makes the curve start at 0. With period 0.3, t = 0.5 gives
  // 0.03125 * 0.5 + 1, about 1.016, a slight overshoot.
  return std::pow(2.f, -10.f * t) * std::sin((t - s) * kTwoPi / period) + 1.f;
}

void EaseElasticOut::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_pInner->startWithTarget(target);
}

void EaseElasticOut::stop() {
  m_pInner->stop();
  ActionInterval::stop();
}

void EaseElasticOut::update(float t) {
  m_pInner->update(ease(t, m_fPeriod));
}

}  // namespace engine
