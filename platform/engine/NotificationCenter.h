// Named notifications posted synchronously to observers (a target and a
// member callback). An observer given a sender only hears posts from that
// sender. Observers are not retained.
#pragma once

#include <string>
#include <cstddef>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class NotificationCenter : public Object {
 public:
  static NotificationCenter* sharedNotificationCenter();

  // The same target and name twice is one observer.
  void addObserver(Object* target, SEL_CallFuncO selector, const char* name, Object* sender);
  void removeObserver(Object* target, const char* name);
  // Returns how many observers of the target were removed.
  int removeAllObservers(Object* target);
  // Calls every matching observer with the posted object, in the order
  // they were added. Observers removed during the post are skipped.
  void postNotification(const char* name);
  void postNotification(const char* name, Object* sender);
  unsigned int observerCount() const;

 private:
  struct Observer {
    Object* target;
    SEL_CallFuncO selector;
    std::string name;
    Object* sender;
    bool removed;
  };
  void purge();

  std::vector<Observer> m_observers;
  int m_nPosting = 0;
};

}  // namespace engine
