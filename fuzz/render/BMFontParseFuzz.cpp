// Bitmap-font descriptions (.fnt text) from files.
#include <cstddef>
#include <cstdint>

#include "platform/render/BMFontConfiguration.h"

// Parses the input and, if accepted, looks up ids 0 to 127, asking for a kerning pair only where a
// character exists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::BMFontConfiguration config;
  if (config.parse(reinterpret_cast<const char*>(data), size)) {
    for (uint32_t id = 0; id < 128; ++id) {
      const engine::BMFontChar* c = config.charFor(id);
      if (c) (void)config.kerning(id, c->id);
    }
  }
  return 0;
}
