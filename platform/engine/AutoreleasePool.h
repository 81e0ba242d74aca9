// The pool of objects whose one reference is dropped at the end of the
// current frame (Director::mainLoop drains it on the main thread).
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace engine {

class Object;

class AutoreleasePool {
 public:
  static AutoreleasePool* sharedPool();

  void addObject(Object* object);
  // Releases every object once, in the order they were added. Objects
  // autoreleased while draining stay for the next drain.
  void clear();
  // Objects waiting (an object added twice counts twice).
  size_t count() const;
  bool contains(const Object* object) const;

 private:
  mutable std::mutex m_mutex;
  std::vector<Object*> m_objects;
};

}  // namespace engine
