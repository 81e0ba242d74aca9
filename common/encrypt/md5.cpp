#include "common/encrypt/md5.h"

#include <cstring>

namespace {

inline uint32_t rotl(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

inline uint32_t load_le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void store_le32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// The sine-derived constants and the per-round shifts of RFC 1321.
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void md5_transform(uint32_t state[4], const unsigned char block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = load_le32(block + 4 * i);

  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int g;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        g = (5 * i + 1) & 15;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) & 15;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) & 15;
        break;
    }
    const uint32_t t = d;
    d = c;
    c = b;
    b = b + rotl(a + f + kSine[i] + x[g], kShift[round][i & 3]);
    a = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5Init(MD5Context* context) {
  context->m_uState[0] = 0x67452301;
  context->m_uState[1] = 0xefcdab89;
  context->m_uState[2] = 0x98badcfe;
  context->m_uState[3] = 0x10325476;
  context->m_uCount[0] = context->m_uCount[1] = 0;
}

void MD5Update(MD5Context* context, const void* input, unsigned int length) {
  const unsigned char* in = static_cast<const unsigned char*>(input);
  if (in == nullptr || length == 0) return;

  unsigned int index = (context->m_uCount[0] >> 3) & 0x3F;
  const uint32_t bits = static_cast<uint32_t>(length) << 3;
  context->m_uCount[0] += bits;
  if (context->m_uCount[0] < bits) context->m_uCount[1]++;
  context->m_uCount[1] += static_cast<uint32_t>(length) >> 29;

  const unsigned int room = 64 - index;
  unsigned int i = 0;
  if (length >= room) {
    std::memcpy(&context->m_btBuffer[index], in, room);
    md5_transform(context->m_uState, context->m_btBuffer);
    for (i = room; i + 63 < length; i += 64) md5_transform(context->m_uState, in + i);
    index = 0;
  }
  std::memcpy(&context->m_btBuffer[index], in + i, length - i);
}

void MD5Final(char* out, MD5Context* context) {
  unsigned char bits[8];
  store_le32(bits, context->m_uCount[0]);
  store_le32(bits + 4, context->m_uCount[1]);

  static const unsigned char kPadding[64] = {0x80};
  const unsigned int index = (context->m_uCount[0] >> 3) & 0x3F;
  const unsigned int padLen = (index < 56) ? (56 - index) : (120 - index);
  MD5Update(context, kPadding, padLen);
  MD5Update(context, bits, 8);

  unsigned char digest[16];
  for (int i = 0; i < 4; ++i) store_le32(digest + 4 * i, context->m_uState[i]);

  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0x0F];
  }
  std::memset(context, 0, sizeof(*context));
}

char* MD5Encode(char* out, const void* data, unsigned int length) {
  MD5Context context;
  MD5Init(&context);
  MD5Update(&context, data, length);
  MD5Final(out, &context);
  out[32] = '\0';
  return out;
}
