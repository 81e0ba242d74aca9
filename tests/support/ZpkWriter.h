#pragma once
// Writes ZPK archives for tests: stored or in LZ4 blocks, optionally placed
// at a base offset inside a larger file.
#include <cstdint>
#include <string>
#include <vector>

class ZpkWriter {
 public:
  void add(const std::string& name, const std::string& data, uint32_t checksum = 0);

  // The archive's bytes; offsets count from its first byte. With
  // `dataOffsets` the position of every entry's data is handed back.
  std::string build(bool compressed, uint32_t blockSize = 4096,
                    std::vector<uint32_t>* dataOffsets = nullptr) const;

  // `base` filler bytes, the archive, then `tail` filler bytes.
  static bool write_file(const std::string& path, const std::string& archive, uint32_t base,
                         uint32_t tail = 0);

 private:
  struct Entry {
    std::string m_strName;
    std::string m_strData;
    uint32_t m_uChecksum;
  };
  std::vector<Entry> m_entries;
};
