/*
 * Decrypts words in place one after another; each word's mask depends on the key and on the plain
 * words before it, so decoding must start at the first word of a block.
 */
#include "common/archive/BlockCrypt.h"

#include "common/archive/PathHash.h"

void block_decrypt(unsigned char* data, uint32_t words, uint32_t key) {
  if (!data) return;
  const uint32_t* table = get_crypt_table() + 0x400;
  uint32_t seed = 0xEEEEEEEEu;
  for (uint32_t i = 0; i < words; ++i) {
    unsigned char* w = data + static_cast<size_t>(i) * 4;
    const uint32_t word = static_cast<uint32_t>(w[0]) | static_cast<uint32_t>(w[1]) << 8 |
                          static_cast<uint32_t>(w[2]) << 16 | static_cast<uint32_t>(w[3]) << 24;
    seed += table[key & 0xFF];
    const uint32_t plain = word ^ (key + seed);
    key = ((~key << 0x15) + 0x11111111u) | (key >> 0x0B);
    // The plain word feeds the seed, so one damaged word garbles those after it.
    seed = plain + seed + (seed << 5) + 3;
    w[0] = static_cast<unsigned char>(plain);
    w[1] = static_cast<unsigned char>(plain >> 8);
    w[2] = static_cast<unsigned char>(plain >> 16);
    w[3] = static_cast<unsigned char>(plain >> 24);
  }
}
