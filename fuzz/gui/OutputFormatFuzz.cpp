// Progress-bar caption formats from scripts: the check, and the print of
// whatever it accepts with values from the input.
#include <cstdint>
#include <cstring>
#include <string>

#include "qzgui/value/QZOutputFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  double values[2] = {0, 0};
  if (size >= sizeof values) {
    std::memcpy(values, data, sizeof values);
    data += sizeof values;
    size -= sizeof values;
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  QZGUI::QZOutputFormat format;
  if (!format.assign(text.c_str())) {
    if (std::strcmp(format.c_str(), "%d/%d") != 0) __builtin_trap();  // kept the previous one
    return 0;
  }
  char buffer[50];
  std::memset(buffer, 'x', sizeof buffer);
  format.print(buffer, sizeof buffer, values[0], values[1]);
  if (std::memchr(buffer, '\0', sizeof buffer) == nullptr) __builtin_trap();
  return 0;
}
