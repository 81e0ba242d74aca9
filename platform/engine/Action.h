// The base of actions: an action runs on one node, stepped by the action
// manager every frame until it is done.
#pragma once

#include "platform/engine/Object.h"

namespace engine {

class Node;

constexpr int kActionTagInvalid = -1;

class Action : public Object {
 public:
  Action() = default;

  virtual bool isDone() const { return true; }
  virtual void startWithTarget(Node* target);
  // Called by the action manager when the action ends or is removed.
  virtual void stop() { m_pTarget = nullptr; }
  // Advances by the frame delta.
  virtual void step(float delta) { (void)delta; }
  // Applies the progress (0 at the start, 1 at the end).
  void update(float progress) override { (void)progress; }

  // The node the action is running on (not retained); null once stopped.
  Node* getTarget() const { return m_pTarget; }
  void setTarget(Node* target) { m_pTarget = target; }
  Node* getOriginalTarget() const { return m_pOriginalTarget; }
  int getTag() const { return m_nTag; }
  void setTag(int tag) { m_nTag = tag; }

 protected:
  Node* m_pTarget = nullptr;
  Node* m_pOriginalTarget = nullptr;
  int m_nTag = kActionTagInvalid;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return m_fDuration; }
  void setDuration(float duration) { m_fDuration = duration; }

 protected:
  float m_fDuration = 0.f;
};

// An action that runs over its duration: update gets the elapsed fraction.
class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float duration);
  bool isDone() const override { return m_fElapsed >= m_fDuration; }
  void startWithTarget(Node* target) override;
  void step(float delta) override;
  float getElapsed() const { return m_fElapsed; }

 protected:
  float m_fElapsed = 0.f;
  bool m_bFirstTick = true;
};

// An action done in one step.
class ActionInstant : public FiniteTimeAction {
 public:
  bool isDone() const override { return true; }
  void step(float delta) override {
    (void)delta;
    update(1.f);
  }
};

}  // namespace engine
