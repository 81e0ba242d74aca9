#pragma once
// Base of the process-wide objects. Each is one global object created during
// static initialisation; the base records it (it must be the first base, so
// both share one address) and hands it out:
//
//   QZSingleton<QZLog>::get_instance().info(" ... %d", n);
//
// A second object of the same class is a broken invariant (assertion); builds
// without assertions record the newer one.
#include <cassert>

template <class T>
class QZSingleton {
 public:
  QZSingleton() {
    assert(this->m_pSingletonT == 0);
    // The T object is not built yet (a static_cast would look at it); as
    // the first base, this object starts at the T object's address.
    m_pSingletonT = reinterpret_cast<T*>(this);
  }
  virtual ~QZSingleton() {
    if (m_pSingletonT == reinterpret_cast<T*>(this)) m_pSingletonT = nullptr;
  }
  QZSingleton(const QZSingleton&) = delete;
  QZSingleton& operator=(const QZSingleton&) = delete;

  static T& get_instance() {
    assert(m_pSingletonT);
    return *m_pSingletonT;
  }
  static T* get_instance_ptr() { return m_pSingletonT; }

 protected:
  static T* m_pSingletonT;
};

template <class T>
T* QZSingleton<T>::m_pSingletonT = nullptr;
