#pragma once
// MD5 (RFC 1321) with a text result: the digest comes out as 32 lower-case
// hexadecimal characters. Computed by OpenSSL's libcrypto.
#include <cstdint>

struct evp_md_ctx_st;  // libcrypto's EVP_MD_CTX

// A digest in progress. It belongs to one caller at a time and is usually on
// the caller's stack: MD5Init starts it, MD5Update feeds it, MD5Final gives
// the text and releases it (so does the end of the object's life).
struct MD5Context {
  MD5Context() = default;
  ~MD5Context();
  MD5Context(const MD5Context&) = delete;
  MD5Context& operator=(const MD5Context&) = delete;

  evp_md_ctx_st* m_pDigest = nullptr;  // null before MD5Init and after MD5Final
};

// Starts a new message; a context already in use starts again.
void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* input, unsigned int length);

// Writes 32 hexadecimal characters (no terminator) to `out`, then releases
// the context, whose bytes are all zero afterwards. `out` must hold at least
// 32 bytes. A context that was never started, or a digest libcrypto cannot
// give, writes 32 zeros and logs an error.
void MD5Final(char* out, MD5Context* context);

// MD5 of a block as 32 hexadecimal characters and a NUL; `out` must hold at
// least 33 bytes. Returns `out`.
char* MD5Encode(char* out, const void* data, unsigned int length);
