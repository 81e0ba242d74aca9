#pragma once
// MD5 (RFC 1321) with a text result: the digest comes out as 32 lower-case
// hexadecimal characters.
#include <cstdint>

struct MD5Context {
  uint32_t m_uState[4];
  uint32_t m_uCount[2];  // message length in bits, low word first
  unsigned char m_btBuffer[64];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* input, unsigned int length);

// Writes 32 hexadecimal characters (no terminator) to `out`, then zeroes
// the whole context. `out` must hold at least 32 bytes.
void MD5Final(char* out, MD5Context* context);

// MD5 of a block as 32 hexadecimal characters and a NUL; `out` must hold at
// least 33 bytes. Returns `out`.
char* MD5Encode(char* out, const void* data, unsigned int length);
