/*
 * Hashes byte runs without keeping state between calls: the Murmur functions take a whole buffer,
 * sdbm_hash() one byte at a time. Words are put together from single bytes, low byte first, so
 * neither alignment nor the machine's byte order changes a result.
 */
#include "common/archive/StringHash.h"

uint32_t MurmurHash2(const void* key, int length, uint32_t seed) {
  const uint32_t m = 0x5bd1e995;
  const int r = 24;
  const unsigned char* data = static_cast<const unsigned char*>(key);
  // The length is zeroed before it enters the hash, so a null buffer hashes like an empty one.
  if (data == nullptr || length < 0) length = 0;
  uint32_t h = seed ^ static_cast<uint32_t>(length);

  while (length >= 4) {
    uint32_t k = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                 uint32_t(data[3]) << 24;
    k *= m;
    k ^= k >> r;
    k *= m;
    h *= m;
    h ^= k;
    data += 4;
    length -= 4;
  }
  // A tail of 3 mixes bytes 2, 1 and 0, then multiplies once; without a tail the multiply is
  // skipped.
  switch (length) {
    case 3:
      h ^= uint32_t(data[2]) << 16;
      [[fallthrough]];
    case 2:
      h ^= uint32_t(data[1]) << 8;
      [[fallthrough]];
    case 1:
      h ^= uint32_t(data[0]);
      h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

uint64_t MurmurHash64A(const void* key, int length, uint64_t seed) {
  const uint64_t m = 0xc6a4a7935bd1e995ULL;
  const int r = 47;
  const unsigned char* data = static_cast<const unsigned char*>(key);
  if (data == nullptr || length < 0) length = 0;
  uint64_t h = seed ^ (static_cast<uint64_t>(length) * m);

  while (length >= 8) {
    uint64_t k = 0;
    for (int j = 7; j >= 0; --j) k = (k << 8) | data[j];
    k *= m;
    k ^= k >> r;
    k *= m;
    h ^= k;
    h *= m;
    data += 8;
    length -= 8;
  }
  if (length > 0) {
    for (int j = length - 1; j >= 0; --j) h ^= uint64_t(data[j]) << (8 * j);
    h *= m;
  }
  h ^= h >> r;
  h *= m;
  h ^= h >> r;
  return h;
}

uint32_t sdbm_hash(uint32_t hash, unsigned char byte) {
  // The shifts add up to 64 + 65,536 - 1 = 65,599 times the hash: from 0, bytes 1 and 2 give 1,
  // then 65,601.
  return byte + (hash << 6) + (hash << 16) - hash;
}

uint64_t StringHash::hash_string(const unsigned char* data, unsigned int length) const {
  return MurmurHash2(data, static_cast<int>(length), 0);
}

uint64_t StringHash::hashing(const std::string& text) const {
  return hash_string(reinterpret_cast<const unsigned char*>(text.data()),
                     static_cast<unsigned int>(text.size()));
}
