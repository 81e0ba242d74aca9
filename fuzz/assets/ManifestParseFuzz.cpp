// Untrusted update manifests (downloaded over HTTP): magic, digest, LZMA
// body and records must end in a clean result, never an overread or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qzcore/core/qzManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (16u << 10)) return 0;
  // Exactly sized copies, so the sanitizer sees any byte past either end.
  const std::vector<unsigned char> file(data, data + size);
  const unsigned char* bytes = file.empty() ? nullptr : file.data();
  const uint32_t length = static_cast<uint32_t>(size);

  std::string digest;
  std::vector<DBFileInfo*> records;
  if (QZManifest::readHeader(bytes, length, digest) == QZManifest::kOk) {
    if (digest.size() != QZManifest::kDigestSize) __builtin_trap();
    std::vector<unsigned char> body;
    // A small growth limit keeps each run short; the growth path is the same.
    if (QZManifest::decodeBody(bytes, length, body, 1u << 20) == QZManifest::kOk)
      QZManifest::readRecords(body, records);
  }
  // The same bytes taken as a decoded body reach the record reader directly.
  const size_t before = records.size();
  if (QZManifest::readRecords(file, records) != QZManifest::kOk && records.size() != before)
    __builtin_trap();
  for (DBFileInfo* r : records) delete r;
  return 0;
}
