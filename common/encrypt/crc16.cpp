#include "common/encrypt/crc16.h"

namespace {

// table is the MSB-first table of the polynomial; the reflected table gives
// the same result in one lookup per byte without reversing every input byte.
struct Crc16Tables {
  uint32_t table[256];
  uint16_t reflected[256];

  Crc16Tables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t crc = i << 8;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
      table[i] = crc;
    }
    for (uint32_t i = 0; i < 256; ++i)
      reflected[crc_bit_reflect(i, 8)] =
          static_cast<uint16_t>(crc_bit_reflect(table[i] & 0xFFFF, 16));
  }
};

// Built on first use under the compiler's thread-safe guard; once built, a
// call costs one load and a branch (packet headers are short, so this counts).
const Crc16Tables& crc16_tables() {
  static const Crc16Tables s_tables;
  return s_tables;
}

}  // namespace

void crc_16_init() {
  crc16_tables();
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
  const uint16_t* reflected = crc16_tables().reflected;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  uint32_t crc = 0;  // kept reflected throughout
  if (p == nullptr) return 0;
  for (unsigned int i = 0; i < length; ++i) crc = (crc >> 8) ^ reflected[(crc ^ p[i]) & 0xFF];
  return crc & 0xFFFF;
}
