// Picture bytes from files and downloads: every decoder, by the kind the
// data shows and by each kind forced.
#include <cstddef>
#include <cstdint>

#include "platform/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  // The first byte picks the kind handed to the decoder (5: unknown).
  engine::Image::Format format = static_cast<engine::Image::Format>(data[0] % 6);
  if (format == engine::Image::kFmtRawData) format = engine::Image::kFmtUnKnown;
  engine::Image* image = new engine::Image();
  if (image->initWithImageData(data + 1, static_cast<int>(size - 1), format)) {
    // Touch every byte the image claims to hold.
    volatile unsigned sum = 0;
    for (int i = 0; i < image->getDataLen(); ++i) sum += image->getData()[i];
    (void)sum;
  }
  image->release();
  return 0;
}
