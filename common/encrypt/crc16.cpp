#include "common/encrypt/crc16.h"

#include <mutex>

namespace {

// s_uCrc16Table is the MSB-first table of the polynomial; the reflected
// table below gives the same result in one lookup per byte without
// reversing every input byte.
uint32_t s_uCrc16Table[256];
uint16_t s_wCrc16Reflected[256];
std::once_flag s_crc16Once;

void build_crc16_tables() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    s_uCrc16Table[i] = crc;
  }
  for (uint32_t i = 0; i < 256; ++i)
    s_wCrc16Reflected[crc_bit_reflect(i, 8)] =
        static_cast<uint16_t>(crc_bit_reflect(s_uCrc16Table[i] & 0xFFFF, 16));
}

}  // namespace

void crc_16_init() {
  std::call_once(s_crc16Once, build_crc16_tables);
}

uint32_t crc_bit_reflect(uint32_t value, int bits) {
  uint32_t out = 0;
  for (int i = 0; i < bits && i < 32; ++i) {
    out = (out << 1) | (value & 1);
    value >>= 1;
  }
  return out;
}

uint32_t crc_16_calc(const void* data, unsigned int length) {
  crc_16_init();
  const unsigned char* p = static_cast<const unsigned char*>(data);
  uint32_t crc = 0;  // kept reflected throughout
  if (p == nullptr) return 0;
  for (unsigned int i = 0; i < length; ++i)
    crc = (crc >> 8) ^ s_wCrc16Reflected[(crc ^ p[i]) & 0xFF];
  return crc & 0xFFFF;
}
