/*
 * Changes a node's position, scale, rotation, opacity or colour over time. Starting an action
 * records the node's current value, and each update sets start plus difference times progress, so
 * errors do not add up over frames and a progress above 1 from an easing action simply overshoots.
 * Updates without a target do nothing. Because the start is read anew each time, an action can be
 * run again from wherever the node then is.
 */
#include "platform/engine/ActionIntervals.h"

#include <cmath>

#include "platform/engine/Node.h"
#include "platform/engine/RGBAProtocol.h"

namespace engine {

namespace {
// Hands a successfully set up action to the autorelease pool; the caller must retain it to keep
// it. A failed one is deleted and null is returned.
template <typename T>
T* finish(T* action, bool ok) {
  if (ok) {
    action->autorelease();
    return action;
  }
  delete action;
  return nullptr;
}
// Clamps before converting, since an eased progress can leave the range: 0 to 255 at progress
// 1.016 would be about 259 and gives 255. Values between are rounded, not cut off.
uint8_t toByte(float v) {
  if (v <= 0.f) return 0;
  if (v >= 255.f) return 255;
  return static_cast<uint8_t>(std::lround(v));
}
}  // namespace

// ---- move ---------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Point& delta) {
  MoveBy* a = new MoveBy();
  return finish(a, a->initWithDuration(duration, delta));
}

bool MoveBy::initWithDuration(float duration, const Point& delta) {
  ActionInterval::initWithDuration(duration);
  m_delta = delta;
  return true;
}

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_start = target->getPosition();
}

// Sets an absolute position, so anything else that moves the node during the action is overwritten
// at the next update.
void MoveBy::update(float t) {
  if (m_pTarget) m_pTarget->setPosition(m_start + m_delta * t);
}

MoveTo* MoveTo::create(float duration, const Point& position) {
  MoveTo* a = new MoveTo();
  return finish(a, a->initWithDuration(duration, position));
}

bool MoveTo::initWithDuration(float duration, const Point& position) {
  ActionInterval::initWithDuration(duration);
  m_end = position;
  return true;
}

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // Needs m_start, so the base start must run first. A second run from the end position has a zero
  // delta and does not move the node.
  m_delta = m_end - m_start;
}

// ---- jump ---------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Point& delta, float height, unsigned int jumps) {
  JumpBy* a = new JumpBy();
  return finish(a, a->initWithDuration(duration, delta, height, jumps));
}

bool JumpBy::initWithDuration(float duration, const Point& delta, float height,
                              unsigned int jumps) {
  ActionInterval::initWithDuration(duration);
  m_delta = delta;
  m_fHeight = height;
  // A count of 0 becomes one jump; with 0 the phase in update would stay 0 and there would be no
  // lift.
  m_uJumps = jumps > 0 ? jumps : 1;
  return true;
}

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_start = target->getPosition();
}

// The lift 4 * h * p * (1 - p) is 0 at both ends of a jump and h in its middle. With 2 jumps of
// height 40, t = 0.25 gives phase 0.5 and lift 40, and t = 0.5 gives phase 0 and lift 0. At t = 1
// the phase is 0 again, so the node lands exactly on the delta.
void JumpBy::update(float t) {
  if (!m_pTarget) return;
  float phase = std::fmod(t * static_cast<float>(m_uJumps), 1.f);
  float lift = m_fHeight * 4.f * phase * (1.f - phase);
  m_pTarget->setPosition(m_start + Point(m_delta.x * t, m_delta.y * t + lift));
}

JumpTo* JumpTo::create(float duration, const Point& position, float height, unsigned int jumps) {
  JumpTo* a = new JumpTo();
  // The empty delta is only a placeholder; startWithTarget works out the real one from m_end once
  // the node's position is known.
  bool ok = a->initWithDuration(duration, Point(), height, jumps);
  a->m_end = position;
  return finish(a, ok);
}

void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  m_delta = m_end - m_start;
}

