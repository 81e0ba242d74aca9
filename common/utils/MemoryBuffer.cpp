/*
 * Keeps a cursor over a borrowed block and moves it forward with each transfer. Raw reads and
 * writes clamp their count to the bytes left, the numeric accessors hand the buffer itself to the
 * little-endian helpers, and string reads scan for a zero byte through one shared function. The
 * position never exceeds the size, and the remaining-length subtractions rely on that. Nothing is
 * locked, and the block must outlive the buffer.
 */
#include "common/utils/MemoryBuffer.h"

#include <cstring>

#include "common/utils/le_stream.h"

namespace {

// The string at the position: where it starts and its length, up to a zero
// byte or the end; the position moves past it and its zero.
uint32_t take_string(const unsigned char* data, uint32_t size, uint32_t& position,
                     const unsigned char*& start) {
  start = data + position;
  const uint32_t left = size - position;
  // With nothing left the scan is skipped, as the start may then be null or one past the end.
  const void* zero = left ? std::memchr(start, 0, left) : nullptr;
  const uint32_t len =
      zero ? static_cast<uint32_t>(static_cast<const unsigned char*>(zero) - start) : left;
  // For the bytes 'a' 'b' 0 'c' the first call gives length 2 and position 3; the second finds no
  // zero, gives length 1 and stops at 4.
  position += zero ? len + 1 : len;
  return len;
}

}  // namespace

MemoryBuffer::MemoryBuffer(void* data, unsigned int size)
    : m_pData(static_cast<unsigned char*>(data)),
      m_uPosition(0),
      m_uSize(data ? size : 0),
      m_bReadOnly(false) {}

// The const is cast away so one pointer field serves both kinds of buffer; the read-only flag is
// what keeps write() from touching the block.
MemoryBuffer::MemoryBuffer(const void* data, unsigned int size)
    : m_pData(static_cast<unsigned char*>(const_cast<void*>(data))),
      m_uPosition(0),
      m_uSize(data ? size : 0),
      m_bReadOnly(true) {}

// Pointer and size are taken once: resizing the vector afterwards can leave the pointer dangling,
// and the size here does not follow.
MemoryBuffer::MemoryBuffer(std::vector<unsigned char>& data)
    : m_pData(data.data()),
      m_uPosition(0),
      m_uSize(data.empty() ? 0 : static_cast<uint32_t>(data.size())),
      m_bReadOnly(false) {}

MemoryBuffer::MemoryBuffer(const std::vector<unsigned char>& data)
    : m_pData(const_cast<unsigned char*>(data.data())),
      m_uPosition(0),
      m_uSize(data.empty() ? 0 : static_cast<uint32_t>(data.size())),
      m_bReadOnly(true) {}

unsigned int MemoryBuffer::read(void* out, unsigned int count) {
  const uint32_t left = m_uSize - m_uPosition;
  if (count > left) count = left;
  // Returning here keeps memcpy from being called with a null block or a null target.
  if (count == 0) return 0;
  std::memcpy(out, m_pData + m_uPosition, count);
  m_uPosition += count;
  return count;
}

unsigned int MemoryBuffer::write(const void* in, unsigned int count) {
  if (m_bReadOnly) return 0;
  const uint32_t left = m_uSize - m_uPosition;
  if (count > left) count = left;
  if (count == 0) return 0;
  std::memcpy(m_pData + m_uPosition, in, count);
  m_uPosition += count;
  return count;
}

unsigned int MemoryBuffer::seek(unsigned int position) {
  m_uPosition = position < m_uSize ? position : m_uSize;
  return m_uPosition;
}

int MemoryBuffer::read_byte() {
  return read_le<int8_t>(*this);
}
uint16_t MemoryBuffer::read_ushort() {
  return read_le<uint16_t>(*this);
}
int16_t MemoryBuffer::read_short() {
  return read_le<int16_t>(*this);
}
uint32_t MemoryBuffer::read_uint() {
  return read_le<uint32_t>(*this);
}
int32_t MemoryBuffer::read_int() {
  return read_le<int32_t>(*this);
}

std::string MemoryBuffer::read_string() {
  std::string out;
  read_string(out);
  return out;
}

int MemoryBuffer::read_string(std::string& out) {
  const unsigned char* start = nullptr;
  const uint32_t len = take_string(m_pData, m_uSize, m_uPosition, start);
  out.append(reinterpret_cast<const char*>(start), len);
  return 0;
}

int MemoryBuffer::read_string(char* out, unsigned int width) {
  const unsigned char* start = nullptr;
  const uint32_t len = take_string(m_pData, m_uSize, m_uPosition, start);
  if (out != nullptr && width > 0) {
    // A width of 4 keeps at most 3 bytes of a longer string, leaving the last byte of a
    // zero-filled field as its terminator.
    const uint32_t keep = len < width - 1 ? len : width - 1;
    if (keep) std::memcpy(out, start, keep);
  }
  return 0;
}

bool MemoryBuffer::write_byte(int8_t value) {
  return write_le<int8_t>(*this, value);
}
bool MemoryBuffer::write_ushort(uint16_t value) {
  return write_le<uint16_t>(*this, value);
}
bool MemoryBuffer::write_short(int16_t value) {
  return write_le<int16_t>(*this, value);
}
bool MemoryBuffer::write_uint(uint32_t value) {
  return write_le<uint32_t>(*this, value);
}
bool MemoryBuffer::write_int(int32_t value) {
  return write_le<int32_t>(*this, value);
}

bool MemoryBuffer::write_string(const char* text) {
  if (text == nullptr) return false;
  const unsigned int n = static_cast<unsigned int>(std::strlen(text)) + 1;
  // When the text does not fit, the part that does is still stored and the position moves to the
  // end, although the result is false.
  return write(text, n) == n;
}
