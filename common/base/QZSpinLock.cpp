/*
 * Implements locking by busy-waiting on the word m_pLock points at, so a private word and a shared
 * one take the same path; spin_init must run first because it sets that pointer.
 */
#include "common/base/QZSpinLock.h"

#include <sched.h>

void spin_init(QZSpinLock* lock, volatile int* shared_word) {
  lock->m_nLock = 0;
  lock->m_pLock = shared_word ? shared_word : &lock->m_nLock;
  __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

int spin_lock(QZSpinLock* lock) {
  while (__atomic_exchange_n(lock->m_pLock, 1, __ATOMIC_SEQ_CST) != 0) sched_yield();
  return 0;
}

int spin_trylock(QZSpinLock* lock) {
  return __atomic_exchange_n(lock->m_pLock, 1, __ATOMIC_SEQ_CST) == 0 ? 1 : 0;
}

int spin_unlock(QZSpinLock* lock) {
  __atomic_store_n(lock->m_pLock, 0, __ATOMIC_SEQ_CST);
  return 0;
}

int spin_is_lock(QZSpinLock* lock) {
  return __atomic_load_n(lock->m_pLock, __ATOMIC_SEQ_CST);
}
