#pragma once
// Base64 (RFC 4648, standard alphabet, "=" fill), form-style URL
// percent-encoding and single hex-digit conversions.
#include <string>

class QZBase64 {
 public:
  static const std::string base64_chars;

  // ASCII letters, digits, "+" and "/".
  static bool is_base64_code(unsigned char c);

  static std::string base64_encode(const unsigned char* data, unsigned int length);

  // Decodes from the start up to the first "=" or other character outside
  // the alphabet; the rest is ignored.
  static std::string base64_decode(const std::string& text);

  // Letters, digits and "-_.~" stay, a space becomes "+", every other
  // byte becomes "%XX" with upper-case digits.
  static std::string url_encode(const std::string& text);

  // "+" becomes a space and "%XX" its byte; a "%" without two hexadecimal
  // digits behind it is kept as it is.
  static std::string url_decode(const std::string& text);

  // 0..15 to "0".."9", "A".."F" (only the low four bits count).
  static char to_hexx(unsigned char value);

  // A hexadecimal digit of either case to 0..15; any other character gives 0.
  static unsigned char from_hex(unsigned char c);
};
