// MPK reader over arbitrary bytes: header options, frame records, image size
// and the in-place unscrambling of the image start.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qzcore/loader/QZPackageFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<unsigned char> copy(data, data + size);
  MPKContents out;
  if (QZPackageFormat::readMPK(copy.data(), uint32_t(copy.size()), out)) {
    // The image lies inside the bytes given.
    const unsigned char* end = copy.data() + copy.size();
    if (out.m_pImage < copy.data() || out.m_pImage + out.m_uImageSize > end) __builtin_trap();
    for (const FrameInfo& f : out.m_vFrames)
      if (strnlen(f.m_szName, sizeof(f.m_szName)) >= sizeof(f.m_szName)) __builtin_trap();
  }
  return 0;
}
