#pragma once
// The three-word MPQ path key of assets, update lists and ZPK entries.
//
// The key hashes the exact bytes of the path: no case folding, no separator
// change. Every user hashes one agreed form of a path.
#include <cstdint>
#include <string>

struct Hash_Value {
  uint32_t m_uHash[3];  // the hashes of kind 0, 1 and 2

  Hash_Value() : m_uHash{0, 0, 0} {}
};

// Stores the kind 0, 1 and 2 hashes of the NUL-terminated text in `value`
// and returns 1; a null text returns 0 and leaves `value` as it was.
int blizard_hashing(const char* text, Hash_Value& value);

// The 1,280-word MPQ crypt table (five blocks of 256, one per hash kind;
// entries 1,024 to 1,279 serve the block decryption). Built once, on first
// use, safely against a concurrent first use.
const uint32_t* get_crypt_table();

class PathHash {
 public:
  PathHash() = default;
  PathHash(const PathHash& other) = default;
  PathHash& operator=(const PathHash& other) = default;
  // The key of the path's bytes up to the first NUL.
  PathHash(const std::string& path);
  ~PathHash() = default;

  // Lexicographic on (word 0, word 1, word 2), unsigned.
  bool operator<(const PathHash& other) const {
    for (int k = 0; k < 3; ++k) {
      if (m_value.m_uHash[k] != other.m_value.m_uHash[k])
        return m_value.m_uHash[k] < other.m_value.m_uHash[k];
    }
    return false;
  }

  Hash_Value m_value;
};
