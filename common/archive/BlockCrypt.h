#pragma once
// The block decryption of the MPQ archive format, used for stored contents
// of data type 1 and for the scrambled start of MPK images.
#include <cstdint>

// Decrypts `words` little-endian 32-bit words at `data` in place under the
// key word, drawing on the fifth block (entries 1,024 to 1,279) of the crypt
// table of get_crypt_table(). A null `data` is left alone.
void block_decrypt(unsigned char* data, uint32_t words, uint32_t key);
