#pragma once
// A spin lock over a lock word, the record's own or one shared with other
// records (records that share a word exclude each other). Every atomic step
// is a full barrier.
struct QZSpinLock {
  volatile int m_nLock;
  volatile int* m_pLock;
};

void spin_init(QZSpinLock* lock, volatile int* shared_word);
int spin_lock(QZSpinLock* lock);     // spins, yielding; 0
int spin_trylock(QZSpinLock* lock);  // 1 taken, 0 held
int spin_unlock(QZSpinLock* lock);   // 0
int spin_is_lock(QZSpinLock* lock);  // non-zero while held
