// Texts crossing to and from Java through the bridge's conversions, as
// exact-length blocks (no terminator behind them): UTF-8 and modified UTF-8
// to UTF-16 and back, the input's bytes also read as UTF-16 units.
//
// - valid UTF-8 comes back unchanged; any input comes back as valid UTF-8
//   that converts again to the same units (a fixed point);
// - UTF-16 to modified UTF-8 and back gives the same units;
// - each output unit comes from at least one input byte (no invented text).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/jni/JniText.h"

using namespace engine::jnitext;

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Whether the bytes are well-formed UTF-8, by the standard's table.
bool isValidUtf8(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n;) {
    const unsigned c = p[i];
    size_t k = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      k = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      k = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      k = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + k >= n) return false;  // cut short
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (size_t j = 2; j <= k; ++j)
      if ((p[i + j] & 0xC0) != 0x80) return false;
    i += k + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const std::vector<char> exact(data, data + size);
  const char* p = exact.data();

  const std::u16string w = utf8ToUtf16(p, size);
  check(w.size() <= size);
  const std::string back = utf16ToUtf8(w.data(), w.size());
  if (isValidUtf8(data, size)) check(back == std::string(p, size));
  check(isValidUtf8(reinterpret_cast<const unsigned char*>(back.data()), back.size()));
  check(utf8ToUtf16(back.data(), back.size()) == w);

  const std::u16string wm = modifiedUtf8ToUtf16(p, size);
  check(wm.size() <= size);
  const std::string m = utf16ToModifiedUtf8(wm.data(), wm.size());
  check(modifiedUtf8ToUtf16(m.data(), m.size()) == wm);

  // The bytes as UTF-16 units (any, lone surrogates included).
  std::vector<char16_t> units(size / 2);
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  const std::string mu = utf16ToModifiedUtf8(units.data(), units.size());
  check(modifiedUtf8ToUtf16(mu.data(), mu.size()) == std::u16string(units.begin(), units.end()));
  const std::string su = utf16ToUtf8(units.data(), units.size());
  check(isValidUtf8(reinterpret_cast<const unsigned char*>(su.data()), su.size()));
  return 0;
}
