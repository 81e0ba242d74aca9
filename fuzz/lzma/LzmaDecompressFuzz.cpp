// Untrusted LZMA bodies (the update manifest arrives over HTTP): decoding
// must end in a clean true or false, never an overread, overwrite or hang.
#include "common/utils/LzmaUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // Exactly sized blocks, so the sanitizer sees any byte past either end.
  std::vector<unsigned char> in(data, data + size);
  const uint32_t capacities[] = {0, 1, static_cast<uint32_t>(size),
                                 static_cast<uint32_t>(size) * 4 + 64};
  const LzmaUtil lzma;
  for (uint32_t capacity : capacities) {
    std::vector<unsigned char> out(capacity);
    uint32_t length = capacity;
    const bool ok = lzma.decompress(in.empty() ? nullptr : in.data(), static_cast<uint32_t>(size),
                                    out.empty() ? nullptr : out.data(), &length);
    if (length > capacity) __builtin_trap();
    (void)ok;
  }
  return 0;
}
