/*
 * Collects objects under a mutex and later releases them in one batch; adding takes no extra
 * reference.
 */
#include "platform/engine/AutoreleasePool.h"

#include <algorithm>

#include "platform/engine/Object.h"

namespace engine {

AutoreleasePool* AutoreleasePool::sharedPool() {
  static AutoreleasePool* pool = new AutoreleasePool();  // lives to the end
  return pool;
}

void AutoreleasePool::addObject(Object* object) {
  if (!object) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_objects.push_back(object);
}

void AutoreleasePool::clear() {
  std::vector<Object*> drained;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The swap keeps the lock short. Releasing under it would deadlock if a destructor
    // autoreleased another object, since the mutex is not recursive; such an object lands in the
    // emptied list instead.
    drained.swap(m_objects);
  }
  for (Object* object : drained) object->release();
}

size_t AutoreleasePool::count() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_objects.size();
}

bool AutoreleasePool::contains(const Object* object) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace engine
