#pragma once
// Holds a QZMutex for the lifetime of the object; a null mutex is ignored.
// Destroy it on the thread that created it.
#include "common/base/QZMutex.h"

class QZAutoLock {
 public:
  explicit QZAutoLock(QZMutex* mutex) : m_pMutex(mutex) {
    if (m_pMutex) m_pMutex->lock();
  }
  virtual ~QZAutoLock() {
    if (m_pMutex) m_pMutex->unlock();
  }
  QZAutoLock(const QZAutoLock&) = delete;
  QZAutoLock& operator=(const QZAutoLock&) = delete;

 private:
  QZMutex* m_pMutex;
};
