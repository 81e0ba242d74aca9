// Untrusted ZPK archives: the index and every block header and length come
// from the file. Opening, looking up, reading, seeking and checksumming must
// end cleanly, never overread, overwrite or hang.
#include "common/archive/ZPKArchive.h"
#include "common/archive/ZPKFile.h"
#include "platform/log/SystemLog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& scratch_path() {
  static const std::string path = "zpk_fuzz_" + std::to_string(getpid()) + ".bin";
  return path;
}

void exercise(ZPKArchive& archive, const std::string& name, bool fromFile) {
  if (!archive.is_exist(name)) return;
  if (!fromFile) return;
  ZPKFile f(&archive, name);
  if (!f.is_open()) return;
  // At most 1 MiB per entry: a corrupt entry may claim 4 GiB.
  std::vector<unsigned char> buf(4096);
  unsigned total = 0;
  for (unsigned piece = 1; total < (1u << 20); piece = piece * 7 % 4093 + 1) {
    const unsigned n = f.read(buf.data(), piece);
    if (n == 0) break;
    total += n;
  }
  f.seek(0);
  f.read_uint();
  const unsigned target = f.get_size() < (1u << 16) ? f.get_size() / 2 : 1u << 15;
  f.seek(target);
  f.read_string();
  f.get_checksum();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every refused archive logs a line; the echo would only slow the run.
  SystemLog::set_echo(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<std::string> names = {"a.txt", "ui/main.png", "data/big.bin"};
  if (size > 20) {
    // The first record's name, as the input spells it.
    const void* zero = std::memchr(data + 20, 0, size - 20);
    if (zero != nullptr)
      names.emplace_back(reinterpret_cast<const char*>(data + 20),
                         static_cast<const uint8_t*>(zero) - (data + 20));
  }

  // Exact-size copy, so reads past the block are caught.
  std::vector<unsigned char> block(data, data + size);
  ZPKArchive inMemory;
  if (inMemory.load(block.empty() ? nullptr : block.data(), static_cast<unsigned>(size), 0)) {
    for (const std::string& name : names) exercise(inMemory, name, false);
  }

  FILE* f = fopen(scratch_path().c_str(), "wb");
  if (f == nullptr) return 0;
  const bool written = fwrite(data, 1, size, f) == size;
  fclose(f);
  if (!written) return 0;
  ZPKArchive onDisk;
  if (onDisk.open(scratch_path(), 0)) {
    for (const std::string& name : names) exercise(onDisk, name, true);
  }
  return 0;
}
