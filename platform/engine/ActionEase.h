// Easing: runs an inner action along a changed time curve.
#pragma once

#include "platform/engine/Action.h"

namespace engine {

// Overshoots and settles like a spring at the end; period in seconds of
// the normalised time (0.3 by default).
class EaseElasticOut : public ActionInterval {
 public:
  ~EaseElasticOut() override;
  static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  float getPeriod() const { return m_fPeriod; }
  // The eased time for a progress t.
  static float ease(float t, float period);

 private:
  ActionInterval* m_pInner = nullptr;
  float m_fPeriod = 0.3f;
};

}  // namespace engine
