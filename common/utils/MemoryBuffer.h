#pragma once
// Little-endian reader and writer over a fixed block that somebody else
// owns. Reads and writes that would run past the end are cut short there;
// the missing bytes of a value read as zero. Nothing is reported: parsers
// check magic numbers and counts themselves, or compare the position with
// the size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MemoryBuffer {
 public:
  MemoryBuffer(void* data, unsigned int size);
  MemoryBuffer(const void* data, unsigned int size);  // read-only
  MemoryBuffer(std::vector<unsigned char>& data);
  MemoryBuffer(const std::vector<unsigned char>& data);  // read-only

  // Copies up to `count` bytes (cut at the end) and returns how many.
  unsigned int read(void* out, unsigned int count);
  // Stores up to `count` bytes (cut at the end); 0 on a read-only buffer.
  unsigned int write(const void* in, unsigned int count);

  // Moves to min(position, size) and returns the new position.
  unsigned int seek(unsigned int position);
  unsigned int get_position() const { return m_uPosition; }
  unsigned int get_size() const { return m_uSize; }
  // The byte at the position, for handing a stretch to another decoder.
  const unsigned char* get_current_position() const { return m_pData + m_uPosition; }

  int read_byte();  // signed 8-bit, sign-extended
  uint16_t read_ushort();
  int16_t read_short();
  uint32_t read_uint();
  int32_t read_int();

  // Strings end at a zero byte (consumed, not kept) or at the end.
  std::string read_string();
  int read_string(std::string& out);  // appends; returns 0
  // Copies at most width - 1 bytes into `out` and writes no terminator
  // (callers pass zero-filled fields); the rest of the string and its zero
  // are still consumed. Returns 0.
  int read_string(char* out, unsigned int width);
  template <size_t N>
  int read_string(char (&out)[N]) {
    return read_string(out, static_cast<unsigned int>(N));
  }

  bool write_byte(int8_t value);
  bool write_ushort(uint16_t value);
  bool write_short(int16_t value);
  bool write_uint(uint32_t value);
  bool write_int(int32_t value);
  // The text up to its first NUL, and the NUL.
  bool write_string(const char* text);

 private:
  unsigned char* m_pData;
  uint32_t m_uPosition;
  uint32_t m_uSize;
  bool m_bReadOnly;
};
