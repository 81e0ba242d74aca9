/*
 * Keeps observers in one list and calls them in order on the poster's own stack. Removal only
 * marks an entry, and purge drops marked entries once no post is running, so the indexes used by a
 * running post stay valid.
 */
#include "platform/engine/NotificationCenter.h"

namespace engine {

NotificationCenter* NotificationCenter::sharedNotificationCenter() {
  static NotificationCenter* center = new NotificationCenter();  // lives to the end
  return center;
}

void NotificationCenter::addObserver(Object* target, SEL_CallFuncO selector, const char* name,
                                     Object* sender) {
  if (!target || !selector || !name) return;
  for (const Observer& o : m_observers) {
    if (!o.removed && o.target == target && o.name == name) return;
  }
  m_observers.push_back(Observer{target, selector, name, sender, false});
}

void NotificationCenter::removeObserver(Object* target, const char* name) {
  if (!name) return;
  for (Observer& o : m_observers) {
    if (o.target == target && o.name == name) o.removed = true;
  }
  purge();
}

int NotificationCenter::removeAllObservers(Object* target) {
  int n = 0;
  for (Observer& o : m_observers) {
    if (o.target == target && !o.removed) {
      o.removed = true;
      ++n;
    }
  }
  purge();
  return n;
}

void NotificationCenter::postNotification(const char* name) {
  postNotification(name, nullptr);
}

void NotificationCenter::postNotification(const char* name, Object* sender) {
  if (!name) return;
  // A counter rather than a flag, because a callback may post again; only the end of the outermost
  // post lets purge work.
  ++m_nPosting;
  // Observers added during the post wait for the next one.
  size_t count = m_observers.size();
  for (size_t i = 0; i < count; ++i) {
    // A copy, since a callback may add an observer and make the vector move its elements. Reading
    // it at its turn picks up removals made by earlier callbacks.
    Observer o = m_observers[i];
    if (o.removed || o.name != name) continue;
    if (o.sender && o.sender != sender) continue;
    (o.target->*o.selector)(sender);
  }
  --m_nPosting;
  purge();
}

unsigned int NotificationCenter::observerCount() const {
  unsigned int n = 0;
  for (const Observer& o : m_observers) n += o.removed ? 0 : 1;
  return n;
}

void NotificationCenter::purge() {
  if (m_nPosting > 0) return;
  std::vector<Observer> kept;
  for (const Observer& o : m_observers) {
    if (!o.removed) kept.push_back(o);
  }
  m_observers.swap(kept);
}

}  // namespace engine
