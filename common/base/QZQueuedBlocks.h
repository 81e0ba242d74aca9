#pragma once
// A pool of reusable objects of type T. T needs a default constructor, a
// clear() that empties it for reuse, and deletion through a T*.
// get() hands out the free block with the lowest address (a new one when
// none is free); release() clears a block and takes it back (null ignored,
// a block released twice is kept once; blocks the pool did not create are
// accepted and handed out again but never deleted). Any thread may call
// get, get_from_queue and release.
#include "common/base/QZAutoLock.h"
#include "common/base/QZMutex.h"

#include <new>
#include <set>
#include <vector>

template <class T>
class QZQueuedBlocks {
 public:
  explicit QZQueuedBlocks(int count) {
    if (count < 1) count = 1;
    for (int i = 0; i < count; ++i) {
      T* block = new (std::nothrow) T;
      if (block == nullptr) break;
      block->clear();
      m_FreeSet.insert(block);
      m_Blocks.push_back(block);
    }
  }

  ~QZQueuedBlocks() {
    QZAutoLock guard(&m_Mutex);
    m_FreeSet.clear();
    for (T* block : m_Blocks) {
      block->clear();
      delete block;
    }
    m_Blocks.clear();
  }

  QZQueuedBlocks(const QZQueuedBlocks&) = delete;
  QZQueuedBlocks& operator=(const QZQueuedBlocks&) = delete;

  T* get_from_queue() {
    QZAutoLock guard(&m_Mutex);
    if (m_FreeSet.empty()) return nullptr;
    T* block = *m_FreeSet.begin();
    m_FreeSet.erase(m_FreeSet.begin());
    return block;
  }

  T* get() {
    if (T* block = get_from_queue()) return block;
    T* block = new (std::nothrow) T;
    if (block == nullptr) return nullptr;
    block->clear();
    QZAutoLock guard(&m_Mutex);
    m_Blocks.push_back(block);
    return block;
  }

  void release(T* block) {
    if (block == nullptr) return;
    block->clear();
    QZAutoLock guard(&m_Mutex);
    m_FreeSet.insert(block);
  }

  // Whether a block of this pool is handed out (not free).
  bool in_use(const T* block) {
    QZAutoLock guard(&m_Mutex);
    if (m_FreeSet.count(const_cast<T*>(block)) != 0) return false;
    for (const T* b : m_Blocks)
      if (b == block) return true;
    return false;
  }

  // For tests and statistics.
  size_t free_count() {
    QZAutoLock guard(&m_Mutex);
    return m_FreeSet.size();
  }
  size_t block_count() {
    QZAutoLock guard(&m_Mutex);
    return m_Blocks.size();
  }

 private:
  QZMutex m_Mutex;
  std::set<T*> m_FreeSet;
  std::vector<T*> m_Blocks;
};
