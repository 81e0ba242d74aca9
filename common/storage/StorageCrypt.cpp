/*
 * Undoes a chained word cipher in place: the running key and seed carry over from word to word, so
 * a block must be decrypted from its start in one call.
 */
#include "common/storage/StorageCrypt.h"

#include "common/archive/PathHash.h"

void storage_decrypt(unsigned char* data, uint32_t length, uint32_t key)
{
    if (!data)
        return;
    const uint32_t* table = get_crypt_table() + 0x400;
    uint32_t seed = 0xEEEEEEEEu;
    // With length 10 the words at 0 and 4 are decrypted and bytes 8 and 9 are left.
    for (uint32_t at = 0; at + 4 <= length; at += 4) {
        const uint32_t word = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                              static_cast<uint32_t>(data[at + 2]) << 16 |
                              static_cast<uint32_t>(data[at + 3]) << 24;
        seed += table[key & 0xFF];
        const uint32_t plain = word ^ (key + seed);
        key = ((~key << 0x15) + 0x11111111u) | (key >> 0x0B);
        seed = plain + seed + (seed << 5) + 3;
        data[at] = static_cast<unsigned char>(plain);
        data[at + 1] = static_cast<unsigned char>(plain >> 8);
        data[at + 2] = static_cast<unsigned char>(plain >> 16);
        data[at + 3] = static_cast<unsigned char>(plain >> 24);
    }
}
