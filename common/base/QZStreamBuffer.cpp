/*
 * Fills, drains and recycles byte buffers. A pooled block gets its memory in alloc_buffer, grows
 * through check_append_able and realloc_memory as bytes are appended, and returns to the pool in
 * release. Reads copy from the front and then let skip_data drop those bytes, so the unread part
 * starts at m_pBuffer and is m_nDataLen long. The attached and owned flags together decide whether
 * memory may be moved, resized or freed.
 */
#include "common/base/QZStreamBuffer.h"

#include "common/log/QZLog.h"
#include "common/utils/util.h"

#include <cstdlib>
#include <cstring>

// Built early and destroyed late, so that other objects of static lifetime
// can still take and return buffers.
QZQueuedBlocks<QZStreamBuffer> QZStreamBuffer::m_BuffPool __attribute__((init_priority(120))) (1);

QZStreamBuffer::~QZStreamBuffer() {
  // An attached buffer may have advanced m_pBuffer past the start of its block, so that pointer
  // must not be handed to free.
  if (m_bOwnMemory && !m_bAttached && m_pBuffer != nullptr) std::free(m_pBuffer);
}

QZStreamBuffer* QZStreamBuffer::alloc_buffer(int size) {
  QZStreamBuffer* buffer = m_BuffPool.get();
  if (buffer == nullptr) {
    QZSingleton<QZLog>::get_instance().error(" ... QZStreamBuffer::alloc_buffer: no block.");
    return nullptr;
  }
  bool ok;
  if (buffer->m_nCapacity < 1) {
    buffer->m_nDataLen = 0;
    ok = buffer->alloc_memory(size > 0 ? size : 1024);
  } else {
    // A reused block keeps its capacity, so memory is requested only when size exceeds what it
    // already has.
    ok = buffer->m_nCapacity >= size || buffer->realloc_memory(size);
  }
  if (!ok) {
    QZSingleton<QZLog>::get_instance().error(
        " ... QZStreamBuffer::alloc_buffer: no memory for %d bytes.", size);
    m_BuffPool.release(buffer);
    return nullptr;
  }
  return buffer;
}

QZStreamBuffer* QZStreamBuffer::attach(char* data, int length) {
  QZStreamBuffer* buffer = new QZStreamBuffer;
  buffer->m_bFromAttach = true;
  buffer->m_bAttached = true;
  buffer->m_bOwnMemory = false;
  buffer->m_pBuffer = data;
  const int n = (data != nullptr && length > 0) ? length : 0;
  buffer->m_nCapacity = n;
  buffer->m_nDataLen = n;
  return buffer;
}

void QZStreamBuffer::release() {
  // External or frozen memory must never reach the pool's next owner.
  if (m_bAttached) detach();
  // A wrapper made by attach() is not kept: the pool would never delete it.
  if (m_bFromAttach) {
    // detach() leaves m_bFromAttach set, which is why it can still be tested after the call.
    // Nothing may touch the object after this line.
    delete this;
    return;
  }
  m_BuffPool.release(this);
}

int QZStreamBuffer::append(const char* src, int n) {
  // check_append_able may move the block, so the target address is formed only afterwards, and src
  // must not point into this buffer.
  if (src == nullptr || n <= 0 || !check_append_able(n)) return 0;
  std::memcpy(m_pBuffer + m_nDataLen, src, static_cast<size_t>(n));
  m_nDataLen += n;
  return n;
}

int QZStreamBuffer::append(const char* text) {
  if (text == nullptr) return 0;
  const size_t n = std::strlen(text);
  if (n > 0x7FFFFFFFu) return 0;
  return append(text, static_cast<int>(n));
}

int QZStreamBuffer::push_data(char* src, int n) {
  return src != nullptr ? append(src, n) : 0;
}

int QZStreamBuffer::read_data(char* dst, int n, int) {
  if (dst == nullptr) return 0;
  int k = n;
  // A request for more than is unread becomes a short read: asking for 4 bytes with 3 left copies
  // 3 and returns 3.
  if (k > m_nDataLen) k = m_nDataLen;
  if (k > m_nCapacity) k = m_nCapacity;
  if (k <= 0) return 0;
  std::memcpy(dst, m_pBuffer, static_cast<size_t>(k));
  skip_data(k);
  return k;
}

int QZStreamBuffer::pop_data(char* dst, int n) {
  return dst != nullptr ? read_data(dst, n) : 0;
}

void QZStreamBuffer::skip_data(int n) {
  if (n <= 0) return;
  if (n >= m_nDataLen) {
    clear();
    return;
  }
  m_nDataLen -= n;
  if (m_bAttached) {
    // Capacity shrinks with the advance so that pointer plus capacity still marks the same end of
    // the external memory.
    m_pBuffer += n;
    m_nCapacity -= n;
  } else {
    // The ranges may overlap, hence memmove. With 10 unread bytes, skipping 4 moves the other 6 to
    // the front.
    std::memmove(m_pBuffer, m_pBuffer + n, static_cast<size_t>(m_nDataLen));
  }
}

bool QZStreamBuffer::check_append_able(int n) {
  if (m_bAttached || n <= 0) return false;
  // The sum is formed in 64 bits because two large ints could overflow.
  const long long need = static_cast<long long>(m_nDataLen) + n;
  if (need <= m_nCapacity) return true;
  // The shortfall is rounded up to 512. With capacity 1024, length 1000 and n = 100, need is 1100,
  // the shortfall 76, grow 512 and the new capacity 1536.
  const long long grow = (need - m_nCapacity + 511) / 512 * 512;
  const long long capacity = m_nCapacity + grow;
  if (capacity > 0x7FFFFFFFLL - 3) return false;
  return realloc_memory(static_cast<int>(capacity));
}

