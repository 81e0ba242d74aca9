#include "common/encrypt/CRC32.h"

#include "common/encrypt/crc16.h"

CRC32* CRC32::instance() {
  static CRC32 s_instance;
  return &s_instance;
}

CRC32::CRC32() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = reflect(i, 8) << 24;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    m_uTable[i] = reflect(crc, 32);
  }
}

uint32_t CRC32::reflect(uint32_t value, int bits) {
  return crc_bit_reflect(value, bits);
}

uint32_t CRC32::generate_crc32(const void* data, unsigned int length) const {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (p == nullptr) return 0;
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned int i = 0; i < length; ++i) crc = (crc >> 8) ^ m_uTable[(crc ^ p[i]) & 0xFF];
  return crc ^ 0xFFFFFFFFu;
}

uint32_t calc_crc32(const void* data, unsigned int length) {
  return CRC32::instance()->generate_crc32(data, length);
}
