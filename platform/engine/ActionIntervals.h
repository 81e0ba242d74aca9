// Actions over a duration on a node's position, scale, rotation, opacity
// and colour. Each takes its start values from the target when it starts.
#pragma once

#include "platform/engine/Action.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Types.h"

namespace engine {

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Point& delta);
  bool initWithDuration(float duration, const Point& delta);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Point m_delta;
  Point m_start;
};

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Point& position);
  bool initWithDuration(float duration, const Point& position);
  void startWithTarget(Node* target) override;

 private:
  Point m_end;
};

// Jumps along the delta: each jump is a parabola of the given height.
class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float duration, const Point& delta, float height, unsigned int jumps);
  bool initWithDuration(float duration, const Point& delta, float height, unsigned int jumps);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Point m_start;
  Point m_delta;
  float m_fHeight = 0.f;
  unsigned int m_uJumps = 1;
};

class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float duration, const Point& position, float height, unsigned int jumps);
  void startWithTarget(Node* target) override;

 private:
  Point m_end;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float m_fStartX = 1.f, m_fStartY = 1.f, m_fEndX = 1.f, m_fEndY = 1.f;
};

// Turns the shorter way to the angle (degrees, clockwise).
class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float angle);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float m_fEnd = 0.f, m_fStart = 0.f, m_fDiff = 0.f;
};

// Opacity actions; the target must have colour and opacity (RGBAProtocol),
// else they do nothing.
class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float m_fFrom = 255.f, m_fTo = 255.f;
};

// From transparent to opaque.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  void startWithTarget(Node* target) override;
};

// From opaque to transparent.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  void startWithTarget(Node* target) override;
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Color3B m_from, m_to;
};

// Waits for its duration.
class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  void update(float) override {}
};

}  // namespace engine
