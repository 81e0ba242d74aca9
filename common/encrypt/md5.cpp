/*
 * Produces MD5 digests as hexadecimal text through libcrypto, either in steps (init, updates,
 * final) or in one call for a whole block. A null m_pDigest marks a context that is not running,
 * and failures travel that way: a failed init or update frees the digest, and later calls see the
 * null. Callers get no error code; failure shows as a logged error and 32 zeros.
 */
#include "common/encrypt/md5.h"

#include <openssl/evp.h>

#include <cstring>

#include "common/log/QZLog.h"

namespace {

const unsigned int kDigestSize = 16;

// Fetched once; it stays until the process exits, so that a digest made
// while other objects of static lifetime are destroyed still finds it.
const EVP_MD* md5_method() {
  // The initializer runs once, even when several threads arrive together. A failed fetch is kept
  // as well, so it is logged once and not retried.
  static const EVP_MD* s_md5 = [] {
    const EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    if (md == nullptr)
      QZSingleton<QZLog>::get_instance().error(" ... MD5: libcrypto offers no MD5 digest");
    return md;
  }();
  return s_md5;
}

// The 16 digest bytes as 32 lower-case hexadecimal characters, high nibble
// first; no digest (null) gives 32 zeros.
void write_hex(char* out, const unsigned char* digest) {
  static const char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < kDigestSize; ++i) {
    const unsigned char b = digest != nullptr ? digest[i] : 0;
    out[2 * i] = kHex[b >> 4];
    out[2 * i + 1] = kHex[b & 0x0F];
  }
}

}  // namespace

MD5Context::~MD5Context() {
  EVP_MD_CTX_free(m_pDigest);
}

void MD5Init(MD5Context* context) {
  const EVP_MD* md = md5_method();
  if (md == nullptr) return;
  if (context->m_pDigest == nullptr) context->m_pDigest = EVP_MD_CTX_new();
  if (context->m_pDigest == nullptr || EVP_DigestInit_ex2(context->m_pDigest, md, nullptr) != 1) {
    QZSingleton<QZLog>::get_instance().error(" ... MD5Init: digest cannot be started");
    EVP_MD_CTX_free(context->m_pDigest);
    context->m_pDigest = nullptr;
  }
}

void MD5Update(MD5Context* context, const void* input, unsigned int length) {
  if (input == nullptr || length == 0 || context->m_pDigest == nullptr) return;
  if (EVP_DigestUpdate(context->m_pDigest, input, length) != 1) {
    QZSingleton<QZLog>::get_instance().error(" ... MD5Update: %u bytes refused", length);
    // Dropping the digest keeps MD5Final from giving a plausible result for a message with a piece
    // missing.
    EVP_MD_CTX_free(context->m_pDigest);
    context->m_pDigest = nullptr;
  }
}

void MD5Final(char* out, MD5Context* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // The null test comes first because the final call needs a running digest; size counts only once
  // that call has succeeded.
  const bool done = context->m_pDigest != nullptr &&
                    EVP_DigestFinal_ex(context->m_pDigest, digest, &size) == 1 &&
                    size == kDigestSize;
  if (!done) QZSingleton<QZLog>::get_instance().error(" ... MD5Final: no digest, zeros written");
  write_hex(out, done ? digest : nullptr);
  EVP_MD_CTX_free(context->m_pDigest);
  context->m_pDigest = nullptr;
}

char* MD5Encode(char* out, const void* data, unsigned int length) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const EVP_MD* md = md5_method();
  // EVP_Digest wants a pointer even for an empty block.
  const void* bytes = data != nullptr ? data : "";
  // Null data counts as an empty message whatever length says, so it yields the MD5 of no bytes,
  // not the zeros that mean failure.
  const bool done =
      md != nullptr &&
      EVP_Digest(bytes, data != nullptr ? length : 0, digest, &size, md, nullptr) == 1 &&
      size == kDigestSize;
  if (!done) QZSingleton<QZLog>::get_instance().error(" ... MD5Encode: no digest, zeros written");
  write_hex(out, done ? digest : nullptr);
  out[32] = '\0';
  return out;
}