bool QZStreamBuffer::alloc_memory(int n) {
  if (n <= 0 || m_bAttached) return false;
  char* memory = static_cast<char*>(qz_malloc(n));
  if (memory == nullptr) return false;
  std::memset(memory, 0, static_cast<size_t>(n));
  // The old block is freed only once the new one exists, so a failed allocation leaves the buffer
  // as it was. Success discards the old contents.
  if (m_bOwnMemory && m_pBuffer != nullptr) std::free(m_pBuffer);
  m_pBuffer = memory;
  m_nCapacity = n;
  m_nDataLen = 0;
  m_bOwnMemory = true;
  return true;
}

bool QZStreamBuffer::realloc_memory(int n) {
  if (n <= 0 || m_bAttached) return false;
  char* memory;
  if (m_bOwnMemory || m_pBuffer == nullptr) {
    // The result goes to a local first, so m_pBuffer keeps its value when null comes back.
    memory = static_cast<char*>(qz_realloc(m_pBuffer, n));
    if (memory == nullptr) return false;
  } else {
    // Memory that is not ours (an attached buffer switched to owned
    // mode): copy it into a block of our own, never resize it.
    memory = static_cast<char*>(qz_malloc(n));
    if (memory == nullptr) return false;
    std::memcpy(memory, m_pBuffer, static_cast<size_t>(m_nDataLen < n ? m_nDataLen : n));
  }
  m_pBuffer = memory;
  m_nCapacity = n;
  if (m_nDataLen > n) m_nDataLen = n;
  m_bOwnMemory = true;
  return true;
}

// Forgets the memory without freeing it and leaves owned mode with no block, so a later append
// starts a fresh allocation.
void QZStreamBuffer::detach() {
  m_pBuffer = nullptr;
  m_nCapacity = 0;
  m_nDataLen = 0;
  m_bAttached = false;
  m_bOwnMemory = false;
}

void QZStreamBuffer::set_stream(char* data, int n) {
  if (!m_bAttached) return;
  m_pBuffer = data;
  m_nDataLen = m_nCapacity = (data != nullptr && n > 0) ? n : 0;
}

// Only the mode changes. m_bOwnMemory stays as it was, which is how realloc_memory later
// recognises foreign memory and copies it.
void QZStreamBuffer::set_status(int status) {
  m_bAttached = status == 0;
}

void QZStreamBuffer::set_data_length(int n) {
  m_nDataLen = n < 0 ? 0 : (n > m_nCapacity ? m_nCapacity : n);
}

void QZStreamBuffer::clear() {
  m_nDataLen = 0;
}

QZStreamBuffer& QZStreamBuffer::operator>>(std::string& s) {
  if (m_nDataLen <= 0) return *this;
  unsigned short n = 0;
  read_data(reinterpret_cast<char*>(&n), 2);
  // For 03 00 61 62 63 00, n is 3 with 4 bytes left, so the text is read. For an empty string,
  // skipping one byte consumes its zero byte and leaves the next record in place.
  if (n == 0 || n > m_nDataLen) {
    skip_data(1);
    return *this;
  }
  // The text ends at its first zero byte and never runs past its n bytes;
  // the record's n + 1 bytes are consumed whatever they hold.
  s.assign(m_pBuffer, strnlen(m_pBuffer, n));
  skip_data(n + 1);
  return *this;
}

int QZStreamBuffer::readInt() {
  // Starting from 0 makes a short read well defined: a single remaining byte FF gives 255.
  int v = 0;
  *this >> v;
  return v;
}

unsigned short QZStreamBuffer::readUnsignedShort() {
  unsigned short v = 0;
  *this >> v;
  return v;
}

unsigned char QZStreamBuffer::readUnsignedChar() {
  unsigned char v = 0;
  *this >> v;
  return v;
}

int QZStreamBuffer::readChar() {
  unsigned char v = 0;
  *this >> v;
  return v;
}

short QZStreamBuffer::readShort() {
  short v = 0;
  *this >> v;
  return v;
}

bool QZStreamBuffer::writeString(const char* text) {
  if (text == nullptr) text = "";
  const size_t n = std::strlen(text);
  if (n > 0xFFFF) {
    QZSingleton<QZLog>::get_instance().error(
        " ... QZStreamBuffer::writeString: text of %zu bytes does not fit a string record.", n);
    return false;
  }
  // Two length bytes, the text and its zero byte, so "abc" takes 6. Room for all of it is secured
  // before the first write, so no partial record can be left behind.
  const int record = static_cast<int>(n) + 3;
  if (!check_append_able(record)) {
    report_dropped(record);
    return false;
  }
  const unsigned short length = static_cast<unsigned short>(n);
  append(reinterpret_cast<const char*>(&length), 2);
  std::memcpy(m_pBuffer + m_nDataLen, text, n + 1);
  m_nDataLen += static_cast<int>(n) + 1;
  return true;
}

void QZStreamBuffer::report_dropped(int n) {
  QZSingleton<QZLog>::get_instance().error(
      " ... QZStreamBuffer: %d bytes could not be appended (%s).", n,
      m_bAttached ? "attached buffer" : "out of memory");
}
