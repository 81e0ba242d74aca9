#include "qznet/QZNetCycleBuffer.h"

#include <sys/socket.h>

#include <algorithm>
#include <cassert>

#include "qznet/QZSock.h"

namespace {
// Locks the ring's mutex when it has one.
struct RingLock {
  explicit RingLock(QZMutex* m) : m_p(m) {
    if (m_p) m_p->lock();
  }
  ~RingLock() {
    if (m_p) m_p->unlock();
  }
  QZMutex* m_p;
};
}  // namespace

QZNetCycleBuffer::QZNetCycleBuffer(int size, QZMutex* lock) : QZCycleBuffer(size), m_pLock(lock) {}

QZNetCycleBuffer::~QZNetCycleBuffer() {}

// The flags follow from the current positions: a move of n > 0 bytes that
// brings the positions together (modulo the size) empties the ring when bytes
// left it and fills it when bytes arrived.
void QZNetCycleBuffer::consumed(int n) {
  if (n <= 0) return;
  m_nReadPos += n;
  if (m_nReadPos >= m_nBufSize) m_nReadPos -= m_nBufSize;
  m_bFull = false;
  m_bEmpty = (m_nReadPos % m_nBufSize) == (m_nWritePos % m_nBufSize);
  if (m_bEmpty) m_nReadPos = m_nWritePos = 0;
  assert(m_nReadPos >= 0 && m_nReadPos <= m_nBufSize);
}

void QZNetCycleBuffer::produced(int n) {
  if (n <= 0) return;
  m_nWritePos += n;
  assert(m_nWritePos >= 0 && m_nWritePos <= m_nBufSize);
  m_bEmpty = false;
  m_bFull = (m_nWritePos % m_nBufSize) == (m_nReadPos % m_nBufSize);
}

int QZNetCycleBuffer::send_to(QZSock* sock, int max) {
  if (max <= 0 || !sock) return 0;
  int r, w;
  {
    RingLock lock(m_pLock);
    if (m_bEmpty) return 0;
    if (m_nReadPos == m_nBufSize) m_nReadPos = 0;
    r = m_nReadPos;
    w = m_nWritePos;
  }
  // One run [r, w), or two: [r, end) and [0, w).
  int run1, run2;
  if (r < w) {
    run1 = w - r;
    run2 = 0;
  } else {
    run1 = m_nBufSize - r;
    run2 = w;
  }
  int ask1 = std::min(run1, max);
  int sent1 = sock->sendData(m_pBuf + r, ask1, 0);
  if (sent1 < 0) return -1;
  {
    RingLock lock(m_pLock);
    consumed(sent1);
  }
  if (sent1 < ask1 || run2 == 0 || sent1 == max) return sent1;

  int ask2 = std::min(run2, max - sent1);
  int sent2 = sock->sendData(m_pBuf, ask2, 0);
  if (sent2 <= 0) return sent1;
  {
    RingLock lock(m_pLock);
    consumed(sent2);
  }
  return sent1 + sent2;
}

int QZNetCycleBuffer::read_from(QZSock* sock, int max) {
  if (max <= 0 || !sock) return 0;
  int r, w;
  {
    RingLock lock(m_pLock);
    if (m_bFull) return 0;
    if (m_bEmpty) m_nReadPos = m_nWritePos = 0;
    r = m_nReadPos;
    w = m_nWritePos;
  }
  // Free room: one gap [w, r), or two: [w, end) and [0, r).
  int gap1, gap2;
  if (w < r) {
    gap1 = r - w;
    gap2 = 0;
  } else {
    gap1 = m_nBufSize - w;
    gap2 = r;
  }
  int got1 = 0;
  int ask1 = 0;
  if (gap1 > 0) {
    ask1 = std::min(gap1, max);
    got1 = sock->recvData(m_pBuf + w, ask1, 0);
    if (got1 < 0) return -1;
    {
      RingLock lock(m_pLock);
      produced(got1);
    }
    if (got1 < ask1 || gap2 == 0 || got1 == max) return got1;
  } else if (gap2 == 0) {
    return 0;
  }
  // The write position continues at the start of the storage; only what is
  // already waiting is taken.
  int ask2 = std::min(gap2, max - got1);
  int got2 = sock->recvData(m_pBuf, ask2, gap1 > 0 ? MSG_DONTWAIT : 0);
  if (got2 < 0 && gap1 == 0) return -1;
  if (got2 <= 0) return got1;
  {
    RingLock lock(m_pLock);
    m_nWritePos = 0;
    produced(got2);
  }
  return got1 + got2;
}
