/*
 * A thin layer over zlib: null or empty input is answered with 0 before crc32 is reached, and bit
 * reversal is borrowed from the CRC-16 code.
 */
#include "common/encrypt/CRC32.h"

#include <zlib.h>

#include "common/encrypt/crc16.h"

CRC32* CRC32::instance() {
  static CRC32 s_instance;
  return &s_instance;
}

uint32_t CRC32::reflect(uint32_t value, int bits) {
  return crc_bit_reflect(value, bits);
}

uint32_t CRC32::generate_crc32(const void* data, unsigned int length) const {
  if (data == nullptr || length == 0) return 0;
  return static_cast<uint32_t>(::crc32(0L, static_cast<const Bytef*>(data), length));
}

uint32_t calc_crc32(const void* data, unsigned int length) {
  return CRC32::instance()->generate_crc32(data, length);
}
