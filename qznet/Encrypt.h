// Salts, session key and packet counter of one game-server connection.
#pragma once

#include <cstdint>

class Encrypt {
 public:
  Encrypt() { reset(); }

  void reset();

  // A non-zero salt from the operating system's random source.
  static uint32_t genSalt();

  void set_self_salt(uint32_t salt);
  uint32_t get_self_salt() const { return m_nSelfSalt; }
  // Stores the server's salt (drawing our own first when there is none)
  // and derives the key.
  void set_target_salt(uint32_t salt);
  uint32_t get_target_salt() const { return m_nTargetSalt; }
  void gen_key();
  uint32_t get_key() const { return m_nSessionKey; }
  bool has_key() const { return m_nSelfSalt != 0 && m_nTargetSalt != 0; }

  // XOR with the key bytes k0..k3 in turn; false (dst untouched) without a
  // key. src and dst may be the same block.
  bool encode(const char* src, unsigned len, char* dst) const;
  bool decode(const char* src, unsigned len, char* dst) const { return encode(src, len, dst); }

  static uint16_t crc16(const void* p, unsigned n);
  uint16_t get_key_crc() const;

  void increase_check_sum() { m_wCheckSum = static_cast<uint16_t>(m_wCheckSum + 1); }
  uint16_t get_check_sum() const { return m_wCheckSum; }

 private:
  uint32_t m_nSelfSalt;
  uint32_t m_nTargetSalt;
  uint32_t m_nSessionKey;
  uint16_t m_wCheckSum;
};
