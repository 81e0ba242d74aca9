#pragma once
// CRC-32 (ISO-HDLC, the one of zlib): check value 0xCBF43926 for "123456789".
#include <cstdint>

class CRC32 {
 public:
  // The single instance, created thread-safely on first use.
  static CRC32* instance();

  CRC32();

  // The low `bits` bits of `value` in reverse order.
  static uint32_t reflect(uint32_t value, int bits);

  uint32_t generate_crc32(const void* data, unsigned int length) const;

 private:
  uint32_t m_uTable[256];
};

// CRC-32 of `length` bytes at `data` through the single instance.
uint32_t calc_crc32(const void* data, unsigned int length);
