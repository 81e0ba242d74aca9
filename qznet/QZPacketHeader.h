// The 16-byte header in front of every game-server packet.
//
//   0  1   marker 0xEE
//   1  1   marker 0xCC
//   2  2   body length, little-endian
//   4  2   body check: CRC-16 of the body        (scrambled)
//   6  2   header check: CRC-16 of the header    (scrambled)
//   8  8   reserved: zero when sent, ignored when received
#pragma once

#include <cstdint>
#include <cstring>

namespace QZNET {

struct QZPacketHeader {
  enum {
    SIZE = 16,
    MARKER0 = 0xEE,
    MARKER1 = 0xCC,
    OFF_LENGTH = 2,
    OFF_BODY_CHECK = 4,
    OFF_HEADER_CHECK = 6,
    OFF_RESERVED = 8,
  };

  QZPacketHeader() { memset(m_szData, 0, sizeof(m_szData)); }

  unsigned char m_szData[SIZE];
};

static_assert(sizeof(QZPacketHeader) == 16, "the packet header is 16 bytes");

inline uint16_t get_le16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline void put_le16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline uint32_t get_le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void put_le32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace QZNET
