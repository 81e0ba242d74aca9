// Actions made of actions: one after another, all at once, a number of
// times, and without end.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/Action.h"

namespace engine {

class Array;

// Runs its actions one after another. Actions without duration run when
// their turn comes (a call-function at the end runs when the sequence ends).
class Sequence : public ActionInterval {
 public:
  ~Sequence() override;
  // The list ends with null.
  static Sequence* create(FiniteTimeAction* first, ...);
  static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
  static Sequence* create(Array* actions);
  bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<FiniteTimeAction*> m_actions;
  std::vector<float> m_ends;  // end time of each action
  size_t m_uNext = 0;         // first action not finished
  bool m_bNextStarted = false;
};

// Runs its actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  ~Spawn() override;
  static Spawn* create(FiniteTimeAction* first, ...);
  static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
  static Spawn* create(Array* actions);
  bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<FiniteTimeAction*> m_actions;
  std::vector<bool> m_done;
};

// Runs an action the given number of times.
class Repeat : public ActionInterval {
 public:
  ~Repeat() override;
  static Repeat* create(FiniteTimeAction* action, unsigned int times);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  FiniteTimeAction* getInnerAction() const { return m_pInner; }

 private:
  FiniteTimeAction* m_pInner = nullptr;
  unsigned int m_uTimes = 1;
  unsigned int m_uDone = 0;
};

// Runs an action again and again; never done (stop it or its node).
class RepeatForever : public Action {
 public:
  ~RepeatForever() override;
  static RepeatForever* create(ActionInterval* action);

  bool isDone() const override { return false; }
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float delta) override;
  ActionInterval* getInnerAction() const { return m_pInner; }

 private:
  ActionInterval* m_pInner = nullptr;
};

}  // namespace engine
