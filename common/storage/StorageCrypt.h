// Block decryption of stored contents of data type 1.
#pragma once

#include <cstdint>

// Decrypts the whole 32-bit little-endian words of the block in place with
// the MPQ block cipher (fifth block of the crypt table) under the key word;
// up to three trailing bytes stay as they are.
void storage_decrypt(unsigned char* data, uint32_t length, uint32_t key);
