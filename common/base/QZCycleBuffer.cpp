/*
 * Bytes go in at the write position and come out at the read position, both wrapping at the end of
 * the storage, so one transfer takes at most two copies. Equal positions can mean no data or no
 * room; m_bEmpty and m_bFull tell these apart, and write() and take() update them after moving
 * bytes. read() and skip() check their arguments and leave the moving to take().
 */
#include "common/base/QZCycleBuffer.h"

#include <cstdlib>
#include <cstring>

QZCycleBuffer::QZCycleBuffer(int size)
    : m_pBuf(nullptr),
      m_nBufSize(0),
      m_nReadPos(0),
      m_nWritePos(0),
      m_bEmpty(true),
      m_bFull(false) {
  // A size below 1 or a failed allocation leaves m_nBufSize at 0, and write() then moves nothing.
  if (size > 0) {
    m_pBuf = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (m_pBuf != nullptr) m_nBufSize = size;
  }
}

QZCycleBuffer::~QZCycleBuffer() {
  std::free(m_pBuf);
}

uint32_t QZCycleBuffer::length() const {
  if (m_bEmpty) return 0;
  if (m_bFull) return static_cast<uint32_t>(m_nBufSize);
  if (m_nReadPos < m_nWritePos) return static_cast<uint32_t>(m_nWritePos - m_nReadPos);
  // The data wraps here: with 8 bytes of storage, read position 6 and write position 2, the length
  // is 8 + 2 - 6 = 4.
  return static_cast<uint32_t>(m_nBufSize + m_nWritePos - m_nReadPos);
}

void QZCycleBuffer::clear() {
  m_nReadPos = 0;
  m_nWritePos = 0;
  m_bEmpty = true;
  m_bFull = false;
}

int QZCycleBuffer::write(const char* src, int len) {
  if (len < 1 || src == nullptr || m_bFull || m_nBufSize == 0) return 0;
  int written;
  if (m_nReadPos <= m_nWritePos) {
    const int tail = m_nBufSize - m_nWritePos;
    if (len > tail) {
      if (tail > 0) std::memcpy(m_pBuf + m_nWritePos, src, static_cast<size_t>(tail));
      int k = len - tail;
      // Stops at the oldest unread byte. With 8 bytes of storage, read position 3, write position
      // 6 and len 7, tail is 2 and k is cut from 5 to 3, so 5 bytes are written and the ring is
      // full.
      if (k > m_nReadPos) k = m_nReadPos;
      if (k > 0) std::memcpy(m_pBuf, src + tail, static_cast<size_t>(k));
      m_nWritePos = k;
      m_bFull = m_nWritePos == m_nReadPos;
      written = tail + k;
    } else {
      std::memcpy(m_pBuf + m_nWritePos, src, static_cast<size_t>(len));
      m_nWritePos += len;
      written = len;
    }
  } else {
    const int gap = m_nReadPos - m_nWritePos;
    written = len < gap ? len : gap;
    std::memcpy(m_pBuf + m_nWritePos, src, static_cast<size_t>(written));
    m_nWritePos += written;
    m_bFull = m_nWritePos == m_nReadPos;
  }
  if (written > 0) m_bEmpty = false;
  return written;
}

int QZCycleBuffer::take(char* dst, int len) {
  int moved;
  // The callers rule out an empty ring, so equal positions mean a full one and belong in the else
  // branch, where the data runs to the end and on from 0.
  if (m_nReadPos < m_nWritePos) {
    const int run = m_nWritePos - m_nReadPos;
    moved = len < run ? len : run;
    if (dst) std::memcpy(dst, m_pBuf + m_nReadPos, static_cast<size_t>(moved));
    m_nReadPos += moved;
  } else {
    const int first = m_nBufSize - m_nReadPos;
    if (len >= first) {
      if (dst && first > 0) std::memcpy(dst, m_pBuf + m_nReadPos, static_cast<size_t>(first));
      int k = len - first;
      if (k > m_nWritePos) k = m_nWritePos;
      if (dst && k > 0) std::memcpy(dst + first, m_pBuf, static_cast<size_t>(k));
      m_nReadPos = k;
      moved = first + k;
    } else {
      if (dst) std::memcpy(dst, m_pBuf + m_nReadPos, static_cast<size_t>(len));
      m_nReadPos += len;
      moved = len;
    }
  }
  if (moved > 0) {
    m_bFull = false;
    m_bEmpty = m_nReadPos == m_nWritePos;
  }
  return moved;
}

int QZCycleBuffer::read(char* dst, int len) {
  if (len < 1 || dst == nullptr || m_bEmpty) return 0;
  return take(dst, len);
}

int QZCycleBuffer::skip(int len) {
  if (len < 1 || m_bEmpty) return 0;
  return take(nullptr, len);
}
