/*
 * Makes asset data for tests and moves it to and from disk. Manifest entries become a plain body
 * of little-endian fields, which is then compressed and put behind a fixed tag and a 32-character
 * digest. The cipher stands apart from that path and works in place on a caller's buffer. Failures
 * come back as false or as an empty vector, so callers have to check the result.
 */
#include "tests/support/AssetFixtures.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "common/archive/PathHash.h"
#include "common/utils/LzmaUtil.h"

namespace qztest {

// Works on whole 32-bit words; a tail of 1 to 3 bytes stays plain, so of 10 bytes the last 2 are
// unchanged.
void mpq_encrypt(unsigned char* data, uint32_t length, uint32_t key) {
  const uint32_t* table = get_crypt_table() + 0x400;
  uint32_t seed = 0xEEEEEEEEu;
  for (uint32_t at = 0; at + 4 <= length; at += 4) {
    const uint32_t plain =
        static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
        static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
    seed += table[key & 0xFF];
    const uint32_t cipher = plain ^ (key + seed);
    key = ((~key << 0x15) + 0x11111111u) | (key >> 0x0B);
    // The plain word feeds the next seed, not the ciphered one. A decrypter has just recovered
    // that word, so it can keep in step.
    seed = plain + seed + (seed << 5) + 3;
    for (int b = 0; b < 4; ++b) data[at + b] = static_cast<unsigned char>(cipher >> (8 * b));
  }
}

namespace {
void put_u32(std::vector<unsigned char>& out, uint32_t v) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<unsigned char>(v >> (8 * b)));
}
}  // namespace

std::vector<unsigned char> manifest_body(const std::vector<ManifestEntry>& entries) {
  std::vector<unsigned char> body;
  put_u32(body, static_cast<uint32_t>(entries.size()));
  for (const ManifestEntry& e : entries) {
    put_u32(body, e.data_type);
    put_u32(body, e.data_len);
    put_u32(body, e.check_sum);
    body.insert(body.end(), e.path.begin(), e.path.end());
    body.push_back(0);
  }
  return body;
}

std::vector<unsigned char> build_manifest_from_body(const std::string& digest,
                                                    const std::vector<unsigned char>& body) {
  static const char kMagic[] = "dovrant_assets_manifest:";
  std::vector<unsigned char> file(kMagic, kMagic + sizeof kMagic);  // with its zero
  std::string text = digest;
  // The digest field has a fixed width: a short text is filled up with the character 0, a longer
  // one is cut.
  text.resize(32, '0');
  file.insert(file.end(), text.begin(), text.end());
  // Data that does not compress can grow, so the buffer has room to spare, 1024 bytes even for an
  // empty body.
  std::vector<unsigned char> packed(body.size() + body.size() / 2 + 1024);
  // Goes in as the room available and comes back as the length used.
  uint32_t packedLength = static_cast<uint32_t>(packed.size());
  const LzmaUtil lzma;
  if (!lzma.compress(body.empty() ? nullptr : body.data(), static_cast<uint32_t>(body.size()),
                     packed.data(), &packedLength))
    return std::vector<unsigned char>();
  file.insert(file.end(), packed.begin(), packed.begin() + packedLength);
  return file;
}

std::vector<unsigned char> build_manifest(const std::string& digest,
                                          const std::vector<ManifestEntry>& entries) {
  return build_manifest_from_body(digest, manifest_body(entries));
}

namespace {
bool write_block(const std::string& path, const void* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = size == 0 || fwrite(data, 1, size, f) == size;
  // The close comes first in the test so that it also happens after a failed write; it can itself
  // fail when buffered bytes are flushed.
  return fclose(f) == 0 && ok;
}
}  // namespace

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  return write_block(path, bytes.data(), bytes.size());
}

bool make_folder(const std::string& path) {
  // Makes each parent in turn: /a/b gives /a, then /a/b. Starting at 1 skips the empty part before
  // a leading slash.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      const std::string part = path.substr(0, at);
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

bool write_file(const std::string& path, const std::string& text) {
  return write_block(path, text.data(), text.size());
}

// A file that cannot be opened and an empty one both give an empty vector.
std::vector<unsigned char> read_file(const std::string& path) {
  std::vector<unsigned char> out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  unsigned char chunk[16384];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  fclose(f);
  return out;
}

}  // namespace qztest
