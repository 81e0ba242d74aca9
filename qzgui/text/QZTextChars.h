#pragma once
// Character counting of the text fields over UTF-8 bytes: a byte starts a
// character when its two top bits are not 10. Malformed sequences are
// counted by the same rule and never rejected.
#include <cstddef>
#include <string>

namespace QZGUI {

inline bool isCharStart(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// Characters among the first length bytes.
inline int countChars(const char* text, size_t length) {
  int count = 0;
  for (size_t i = 0; i < length; ++i)
    if (isCharStart(text[i])) ++count;
  return count;
}

inline int countChars(const std::string& text) {
  return countChars(text.data(), text.size());
}

// Bytes of the first maxChars characters of the text (all of it when it has
// no more); *chars receives the characters kept.
inline size_t prefixOfChars(const std::string& text, int maxChars, int* chars) {
  int counted = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    if (isCharStart(text[i])) {
      if (counted >= maxChars) break;
      ++counted;
    }
  }
  if (chars) *chars = counted;
  return i;
}

// Bytes of the last character (stepping back over continuation bytes, never
// past the first byte); 0 for an empty text.
inline size_t lastCharBytes(const std::string& text) {
  if (text.empty()) return 0;
  size_t start = text.size() - 1;
  while (start > 0 && !isCharStart(text[start])) --start;
  return text.size() - start;
}

}  // namespace QZGUI
