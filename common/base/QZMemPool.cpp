/*
 * allocMemory() cuts pieces off the chunk at the front of m_ppIndex and turns to the others only
 * when that one is too small. The index holds the chunks in use first and the unused records
 * behind them; after the front entry, the used ones stay in order of falling free space.
 * sortHead() moves a shrunken front chunk back to its place, and sortTail() does the same for a
 * chunk just added. The first allocMemory() call initialises the pool if init() has not run.
 */
#include "common/base/QZMemPool.h"

#include "common/log/QZLog.h"

#include <cstdlib>
#include <cstring>

namespace {

// Binary search of the index (most free space first) between positions 1 and
// last - 1: the position of an entry with exactly `wanted` free bytes, else where
// the search ended, the upper end (hi) or, with `lower`, the lower end (lo).
template <typename Chunk>
int search_free(Chunk* const* index, int last, uint32_t wanted, bool lower) {
  int lo = 1, hi = last - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const uint32_t f = index[mid]->free;
    if (f == wanted) return mid;
    if (f > wanted)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return lower ? lo : hi;
}

}  // namespace

bool QZMemPool::s_bInit = false;
// The priority builds the pool before global objects that have a higher number or none, so their
// constructors can already allocate from it.
QZMemPool theQZMemPool __attribute__((init_priority(130)));

bool QZMemPool::MemChunk::init(uint32_t n) {
  // These zeros are what callers of allocMemory() receive: no byte is handed out twice, so nothing
  // needs clearing later.
  _pData = static_cast<char*>(std::calloc(n, 1));
  if (_pData == nullptr) {
    size = used = free = 0;
    return false;
  }
  size = free = n;
  used = 0;
  return true;
}

void* QZMemPool::MemChunk::allocChunk(uint32_t n) {
  if (free < n) return nullptr;
  // n arrives already rounded, which keeps used, and with it the returned address, at a multiple
  // of 4.
  void* p = _pData + used;
  used += n;
  free -= n;
  return p;
}

QZMemPool::QZMemPool()
    : m_pChunks(nullptr), m_ppIndex(nullptr), m_nSlots(0), m_nFree(0), m_nBlockSize(0) {}

QZMemPool::~QZMemPool() {
  // The chunks stay until the process ends.
}

bool QZMemPool::init(uint32_t chunk_size, uint32_t block_size, uint32_t count) {
  if (s_bInit) return true;
  if (chunk_size < 2097152) chunk_size = 2097152;
  if (block_size < 20480) block_size = 20480;
  if (count < 512) count = 512;
  if (chunk_size > 0xFFFFFFFCu || block_size > 0x7FFFFC00u) {
    QZSingleton<QZLog>::get_instance().error(" ... QZMemPool::init: sizes too large.");
    return false;
  }
  // Cuts to whole kilobytes, then rounds up to a multiple of 4: 22000 gives 21, then 24, so blocks
  // of 24576 bytes.
  const uint32_t kilobytes = ((block_size / 1024) + 3) & ~3u;
  m_nBlockSize = kilobytes * 1024;
  chunk_size = (chunk_size + 3) & ~3u;

  m_pChunks = static_cast<MemChunk*>(std::calloc(count, sizeof(MemChunk)));
  m_ppIndex = static_cast<MemChunk**>(std::calloc(count, sizeof(MemChunk*)));
  if (m_pChunks == nullptr || m_ppIndex == nullptr || !m_pChunks[0].init(chunk_size)) {
    std::free(m_pChunks);
    std::free(m_ppIndex);
    m_pChunks = nullptr;
    m_ppIndex = nullptr;
    QZSingleton<QZLog>::get_instance().error(" ... QZMemPool::init: out of memory.");
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) m_ppIndex[i] = &m_pChunks[i];
  m_nSlots = count;
  // Record 0 already holds the first chunk.
  m_nFree = count - 1;
  s_bInit = true;
  return true;
}

