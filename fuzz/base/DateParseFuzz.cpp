// Date texts from HTTP headers and files: the date parser and the
// format-driven reader over untrusted text (and format).
#include "common/base/time_help.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const std::string text = all.substr(0, all.find('\0'));
  SYSTEMTIME st;
  int gmt = 0;
  parse_system_time(text.c_str(), &st, &gmt);
  time_t when;
  parse_time(text.c_str(), &when, nullptr);

  // text \0 format: the reader may only move forward inside the text.
  const size_t zero = all.find('\0');
  if (zero != std::string::npos) {
    const std::string format = all.substr(zero + 1);
    struct tm tm;
    std::memset(&tm, 0, sizeof tm);
    const char* end = time_to_string(text.c_str(), format.c_str(), &tm);
    if (end != nullptr && (end < text.c_str() || end > text.c_str() + text.size()))
      __builtin_trap();
  }
  return 0;
}
