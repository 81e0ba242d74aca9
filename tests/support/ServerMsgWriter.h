// Server message bodies as the game server writes them: a category byte, a
// sub-id byte, then raw little-endian fields; a text is a 16-bit length,
// the bytes and a zero byte (an empty text is three bytes). For the world
// tests, the fuzz seeds, the benchmarks and the demo server.
//
//   qztest::ServerMsg m(0, 9);                // category 0, sub-id 9: a walk
//   m.u64(1001).u16(5).u16(6).u8(2);
//   server.sendPacket(m.bytes());
//   m.cut(7);                                 // the first 7 bytes only
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qztest {

class ServerMsg {
 public:
  ServerMsg(uint8_t btCategory, uint8_t btSubId) : m_bytes{btCategory, btSubId} {}

  ServerMsg& u8(uint8_t v) { return put(v, 1); }
  ServerMsg& u16(uint16_t v) { return put(v, 2); }
  ServerMsg& i16(int16_t v) { return put(uint16_t(v), 2); }
  ServerMsg& u32(uint32_t v) { return put(v, 4); }
  ServerMsg& i32(int32_t v) { return put(uint32_t(v), 4); }
  ServerMsg& u64(unsigned long long v) { return put(v, 8); }
  // The length, the bytes and the zero byte.
  ServerMsg& text(const std::string& s) {
    u16(uint16_t(s.size()));
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    return u8(0);
  }
  ServerMsg& raw(const std::vector<uint8_t>& b) {
    m_bytes.insert(m_bytes.end(), b.begin(), b.end());
    return *this;
  }

  uint8_t category() const { return m_bytes[0]; }
  uint8_t subId() const { return m_bytes[1]; }
  // Category, sub-id and body.
  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  // The body after the two bytes.
  std::vector<uint8_t> body() const { return {m_bytes.begin() + 2, m_bytes.end()}; }
  size_t size() const { return m_bytes.size(); }
  // The first n bytes of the whole message (n past the end: all of it).
  std::vector<uint8_t> cut(size_t n) const {
    return {m_bytes.begin(), m_bytes.begin() + long(n < m_bytes.size() ? n : m_bytes.size())};
  }

 private:
  ServerMsg& put(unsigned long long v, int n) {
    for (int i = 0; i < n; ++i) m_bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> m_bytes;
};

}  // namespace qztest
