// The lock of one open storage file: handed on in the order it was asked
// for. A thread that lets it go and asks again at once (a writer between
// two statements, a reader between two reads) queues behind those already
// waiting, so neither keeps the other out for more than the statement in
// progress. A plain mutex lets the thread that already runs take it again
// before a woken waiter gets there, for as long as it keeps asking.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class StorageLock {
 public:
  StorageLock() = default;
  StorageLock(const StorageLock&) = delete;
  StorageLock& operator=(const StorageLock&) = delete;

  void lock();
  void unlock();

 private:
  std::mutex m_mutex;
  std::condition_variable m_cvTurn;
  uint64_t m_nNextTicket = 0;  // the turn of the next thread to ask
  uint64_t m_nServing = 0;     // the turn that holds the lock or is next
};

// Holds a StorageLock for its lifetime.
class StorageAutoLock {
 public:
  explicit StorageAutoLock(StorageLock* lock) : m_pLock(lock) { m_pLock->lock(); }
  ~StorageAutoLock() { m_pLock->unlock(); }
  StorageAutoLock(const StorageAutoLock&) = delete;
  StorageAutoLock& operator=(const StorageAutoLock&) = delete;

 private:
  StorageLock* m_pLock;
};
