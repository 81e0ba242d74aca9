/*
 * Makes autoreleased text objects and reads their text back as numbers, truth values or equality;
 * the numeric reads and compare go through the C string, so they stop at an embedded zero.
 */
#include "platform/engine/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

String* String::create(const std::string& text) {
  String* s = new String(text);
  s->autorelease();
  return s;
}

String* String::createWithFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Measuring uses up its argument list, so it works on a copy and args stays fresh for the
  // writing pass.
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    // The extra byte takes the terminator: for "42" n is 2, the buffer is 3, then it is cut back
    // to 2.
    text.resize(static_cast<size_t>(n) + 1);
    vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return create(text);
}

String* String::createWithData(const unsigned char* data, unsigned long length) {
  if (!data) return create(std::string());
  return create(std::string(reinterpret_cast<const char*>(data), length));
}

int String::compare(const char* other) const {
  return std::strcmp(m_sString.c_str(), other ? other : "");
}

int String::intValue() const {
  return static_cast<int>(std::strtol(m_sString.c_str(), nullptr, 10));
}

double String::doubleValue() const {
  return std::strtod(m_sString.c_str(), nullptr);
}

bool String::boolValue() const {
  return !(m_sString.empty() || m_sString == "0" || m_sString == "false");
}

bool String::isEqual(const Object* other) const {
  const String* s = dynamic_cast<const String*>(other);
  return s && s->m_sString == m_sString;
}

}  // namespace engine
