/*
 * Turns bytes into Base64 and back, and percent-encodes text for URLs. Encoding regroups three
 * 8-bit bytes into four 6-bit alphabet positions; decoding finds each position by arithmetic on
 * character ranges, not by searching the alphabet. The URL pair works byte by byte and relies on
 * the hex-digit helpers at the end. Nothing is kept between calls, and the alphabet string is
 * constant.
 */
#include "common/encrypt/QZBase64.h"

const std::string QZBase64::base64_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

bool is_ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_hex_digit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Alphabet position of a Base64 character (only valid for is_base64_code).
unsigned char base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  return c == '+' ? 62 : 63;
}

}  // namespace

bool QZBase64::is_base64_code(unsigned char c) {
  return is_ascii_alnum(c) || c == '+' || c == '/';
}

std::string QZBase64::base64_encode(const unsigned char* data, unsigned int length) {
  std::string out;
  if (data == nullptr || length == 0) return out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, fill included.
  out.reserve((length + 2) / 3 * 4);
  const char* alphabet = base64_chars.data();
  unsigned int i = 0;
  for (; i + 2 < length; i += 3) {
    const unsigned b0 = data[i], b1 = data[i + 1], b2 = data[i + 2];
    out += alphabet[b0 >> 2];
    out += alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out += alphabet[((b1 & 15) << 2) | (b2 >> 6)];
    out += alphabet[b2 & 63];
  }
  const unsigned int rest = length - i;
  if (rest > 0) {
    const unsigned b0 = data[i];
    // A missing second byte counts as zero bits. The single byte 0x4D gives positions 19 and 16,
    // then two fill characters: "TQ==".
    const unsigned b1 = rest > 1 ? data[i + 1] : 0;
    out += alphabet[b0 >> 2];
    out += alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out += rest > 1 ? alphabet[(b1 & 15) << 2] : '=';
    out += '=';
  }
  return out;
}

std::string QZBase64::base64_decode(const std::string& text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  unsigned char p[4];
  int n = 0;
  for (unsigned char c : text) {
    if (!is_base64_code(c))  // "=" and everything else end the text
      break;
    p[n++] = base64_value(c);
    if (n == 4) {
      out += static_cast<char>((p[0] << 2) | (p[1] >> 4));
      out += static_cast<char>((p[1] << 4) | (p[2] >> 2));
      out += static_cast<char>((p[2] << 6) | p[3]);
      n = 0;
    }
  }
  // Two leftover characters carry one whole byte and three carry two; a lone one has only 6 bits
  // and yields nothing. The cast drops the high bits of p[1] that already went into the byte
  // before.
  if (n >= 2) out += static_cast<char>((p[0] << 2) | (p[1] >> 4));
  if (n == 3) out += static_cast<char>((p[1] << 4) | (p[2] >> 2));
  return out;
}

std::string QZBase64::url_encode(const std::string& text) {
  std::string out;
  // Room for the worst case, where each byte becomes three characters.
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (is_ascii_alnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += to_hexx(c >> 4);
      out += to_hexx(c & 15);
    }
  }
  return out;
}

std::string QZBase64::url_decode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < n && is_hex_digit(text[i + 1]) && is_hex_digit(text[i + 2])) {
      // Both digits are checked beforehand because from_hex gives 0 for anything else. "%2F"
      // becomes 2 * 16 + 15 = 47, a slash, and the loop then skips the two digits.
      out += static_cast<char>(from_hex(text[i + 1]) * 16 + from_hex(text[i + 2]));
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

char QZBase64::to_hexx(unsigned char value) {
  value &= 15;
  return static_cast<char>(value > 9 ? value - 10 + 'A' : value + '0');
}

unsigned char QZBase64::from_hex(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}
