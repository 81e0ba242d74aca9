// A text held as an engine object (what containers and scripts pass around).
#pragma once

#include <string>

#include "platform/engine/Object.h"

namespace engine {

class String : public Object {
 public:
  String() = default;
  explicit String(const std::string& text) : m_sString(text) {}

  static String* create(const std::string& text);
  static String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // The first length bytes of data (embedded zeros kept).
  static String* createWithData(const unsigned char* data, unsigned long length);

  const char* getCString() const { return m_sString.c_str(); }
  const std::string& getString() const { return m_sString; }
  void setString(const std::string& text) { m_sString = text; }
  unsigned int length() const { return static_cast<unsigned int>(m_sString.size()); }
  int compare(const char* other) const;
  // Leading number of the text (0 when none); bool: not empty, "0" or "false".
  int intValue() const;
  double doubleValue() const;
  float floatValue() const { return static_cast<float>(doubleValue()); }
  bool boolValue() const;

  bool isEqual(const Object* other) const override;

  std::string m_sString;
};

}  // namespace engine
