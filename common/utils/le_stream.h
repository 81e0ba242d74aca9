#pragma once
// Typed little-endian values over any stream with read(void*, unsigned) and
// write(const void*, unsigned) that cut short at the end: the bytes a read
// misses count as zero, a write is whole or reported false.
#include <cstddef>
#include <cstdint>

template <typename T, typename Stream>
T read_le(Stream& stream) {
  static_assert(sizeof(T) <= sizeof(uint32_t), "values of up to 32 bits");
  unsigned char bytes[sizeof(T)] = {};
  stream.read(bytes, sizeof(T));
  uint32_t v = 0;
  for (size_t i = sizeof(T); i-- > 0;) v = (v << 8) | bytes[i];
  return static_cast<T>(v);
}

template <typename T, typename Stream>
bool write_le(Stream& stream, T value) {
  static_assert(sizeof(T) <= sizeof(uint32_t), "values of up to 32 bits");
  unsigned char bytes[sizeof(T)];
  uint32_t v = static_cast<uint32_t>(value);
  for (size_t i = 0; i < sizeof(T); ++i, v >>= 8) bytes[i] = static_cast<unsigned char>(v);
  return stream.write(bytes, sizeof(T)) == sizeof(T);
}
