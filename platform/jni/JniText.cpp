#include "platform/jni/JniText.h"

#include <cstdint>

namespace engine {
namespace jnitext {

namespace {

bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

void appendUtf16(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one sequence at p[i] (i < n). Returns the number of bytes taken
// (at least 1) and the value in cp, or kReplacement for an ill-formed
// sequence (its maximal valid prefix is taken, so resynchronisation starts
// at the first byte that cannot continue it). bModified: C0 80 and encoded
// surrogates are accepted, four-byte forms are not.
size_t decodeOne(const unsigned char* p, size_t n, size_t i, bool bModified, uint32_t& cp) {
  const unsigned char c = p[i];
  cp = kReplacement;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t nNeed = 0;
  uint32_t nMin = 0;
  uint32_t v = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    nNeed = 1;
    nMin = 0x80;
    v = c & 0x1F;
  } else if (c == 0xC0 && bModified) {
    // Only C0 80 (U+0000) is allowed of the overlong two-byte forms.
    if (i + 1 < n && p[i + 1] == 0x80) {
      cp = 0;
      return 2;
    }
    return 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    nNeed = 2;
    nMin = 0x800;
    v = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4 && !bModified) {
    nNeed = 3;
    nMin = 0x10000;
    v = c & 0x07;
  } else {
    return 1;
  }
  size_t k = 1;
  for (; k <= nNeed; ++k) {
    if (i + k >= n || !isContinuation(p[i + k])) return k;
    const uint32_t nNext = (v << 6) | (p[i + k] & 0x3F);
    // Reject overlong, surrogate (standard form) and too-large prefixes at
    // the second byte, so the bad sequence is as short as possible.
    if (k == 1) {
      if (nNeed == 2 && c == 0xE0 && p[i + 1] < 0xA0) return 1;
      if (nNeed == 2 && c == 0xED && p[i + 1] >= 0xA0 && !bModified) return 1;
      if (nNeed == 3 && c == 0xF0 && p[i + 1] < 0x90) return 1;
      if (nNeed == 3 && c == 0xF4 && p[i + 1] >= 0x90) return 1;
    }
    v = nNext;
  }
  if (v < nMin || v > 0x10FFFF) return k;
  cp = v;
  return k;
}

std::u16string toUtf16(const char* szText, size_t nLen, bool bModified) {
  std::u16string out;
  if (szText == nullptr) return out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(szText);
  out.reserve(nLen);
  for (size_t i = 0; i < nLen;) {
    uint32_t cp = 0;
    i += decodeOne(p, nLen, i, bModified, cp);
    appendUtf16(out, cp);
  }
  return out;
}

}  // namespace

std::u16string utf8ToUtf16(const char* szText, size_t nLen) {
  return toUtf16(szText, nLen, false);
}

std::u16string modifiedUtf8ToUtf16(const char* szText, size_t nLen) {
  return toUtf16(szText, nLen, true);
}

std::string utf16ToUtf8(const char16_t* pText, size_t nLen) {
  std::string out;
  if (pText == nullptr) return out;
  out.reserve(nLen);
  for (size_t i = 0; i < nLen; ++i) {
    uint32_t cp = pText[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < nLen && pText[i + 1] >= 0xDC00 &&
        pText[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (pText[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    appendUtf8(out, cp);
  }
  return out;
}

std::string utf16ToModifiedUtf8(const char16_t* pText, size_t nLen) {
  std::string out;
  if (pText == nullptr) return out;
  out.reserve(nLen);
  for (size_t i = 0; i < nLen; ++i) {
    const uint32_t cp = pText[i];
    if (cp == 0) {
      out.push_back(static_cast<char>(0xC0));
      out.push_back(static_cast<char>(0x80));
    } else {
      appendUtf8(out, cp);
    }
  }
  return out;
}

}  // namespace jnitext
}  // namespace engine
