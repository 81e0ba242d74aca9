// The reference-counted base of every engine object, and the member
// callback types ("selectors") the engine calls back through.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class Object;
class Node;

// Member callbacks on an Object.
typedef void (Object::*SEL_CallFunc)();
typedef void (Object::*SEL_CallFuncN)(Node*);
typedef void (Object::*SEL_CallFuncO)(Object*);
typedef void (Object::*SEL_SCHEDULE)(float);
typedef void (Object::*SEL_HttpResponse)(Object* client, Object* response);

#define schedule_selector(_SELECTOR) static_cast<engine::SEL_SCHEDULE>(&_SELECTOR)
#define callfunc_selector(_SELECTOR) static_cast<engine::SEL_CallFunc>(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) static_cast<engine::SEL_CallFuncN>(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) static_cast<engine::SEL_CallFuncO>(&_SELECTOR)
#define httpresponse_selector(_SELECTOR) static_cast<engine::SEL_HttpResponse>(&_SELECTOR)

// Reference counting is atomic: worker threads retain and release objects
// (task records) while the main thread does the same. The autorelease pool is
// locked, so a worker thread may hand a reference to it as well; the main
// thread drains it at the end of every frame, where such a last reference is
// then dropped.
class Object {
 public:
  Object();
  virtual ~Object();

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void retain();
  // Drops one reference; the last one destroys the object.
  void release();
  // Hands one reference to the autorelease pool; returns this.
  Object* autorelease();

  unsigned int retainCount() const { return static_cast<unsigned int>(m_nRefCount.load()); }
  bool isSingleReference() const { return m_nRefCount.load() == 1; }

  virtual bool isEqual(const Object* other) const { return this == other; }
  // Per-frame update, called by the scheduler for targets scheduled with
  // scheduleUpdateForTarget; also the progress step of actions.
  virtual void update(float delta) { (void)delta; }

  // Process-wide unique id, never 0.
  unsigned int getID() const { return m_uID; }

  // Set by the script bridge while a script value stands for this object;
  // 0 when there is none. The destructor tells the bridge to invalidate it.
  unsigned int m_uID;
  int m_nLuaID;

 private:
  std::atomic<int> m_nRefCount;
};

// Releases and nulls a pointer when it is set.
template <typename T>
inline void safeRelease(T*& object) {
  if (object) {
    object->release();
    object = nullptr;
  }
}

}  // namespace engine
