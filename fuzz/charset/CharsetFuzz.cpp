// Texts from the server and the scripts through every decoder of the
// character-set functions, both as exact-length blocks (no terminator
// behind them) and as NUL-terminated texts. A counting pass and a
// converting pass must agree, and nothing may be read past either end.
#include "common/utils/unicode_help.h"
#include "platform/log/SystemLog.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SystemLog::set_echo(false);  // skipped characters log a warning each
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::vector<char> exact(data, data + size);  // no terminator
  std::vector<char> text(data, data + size);
  text.push_back(0);
  const char* block = exact.empty() ? "" : exact.data();
  const unsigned n = static_cast<unsigned>(size);

  // Explicit lengths.
  const unsigned gbkCount = gb2312_to_unicode(block, n, nullptr, 0);
  std::vector<wchar_t> wide(gbkCount + 1);
  check(gb2312_to_unicode(block, n, wide.data(), gbkCount) == gbkCount);
  const unsigned utf8Count = utf8_to_unicode(block, n, nullptr, 0);
  std::vector<wchar_t> wide8(utf8Count + 1);
  check(utf8_to_unicode(block, n, wide8.data(), utf8Count + 1) == utf8Count);
  const unsigned back = unicode_to_utf8(wide8.data(), utf8Count, nullptr, 0);
  std::vector<char> bytes(back + 1);
  check(unicode_to_utf8(wide8.data(), utf8Count, bytes.data(), back + 1) == back);

  int count = 0;
  if (UTF82UniCode(block, static_cast<int>(n), nullptr, &count) == 0) {
    std::vector<wchar_t> out(count + 1);
    int capacity = count;
    check(UTF82UniCode(block, static_cast<int>(n), out.data(), &capacity) == 0 &&
          capacity == count);
  }
  std::vector<uint16_t> units(size + 1);
  uint32_t length = n, written = 0;
  utf8_to_utf16(block, &length, units.data(), &written);
  check(length <= n && written <= n);

  // NUL-terminated.
  const unsigned whole = static_cast<unsigned>(-1);
  const unsigned wholeCount = utf8_to_unicode(text.data(), whole, nullptr, 0);
  std::vector<wchar_t> wideWhole(wholeCount + 1);
  check(utf8_to_unicode(text.data(), whole, wideWhole.data(), wholeCount + 1) == wholeCount);
  is_utf8_string(text.data());
  const int units16 = utf8_str_To_utf16_str(text.data(), nullptr);
  std::vector<uint16_t> u16(static_cast<size_t>(units16) + 1);
  check(utf8_str_To_utf16_str(text.data(), u16.data()) == units16);
  if (units16 > 0) utf16_str_to_utf8_str(u16.data(), nullptr);
  uint32_t code = 0;
  utf8_to_utf32(text.data(), &code);

  if (size <= 64) {  // the GBK search is linear per character
    char* utf8 = gbk_to_utf8(text.data(), -1);
    if (utf8 != nullptr) {
      char* gbk = utf8_to_gbk(utf8, -1);
      free(gbk);
    }
    free(utf8);
  }
  return 0;
}
