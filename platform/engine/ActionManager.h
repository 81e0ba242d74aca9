// Runs the actions of every node: each frame steps every action of every
// target that is not paused, and removes the actions that are done. The
// manager retains the actions and their targets while they run.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Object {
 public:
  ActionManager() = default;
  ~ActionManager() override;

  void update(float delta) override;

  // An action runs on one target at a time; adding a running action again
  // is refused with a log line.
  void addAction(Action* action, Node* target, bool paused);
  void removeAllActions();
  void removeAllActionsFromTarget(Object* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Object* target);
  Action* getActionByTag(int tag, const Object* target) const;
  unsigned int numberOfRunningActionsInTarget(const Object* target) const;
  // Whether the action is running on some target.
  bool isRunning(const Action* action) const;

  void pauseTarget(Object* target);
  void resumeTarget(Object* target);

 private:
  struct Entry {
    Node* target;
    bool paused;
    bool removed;
    std::vector<Action*> actions;  // null: removed during the step
  };

  Entry* find(const Object* target) const;
  void dropAction(Entry* entry, size_t index);
  void purge();

  std::vector<Entry*> m_entries;
  bool m_bUpdating = false;
};

}  // namespace engine
