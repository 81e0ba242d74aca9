// Base64, URL and hex decoding of any text, and the round trips through the
// encoders: what was encoded decodes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/encrypt/QZBase64.h"

namespace {
void check(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::string decoded = QZBase64::base64_decode(text);
  check(decoded.size() <= size);
  const std::string urlDecoded = QZBase64::url_decode(text);
  check(urlDecoded.size() <= size);
  for (unsigned char c : text) check(QZBase64::from_hex(c) < 16);

  const std::string encoded = QZBase64::base64_encode(data, static_cast<unsigned>(size));
  check(QZBase64::base64_decode(encoded) == text);
  check(QZBase64::url_decode(QZBase64::url_encode(text)) == text);
  return 0;
}
