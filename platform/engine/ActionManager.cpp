/*
 * Keeps one entry per target with the list of actions running on it, and steps them once per
 * update. Removal works in two stages: dropAction releases an action and leaves a null slot, then
 * purge compacts the lists and deletes empty entries. While update is running, purge does nothing,
 * so entries and indexes stay valid when a step adds or removes actions; update purges at its end.
 * Each entry holds one reference on its target, and each non-null slot one on its action.
 */
#include "platform/engine/ActionManager.h"

#include "platform/engine/Action.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Node.h"

namespace engine {

ActionManager::~ActionManager() {
  // purge returns early while this flag is set, which would leave the entries and their references
  // behind.
  m_bUpdating = false;
  removeAllActions();
}

ActionManager::Entry* ActionManager::find(const Object* target) const {
  for (Entry* e : m_entries) {
    // An entry removed during an update stays listed until the purge; skipping it lets addAction
    // open a fresh entry for the same target.
    if (e->target == target && !e->removed) return e;
  }
  return nullptr;
}

bool ActionManager::isRunning(const Action* action) const {
  if (!action) return false;
  for (Entry* e : m_entries) {
    for (Action* a : e->actions) {
      if (a == action) return true;
    }
  }
  return false;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) {
    engineLog(kLogError, "addAction: no action or no target");
    return;
  }
  if (isRunning(action)) {
    engineLog(kLogError, "addAction: the action is already running");
    return;
  }
  Entry* e = find(target);
  // The paused argument counts only for a new entry; an existing one keeps its own state.
  if (!e) {
    target->retain();
    e = new Entry{target, paused, false, {}};
    m_entries.push_back(e);
  }
  action->retain();
  e->actions.push_back(action);
  action->startWithTarget(target);
}

// Nulls the slot before the release, so code run by the release no longer finds the action here.
// It does not call stop; update does that for finished actions.
void ActionManager::dropAction(Entry* entry, size_t index) {
  Action* a = entry->actions[index];
  if (!a) return;
  entry->actions[index] = nullptr;
  a->release();
}

void ActionManager::removeAllActions() {
  for (Entry* e : m_entries) {
    for (size_t i = 0; i < e->actions.size(); ++i) dropAction(e, i);
    e->removed = true;
  }
  purge();
}

void ActionManager::removeAllActionsFromTarget(Object* target) {
  Entry* e = find(target);
  if (!e) return;
  for (size_t i = 0; i < e->actions.size(); ++i) dropAction(e, i);
  e->removed = true;
  purge();
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  for (Entry* e : m_entries) {
    for (size_t i = 0; i < e->actions.size(); ++i) {
      if (e->actions[i] == action) {
        dropAction(e, i);
        purge();
        return;
      }
    }
  }
}

void ActionManager::removeActionByTag(int tag, Object* target) {
  Entry* e = find(target);
  if (!e) return;
  for (size_t i = 0; i < e->actions.size(); ++i) {
    if (e->actions[i] && e->actions[i]->getTag() == tag) {
      dropAction(e, i);
      break;
    }
  }
  purge();
}

Action* ActionManager::getActionByTag(int tag, const Object* target) const {
  Entry* e = find(target);
  if (!e) return nullptr;
  for (Action* a : e->actions) {
    if (a && a->getTag() == tag) return a;
  }
  return nullptr;
}

unsigned int ActionManager::numberOfRunningActionsInTarget(const Object* target) const {
  Entry* e = find(target);
  if (!e) return 0;
  unsigned int n = 0;
  for (Action* a : e->actions) n += a ? 1 : 0;
  return n;
}

void ActionManager::pauseTarget(Object* target) {
  if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Object* target) {
  if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::update(float delta) {
  if (m_bUpdating) return;
  m_bUpdating = true;
  for (size_t t = 0; t < m_entries.size(); ++t) {
    Entry* e = m_entries[t];
    // Sizes are read again on each turn, so an action appended by a step is still reached in this
    // pass.
    for (size_t i = 0; i < e->actions.size(); ++i) {
      if (e->removed || e->paused) break;
      Action* a = e->actions[i];
      if (!a) continue;
      a->retain();  // the step may remove it
      a->step(delta);
      // The slot is null if the step removed its own action, which must then not be stopped or
      // dropped again.
      if (e->actions[i] == a && a->isDone()) {
        a->stop();
        dropAction(e, i);
      }
      a->release();
    }
  }
  m_bUpdating = false;
  purge();
}

void ActionManager::purge() {
  if (m_bUpdating) return;
  std::vector<Node*> toRelease;
  for (size_t t = 0; t < m_entries.size();) {
    Entry* e = m_entries[t];
    std::vector<Action*> kept;
    for (Action* a : e->actions) {
      if (a) kept.push_back(a);
    }
    e->actions.swap(kept);
    if (e->actions.empty() || e->removed) {
      for (Action* a : e->actions) a->release();
      toRelease.push_back(e->target);
      delete e;
      m_entries.erase(m_entries.begin() + static_cast<long>(t));
    } else {
      ++t;
    }
  }
  // Targets are released after the loop, since destroying a node may run code that changes
  // m_entries.
  for (Node* n : toRelease) n->release();
}

}  // namespace engine
