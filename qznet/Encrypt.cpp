/*
 * Derives a 32-bit session key from two salts and XORs data with it. A connection calls reset,
 * set_self_salt and then set_target_salt, which derives the key; encode refuses to run until both
 * salts are non-zero. Nothing here locks, so threads sharing an object must guard it themselves.
 */
#include "qznet/Encrypt.h"

#include <errno.h>
#include <sys/random.h>
#include <time.h>

#include "common/encrypt/crc16.h"
#include "qznet/QZNetConfig.h"
#include "qznet/QZNetLog.h"
#include "qznet/QZPacketHeader.h"

void Encrypt::reset() {
  m_nSelfSalt = 0;
  m_nTargetSalt = 0;
  m_nSessionKey = 0;
  m_wCheckSum = 0;
}

uint32_t Encrypt::genSalt() {
  for (int attempt = 0; attempt < 64; ++attempt) {
    uint32_t salt = 0;
    ssize_t n = getrandom(&salt, sizeof(salt), 0);
    if (n == static_cast<ssize_t>(sizeof(salt))) {
      // 0 means "no salt" in this class, so a drawn 0 is thrown away.
      if (salt != 0) return salt;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  // No random source: a salt from the clocks, still never 0.
  qznet_log().error(" ... Encrypt::genSalt: no random source, errno = %d", errno);
  timespec a, b;
  clock_gettime(CLOCK_REALTIME, &a);
  clock_gettime(CLOCK_MONOTONIC, &b);
  uint32_t salt = static_cast<uint32_t>(a.tv_nsec) * 2654435761u ^
                  static_cast<uint32_t>(b.tv_nsec) ^ static_cast<uint32_t>(a.tv_sec);
  return salt != 0 ? salt : 0x9E3779B9u;
}

void Encrypt::set_self_salt(uint32_t salt) {
  if (salt != 0) m_nSelfSalt = salt;
}

void Encrypt::set_target_salt(uint32_t salt) {
  m_nTargetSalt = salt;
  if (m_nSelfSalt == 0) m_nSelfSalt = genSalt();
  gen_key();
}

void Encrypt::gen_key() {
  if (m_nSelfSalt == 0 || m_nTargetSalt == 0) return;
  // Wraps modulo 2^32. Salts 5 and 3 give (5 ^ 3) + 5 = 11, plus the addend.
  m_nSessionKey = (m_nSelfSalt ^ m_nTargetSalt) + m_nSelfSalt + QZNET::kSessionKeyAddend;
}

bool Encrypt::encode(const char* src, unsigned len, char* dst) const {
  if (!has_key() || !src || !dst) return false;
  unsigned char k[4];
  QZNET::put_le32(k, m_nSessionKey);
  // The key restarts at k[0] on each call, so data encoded in pieces must be split at multiples of
  // 4.
  for (unsigned i = 0; i < len; ++i) dst[i] = static_cast<char>(src[i] ^ k[i & 3]);
  return true;
}

uint16_t Encrypt::crc16(const void* p, unsigned n) {
  return static_cast<uint16_t>(crc_16_calc(p, n) & 0xFFFF);
}

uint16_t Encrypt::get_key_crc() const {
  unsigned char k[4];
  QZNET::put_le32(k, m_nSessionKey);
  return crc16(k, 4);
}
