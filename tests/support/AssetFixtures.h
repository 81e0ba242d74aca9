// Fixture writers for the asset tests: encrypted contents, update manifests,
// temporary folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace qztest {

// The inverse of the store's block decryption: encrypts the whole 32-bit
// little-endian words in place with the MPQ block cipher under the key word.
void mpq_encrypt(unsigned char* data, uint32_t length, uint32_t key);

struct ManifestEntry {
  std::string path;
  uint32_t data_type = 0;
  uint32_t data_len = 0;
  uint32_t check_sum = 0;
};

// The decompressed manifest body: the record count and the records.
std::vector<unsigned char> manifest_body(const std::vector<ManifestEntry>& entries);
// The whole manifest: magic with its zero, 32 digest characters, then the
// body compressed by LzmaUtil. Empty on failure.
std::vector<unsigned char> build_manifest(const std::string& digest,
                                          const std::vector<ManifestEntry>& entries);
std::vector<unsigned char> build_manifest_from_body(const std::string& digest,
                                                    const std::vector<unsigned char>& body);

// A fresh folder under the system temporary folder, removed with its files
// by the destructor. `path()` ends in "/".
class TempFolder {
 public:
  TempFolder() : m_dir("qzassets"), m_strPath(m_dir.path() + "/") {}
  const std::string& path() const { return m_strPath; }
  std::string file(const std::string& name) const { return m_strPath + name; }

 private:
  QZTempDir m_dir;
  std::string m_strPath;
};

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes);
// Creates the folder and its missing parents.
bool make_folder(const std::string& path);
bool write_file(const std::string& path, const std::string& text);
std::vector<unsigned char> read_file(const std::string& path);

}  // namespace qztest
