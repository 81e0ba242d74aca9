#pragma once
// MurmurHash2 (32-bit) and MurmurHash64A string hashes, and the sdbm
// running byte hash of the ZPK file checksum. None of them is keyed.
#include <cstdint>
#include <string>

// The published 32-bit MurmurHash2; the data may lie at any address.
uint32_t MurmurHash2(const void* key, int length, uint32_t seed);

// The published 64-bit MurmurHash64A.
uint64_t MurmurHash64A(const void* key, int length, uint64_t seed);

// hash * 65599 + byte, modulo 2^32. Start from 0 and feed bytes one by one.
uint32_t sdbm_hash(uint32_t hash, unsigned char byte);

class StringHash {
 public:
  StringHash() : m_ulValue(0) {}

  // MurmurHash2 (seed 0) of the bytes in the low 32 bits; the high 32
  // bits are zero.
  uint64_t hash_string(const unsigned char* data, unsigned int length) const;
  uint64_t hashing(const std::string& text) const;

 private:
  [[maybe_unused]] uint64_t m_ulValue;
};
