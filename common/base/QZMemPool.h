#pragma once
// A chunked bump allocator for data that lives until the process ends (the
// data tables take their memory from it). Pieces are rounded up to 4 bytes,
// zero-filled, and never given back one by one; cleanup() frees everything.
// Used from one thread at a time.
//
//   void* p = QZSingleton<QZMemPool>::get_instance().allocMemory(n);
#include "common/base/QZSingleton.h"

#include <cstdint>

class QZMemPool : public QZSingleton<QZMemPool> {
 public:
  struct MemChunk {
    char* _pData;
    uint32_t size;
    uint32_t used;
    uint32_t free;

    bool init(uint32_t n);
    void* allocChunk(uint32_t n);
  };

  QZMemPool();
  virtual ~QZMemPool();

  // Minimums: 2 MB chunk, 20 KB blocks, 512 records. True when the pool is
  // (already) initialised.
  bool init(uint32_t chunk_size, uint32_t block_size, uint32_t count);
  // size bytes rounded up to 4, zero-filled; null (and a log line) when the
  // size overflows or no chunk can be given.
  void* allocMemory(uint32_t size);
  void cleanup();

  uint32_t getChunkCount() const;
  uint64_t getAllAvailable() const;
  uint32_t getBlockSize() const { return m_nBlockSize; }
  uint32_t getSlotCount() const { return m_nSlots; }
  // The chunk at position i of the index (most free bytes first); null past
  // the chunks in use.
  const MemChunk* getChunk(uint32_t i) const;

  void sortHead();
  void sortTail();

  static bool s_bInit;

 private:
  MemChunk* m_pChunks;
  MemChunk** m_ppIndex;
  uint32_t m_nSlots;
  uint32_t m_nFree;
  uint32_t m_nBlockSize;
};

extern QZMemPool theQZMemPool;
