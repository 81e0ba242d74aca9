#pragma once
// A fixed-size byte ring (first in, first out). No lock: a ring shared by
// two threads needs its user's mutual exclusion around every operation.
// Requests are served partly; the result is the count moved.
// A write that ends exactly at the end of the storage leaves m_nWritePos at
// m_nBufSize; the next write wraps it to 0.
#include <cstdint>

class QZCycleBuffer {
 public:
  explicit QZCycleBuffer(int size);
  virtual ~QZCycleBuffer();
  QZCycleBuffer(const QZCycleBuffer&) = delete;
  QZCycleBuffer& operator=(const QZCycleBuffer&) = delete;

  int write(const char* src, int len);
  int read(char* dst, int len);
  int skip(int len);
  uint32_t length() const;
  void clear();
  bool empty() const { return m_bEmpty; }
  bool full() const { return m_bFull; }

 protected:
  // Moves len bytes out of the ring into dst (null: no copy); the common
  // step of read and skip.
  int take(char* dst, int len);

  char* m_pBuf;
  int m_nBufSize;
  int m_nReadPos;
  int m_nWritePos;
  bool m_bEmpty;
  bool m_bFull;
};
