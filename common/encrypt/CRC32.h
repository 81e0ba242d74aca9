#pragma once
// CRC-32 (ISO-HDLC, the one of zlib): check value 0xCBF43926 for "123456789".
// Computed by zlib's crc32, which runs the same polynomial several bytes at a
// time.
#include <cstdint>

class CRC32 {
 public:
  // The single instance, created thread-safely on first use.
  static CRC32* instance();

  // The low `bits` bits of `value` in reverse order.
  static uint32_t reflect(uint32_t value, int bits);

  // CRC-32 of `length` bytes at `data`; 0 for null data or no bytes.
  uint32_t generate_crc32(const void* data, unsigned int length) const;
};

// CRC-32 of `length` bytes at `data` through the single instance.
uint32_t calc_crc32(const void* data, unsigned int length);
