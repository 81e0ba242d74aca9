/*
 * Builds the crypt table on first use and hashes text with it, each hash kind drawing on its own
 * 256-word block. A path key is three such hashes of the same bytes.
 */
#include "common/archive/PathHash.h"

#include <mutex>

namespace {

uint32_t s_uCryptTable[1280];
std::once_flag s_cryptOnce;

void build_crypt_table() {
  uint32_t seed = 0x00100001;
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 5; ++k) {
      // One seed runs through both loops, so their order fixes the table: the first two draws make
      // entry 0, the next two entry 256.
      seed = (seed * 125 + 3) % 0x2AAAAB;
      const uint32_t high = seed & 0xFFFF;
      seed = (seed * 125 + 3) % 0x2AAAAB;
      const uint32_t low = seed & 0xFFFF;
      s_uCryptTable[k * 256 + i] = (high << 16) | low;
    }
  }
}

uint32_t hash_kind(const uint32_t* table, const char* text, int kind) {
  uint32_t s1 = 0x7FED7FED;
  uint32_t s2 = 0xEEEEEEEE;
  const uint32_t* block = table + kind * 256;
  // Read as unsigned, so bytes above 127 stay inside the block.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const uint32_t c = *p;
    s1 = block[c] ^ (s1 + s2);
    s2 = c + s1 + s2 + (s2 << 5) + 3;
  }
  return s1;
}

}  // namespace

const uint32_t* get_crypt_table() {
  std::call_once(s_cryptOnce, build_crypt_table);
  return s_uCryptTable;
}

int blizard_hashing(const char* text, Hash_Value& value) {
  if (text == nullptr) return 0;
  const uint32_t* table = get_crypt_table();
  for (int k = 0; k < 3; ++k) value.m_uHash[k] = hash_kind(table, text, k);
  return 1;
}

PathHash::PathHash(const std::string& path) {
  blizard_hashing(path.c_str(), m_value);
}