// ---- scale, rotate ----------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
  ScaleTo* a = new ScaleTo();
  a->ActionInterval::initWithDuration(duration);
  a->m_fEndX = scaleX;
  a->m_fEndY = scaleY;
  return finish(a, true);
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_fStartX = target->getScaleX();
  m_fStartY = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (!m_pTarget) return;
  m_pTarget->setScaleX(m_fStartX + (m_fEndX - m_fStartX) * t);
  m_pTarget->setScaleY(m_fStartY + (m_fEndY - m_fStartY) * t);
}

RotateTo* RotateTo::create(float duration, float angle) {
  RotateTo* a = new RotateTo();
  a->ActionInterval::initWithDuration(duration);
  a->m_fEnd = angle;
  return finish(a, true);
}

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_fStart = std::fmod(target->getRotation(), 360.f);
  // Going from 350 to 10 degrees gives -340, which becomes +20, so the node turns forward through
  // 360 and ends at 370, the same direction as 10. A difference of exactly 180 keeps its sign.
  m_fDiff = std::fmod(m_fEnd, 360.f) - m_fStart;
  if (m_fDiff > 180.f) m_fDiff -= 360.f;
  if (m_fDiff < -180.f) m_fDiff += 360.f;
}

void RotateTo::update(float t) {
  if (m_pTarget) m_pTarget->setRotation(m_fStart + m_fDiff * t);
}

// ---- opacity and colour ------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  FadeTo* a = new FadeTo();
  a->ActionInterval::initWithDuration(duration);
  a->m_fTo = opacity;
  return finish(a, true);
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (RGBAProtocol* rgba = dynamic_cast<RGBAProtocol*>(target)) m_fFrom = rgba->getOpacity();
}

void FadeTo::update(float t) {
  // The cast gives null both for a node without opacity and for the null target after stop.
  if (RGBAProtocol* rgba = dynamic_cast<RGBAProtocol*>(m_pTarget)) {
    rgba->setOpacity(toByte(m_fFrom + (m_fTo - m_fFrom) * t));
  }
}

FadeIn* FadeIn::create(float duration) {
  FadeIn* a = new FadeIn();
  a->ActionInterval::initWithDuration(duration);
  return finish(a, true);
}

void FadeIn::startWithTarget(Node* target) {
  FadeTo::startWithTarget(target);
  // Set after the base start, which stores the node's current opacity in m_fFrom. The fade thus
  // begins at 0 even if the node was already visible.
  m_fFrom = 0.f;
  m_fTo = 255.f;
}

FadeOut* FadeOut::create(float duration) {
  FadeOut* a = new FadeOut();
  a->ActionInterval::initWithDuration(duration);
  return finish(a, true);
}

void FadeOut::startWithTarget(Node* target) {
  FadeTo::startWithTarget(target);
  // As in FadeIn, this overrides the opacity just read: a half-transparent node jumps to opaque on
  // the first update.
  m_fFrom = 255.f;
  m_fTo = 0.f;
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
  TintTo* a = new TintTo();
  a->ActionInterval::initWithDuration(duration);
  a->m_to = Color3B(red, green, blue);
  return finish(a, true);
}

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (RGBAProtocol* rgba = dynamic_cast<RGBAProtocol*>(target)) m_from = rgba->getColor();
}

void TintTo::update(float t) {
  RGBAProtocol* rgba = dynamic_cast<RGBAProtocol*>(m_pTarget);
  if (!rgba) return;
  // Each channel is mixed on its own, in float, so it can also fall: 200 to 100 at t = 0.25 gives
  // 175.
  auto mix = [t](uint8_t a, uint8_t b) { return toByte(a + (static_cast<float>(b) - a) * t); };
  rgba->setColor(Color3B(mix(m_from.r, m_to.r), mix(m_from.g, m_to.g), mix(m_from.b, m_to.b)));
}

// Changes nothing on the node; its duration alone makes a gap, for instance between two actions of
// a Sequence.
DelayTime* DelayTime::create(float duration) {
  DelayTime* a = new DelayTime();
  a->ActionInterval::initWithDuration(duration);
  return finish(a, true);
}

}  // namespace engine
