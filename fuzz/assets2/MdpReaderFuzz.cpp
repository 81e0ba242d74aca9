// MDP reader over arbitrary bytes: directory, entry headers, data ranges and
// the offset table.
#include <cstddef>
#include <cstdint>

#include "qzcore/loader/QZPackageFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  MDPContents out;
  if (QZPackageFormat::readMDP(data, uint32_t(size), out)) {
    for (const MDPEntry& e : out.m_vEntries)
      if (uint64_t(e.m_uDataOffset) + e.m_uDataSize > size) __builtin_trap();
  }
  return 0;
}