void* QZMemPool::allocMemory(uint32_t size) {
  if (!s_bInit && !init(2097152, 20480, 512)) return nullptr;
  // Larger sizes would wrap in the rounding below: 0xFFFFFFFD + 3 gives 0.
  if (size > 0xFFFFFFFCu) {
    QZSingleton<QZLog>::get_instance().error(" ... QZMemPool::allocMemory: size %u refused.", size);
    return nullptr;
  }
  size = (size + 3) & ~3u;
  if (m_ppIndex[0]->free >= size) return m_ppIndex[0]->allocChunk(size);
  // Allocations may have shrunk the front chunk below the others. After sorting it has the most
  // free space, so if it still cannot hold the request, no chunk in use can.
  sortHead();
  if (m_ppIndex[0]->free >= size) return m_ppIndex[0]->allocChunk(size);
  if (m_nFree == 0) {
    QZSingleton<QZLog>::get_instance().error(
        " ... QZMemPool::allocMemory: all %u chunks in use, %u bytes refused.", m_nSlots, size);
    return nullptr;
  }
  // The new chunk: the block size plus the smallest multiple of 4096 that
  // makes it hold the request.
  uint64_t chunk = m_nBlockSize;
  // With blocks of 20480, a request of 30000 is 9520 over, which takes 3 steps of 4096 and gives a
  // chunk of 32768. The sum is 64 bits wide so that the check below can see an overflow.
  if (size > chunk) chunk += (static_cast<uint64_t>(size) - chunk + 4095) / 4096 * 4096;
  if (chunk > 0xFFFFFFFFu) {
    QZSingleton<QZLog>::get_instance().error(" ... QZMemPool::allocMemory: size %u refused.", size);
    return nullptr;
  }
  // The first unused entry. m_nFree drops only after init() succeeds, so a record whose allocation
  // failed is tried again by a later call.
  MemChunk* record = m_ppIndex[m_nSlots - m_nFree];
  if (!record->init(static_cast<uint32_t>(chunk))) {
    QZSingleton<QZLog>::get_instance().error(" ... QZMemPool::allocMemory: out of memory.");
    return nullptr;
  }
  --m_nFree;
  void* p = record->allocChunk(size);
  sortTail();
  return p;
}

void QZMemPool::cleanup() {
  if (m_ppIndex != nullptr)
    for (uint32_t i = 0; i < m_nSlots - m_nFree; ++i) std::free(m_ppIndex[i]->_pData);
  std::free(m_pChunks);
  std::free(m_ppIndex);
  m_pChunks = nullptr;
  m_ppIndex = nullptr;
  m_nSlots = m_nFree = 0;
  // Pointers handed out earlier are dead from here on. A later allocMemory() starts the pool again
  // with the minimum sizes.
  s_bInit = false;
}

uint32_t QZMemPool::getChunkCount() const {
  return m_nSlots - m_nFree;
}

uint64_t QZMemPool::getAllAvailable() const {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < getChunkCount(); ++i) sum += m_ppIndex[i]->free;
  return sum;
}

const QZMemPool::MemChunk* QZMemPool::getChunk(uint32_t i) const {
  return i < getChunkCount() ? m_ppIndex[i] : nullptr;
}

void QZMemPool::sortHead() {
  const uint32_t used = getChunkCount();
  if (used < 2) return;
  const int last = static_cast<int>(used) - 1;
  MemChunk* head = m_ppIndex[0];
  const uint32_t h = head->free;
  int place;
  if (h <= m_ppIndex[last]->free) {
    place = last;
  } else if (h > m_ppIndex[1]->free) {
    return;
  } else {
    // Free sizes 50, 90, 70, 40, 20 give place 2, the last entry with more than 50. Moving two
    // entries forward yields 90, 70, 50, 40, 20.
    place = search_free(m_ppIndex, last, h, false);
  }
  std::memmove(&m_ppIndex[0], &m_ppIndex[1], sizeof(MemChunk*) * static_cast<size_t>(place));
  m_ppIndex[place] = head;
}

void QZMemPool::sortTail() {
  const uint32_t used = getChunkCount();
  if (used < 2) return;
  const int last = static_cast<int>(used) - 1;
  MemChunk* tail = m_ppIndex[last];
  const uint32_t t = tail->free;
  int place;
  if (t >= m_ppIndex[0]->free) {
    place = 0;
  } else if (t < m_ppIndex[last - 1]->free) {
    return;
  } else {
    // Free sizes 90, 70, 40, 20 and a new 50 give place 2, the first entry with less than 50; 40
    // and 20 move back by one.
    place = search_free(m_ppIndex, last, t, true);
  }
  std::memmove(&m_ppIndex[place + 1], &m_ppIndex[place],
               sizeof(MemChunk*) * static_cast<size_t>(last - place));
  m_ppIndex[place] = tail;
}
