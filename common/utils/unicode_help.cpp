#include "common/utils/unicode_help.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

#include "common/log/QZLog.h"
#include "common/utils/util.h"

namespace {

const unsigned int kWholeText = static_cast<unsigned int>(-1);

unsigned int gbk_index(unsigned char lead, unsigned char trail) {
  return (lead - 0x81u) * 190u + (trail - 0x40u) - (trail >= 0x80 ? 1u : 0u);
}

// Index of the first (lowest) GBK code of a code point, or -1. The reverse
// table is built once, on first use, so that a conversion does not search
// the whole GBK table for every character.
int find_gbk(uint16_t code) {
  static const uint16_t kNone = 0xFFFF;
  static uint16_t s_reverse[0x10000];
  static std::once_flag s_built;
  std::call_once(s_built, [] {
    std::fill(std::begin(s_reverse), std::end(s_reverse), kNone);
    for (unsigned int k = g_uUnicodeSize; k-- > 0;)
      s_reverse[g_uUnicodeTable[k]] = static_cast<uint16_t>(k);
  });
  const uint16_t k = s_reverse[code];
  return k == kNone ? -1 : static_cast<int>(k);
}

size_t wide_length(const wchar_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void* alloc_zeroed(unsigned int count, unsigned int size) {
  return qz_calloc(static_cast<int>(count), static_cast<int>(size));
}

const uint32_t kReplacement = 0xFFFD;

// The code point of a UTF-8 sequence of one to three bytes (need) at s.
uint32_t decode_utf8_bmp(const unsigned char* s, size_t need) {
  if (need == 1) return s[0];
  if (need == 2) return (s[0] & 0x1Fu) << 6 | (s[1] & 0x3Fu);
  return (s[0] & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
}

// One decoding step of the buffer decoders: a sequence whose lead asks for
// `need` (1 to 3) bytes at s, with `left` bytes of input from s on.
struct Utf8Step {
  enum Kind {
    kWhole,   // `bytes` == need; `code` is its code point
    kCut,     // the input ends inside the sequence (all `bytes` == left are its)
    kBroken,  // a byte that is no continuation byte stands at s[bytes]: the
              // sequence ends before it and that byte starts the next one
  } kind;
  size_t bytes;
  uint32_t code;
};

Utf8Step utf8_step(const unsigned char* s, size_t need, size_t left) {
  size_t k = 1;
  while (k < need && k < left && (s[k] & 0xC0) == 0x80) ++k;
  if (k == need) return {Utf8Step::kWhole, need, decode_utf8_bmp(s, need)};
  if (k == left) return {Utf8Step::kCut, k, 0};
  return {Utf8Step::kBroken, k, kReplacement};
}

// The UTF-8 length of a code point of the basic plane (v <= 0xFFFF).
unsigned int utf8_bmp_length(uint32_t v) {
  return v < 0x80 ? 1 : v < 0x800 ? 2 : 3;
}

// Writes a code point of the basic plane as UTF-8 of the given length.
void put_utf8_bmp(uint32_t v, unsigned int need, unsigned char* d) {
  if (need == 1) {
    d[0] = static_cast<unsigned char>(v);
  } else if (need == 2) {
    d[0] = static_cast<unsigned char>(0xC0 | v >> 6);
    d[1] = static_cast<unsigned char>(0x80 | (v & 0x3F));
  } else {
    d[0] = static_cast<unsigned char>(0xE0 | v >> 12);
    d[1] = static_cast<unsigned char>(0x80 | ((v >> 6) & 0x3F));
    d[2] = static_cast<unsigned char>(0x80 | (v & 0x3F));
  }
}

// A text converted through wide characters: decode counts then fills them,
// encode counts then writes the bytes of the result (zero-terminated).
char* convert_through_wide(const char* text, int length,
                           unsigned int (*decode)(const char*, unsigned int, wchar_t*,
                                                  unsigned int),
                           unsigned int (*encode)(const wchar_t*, unsigned int, char*,
                                                  unsigned int)) {
  if (text == nullptr) return nullptr;
  const unsigned int len = length < 0 ? kWholeText : static_cast<unsigned int>(length);
  const unsigned int chars = decode(text, len, nullptr, 0);
  if (chars > 0x3FFFFFFF) return nullptr;
  wchar_t* wide = static_cast<wchar_t*>(alloc_zeroed(chars + 1, sizeof(wchar_t)));
  if (wide == nullptr) return nullptr;
  decode(text, len, wide, chars);
  const unsigned int bytes = encode(wide, chars, nullptr, 0);
  char* out = static_cast<char*>(alloc_zeroed(bytes + 1, 1));
  if (out != nullptr) encode(wide, chars, out, bytes);
  free(wide);
  return out;
}

}  // namespace

bool is_valid_gb2312(unsigned char lead, unsigned char trail) {
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

unsigned int gb2312_to_unicode(const char* src, unsigned int length, wchar_t* dst,
                               unsigned int capacity) {
  if (src == nullptr) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  const size_t n = length == kWholeText ? std::strlen(src) + 1 : length;
  unsigned int count = 0;
  for (size_t i = 0; i < n;) {
    if (dst != nullptr && count >= capacity) break;
    wchar_t code;
    if (i + 1 < n && is_valid_gb2312(s[i], s[i + 1])) {
      code = static_cast<wchar_t>(g_uUnicodeTable[gbk_index(s[i], s[i + 1])]);
      i += 2;
    } else {
      code = static_cast<wchar_t>(s[i]);
      i += 1;
    }
    if (dst != nullptr) dst[count] = code;
    ++count;
  }
  return count;
}

unsigned int unicode_to_gb2312(const wchar_t* src, unsigned int count, char* dst,
                               unsigned int capacity) {
  if (src == nullptr) return 0;
  const size_t n = count == kWholeText ? wide_length(src) + 1 : count;
  unsigned int bytes = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t value = static_cast<uint32_t>(src[i]);
    if (value < 0x80) {
      if (dst != nullptr) {
        if (bytes + 1 > capacity) break;
        dst[bytes] = static_cast<char>(value);
      }
      bytes += 1;
      continue;
    }
    const int k = find_gbk(static_cast<uint16_t>(value));
    if (k < 0) {
      // The second pair is the character's position in the source.
      QZSingleton<QZLog>::get_instance().warn(" ... CHAR %x(%d) %x(%d) invalid,skipped\n", value,
                                              static_cast<int>(value), static_cast<unsigned>(i),
                                              static_cast<int>(i));
      continue;
    }
    if (dst != nullptr) {
      if (bytes + 2 > capacity) break;
      const unsigned int row = static_cast<unsigned int>(k) / 190;
      const unsigned int col = static_cast<unsigned int>(k) % 190;
      dst[bytes] = static_cast<char>(0x81 + row);
      dst[bytes + 1] = static_cast<char>(0x40 + col + (col > 62 ? 1 : 0));
    }
    bytes += 2;
  }
  return bytes;
}

char* gbk_to_utf8(const char* text, int length) {
  return convert_through_wide(text, length, gb2312_to_unicode, unicode_to_utf8);
}

char* utf8_to_gbk(const char* text, int length) {
  return convert_through_wide(text, length, utf8_to_unicode, unicode_to_gb2312);
}

unsigned int utf8_to_unicode(const char* src, unsigned int length, wchar_t* dst,
                             unsigned int capacity) {
  if (src == nullptr) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  const size_t n = length == kWholeText ? std::strlen(src) + 1 : length;
  unsigned int count = 0;
  for (size_t i = 0; i < n;) {
    if (dst != nullptr && count >= capacity) break;
    const unsigned char lead = s[i];
    const Utf8Step step = utf8_step(s + i, lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1, n - i);
    if (step.kind == Utf8Step::kCut) break;
    // A zero inside the sequence is the terminator: the sequence is cut.
    if (step.kind == Utf8Step::kBroken && s[i + step.bytes] == 0) break;
    if (dst != nullptr) dst[count] = static_cast<wchar_t>(step.code);
    ++count;
    i += step.bytes;
  }
  if (dst != nullptr && count < capacity) dst[count] = 0;
  return count;
}

unsigned int unicode_to_utf8(const wchar_t* src, unsigned int count, char* dst,
                             unsigned int capacity) {
  if (src == nullptr) return 0;
  const size_t n = count == kWholeText ? wide_length(src) + 1 : count;
  unsigned int bytes = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = static_cast<uint32_t>(src[i]) & 0xFFFF;
    const unsigned int need = utf8_bmp_length(v);
    if (dst != nullptr) {
      if (bytes + need > capacity) break;
      put_utf8_bmp(v, need, reinterpret_cast<unsigned char*>(dst + bytes));
    }
    bytes += need;
  }
  if (dst != nullptr && bytes < capacity) dst[bytes] = 0;
  return bytes;
}

bool is_utf8_string(const char* text) {
  if (text == nullptr) return false;
  bool high = false;
  int pending = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const unsigned char c = *p;
    if (pending > 0) {
      if ((c & 0xC0) != 0x80) return false;
      --pending;
      continue;
    }
    if (c < 0x80) continue;
    high = true;
    int ones = 0;
    while (ones < 8 && (c & (0x80 >> ones))) ++ones;
    if (ones < 2)  // a continuation byte where a lead belongs
      return false;
    pending = ones - 1;
  }
  return high && pending == 0;
}

int utf8_to_utf32(const char* src, uint32_t* out) {
  if (src == nullptr) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  const unsigned char lead = s[0];
  if (lead < 0x80) {
    if (out != nullptr) *out = lead;
    return 1;
  }
  if (lead < 0xC0 || lead >= 0xFE) return 0;
  const int len = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
  uint32_t code = lead & (0x7Fu >> len);
  for (int j = 1; j < len; ++j) {
    // Checked byte by byte, so a terminator stops the walk here.
    if ((s[j] & 0xC0) != 0x80) return 0;
    code = code << 6 | (s[j] & 0x3Fu);
  }
  if (out != nullptr) *out = code;
  return len;
}

int utf32_to_utf8(uint32_t code, char* out) {
  int len;
  unsigned char mark;
  if (code < 0x80) {
    len = 1;
    mark = 0x00;
  } else if (code < 0x800) {
    len = 2;
    mark = 0xC0;
  } else if (code < 0x10000) {
    len = 3;
    mark = 0xE0;
  } else if (code < 0x200000) {
    len = 4;
    mark = 0xF0;
  } else if (code < 0x4000000) {
    len = 5;
    mark = 0xF8;
  } else if (code < 0x80000000) {
    len = 6;
    mark = 0xFC;
  } else
    return 0;
  if (out != nullptr) {
    unsigned char* d = reinterpret_cast<unsigned char*>(out);
    for (int j = len - 1; j > 0; --j) {
      d[j] = static_cast<unsigned char>(0x80 | (code & 0x3F));
      code >>= 6;
    }
    d[0] = static_cast<unsigned char>(mark | code);
  }
  return len;
}

int utf32_to_utf16(uint32_t code, uint16_t* out) {
  if (code <= 0xFFFF) {
    if (out != nullptr) out[0] = static_cast<uint16_t>(code);
    return 1;
  }
  if (code > 0xEFFFF) return 0;
  code -= 0x10000;
  if (out != nullptr) {
    out[0] = static_cast<uint16_t>(0xD800 | (code >> 10));
    out[1] = static_cast<uint16_t>(0xDC00 | (code & 0x3FF));
  }
  return 2;
}

int utf16_to_utf32(const uint16_t* src, uint32_t* out) {
  if (src == nullptr) return 0;
  const uint32_t u = src[0];
  if (u < 0xD800 || u > 0xDFFF) {
    if (out != nullptr) *out = u;
    return 1;
  }
  if (u >= 0xDC00) return 0;
  const uint32_t v = src[1];  // the terminator (0) is no low surrogate
  if (v < 0xDC00 || v > 0xDFFF) return 0;
  if (out != nullptr) *out = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
  return 2;
}

namespace {

// A zero-terminated text decoded character by character and encoded into
// `out` (counted only when null), with the terminator; 0 for a text with a
// character either side cannot take. Checked whole before anything is
// written: a text that fails gives just the terminator, so a buffer sized by
// the counting pass (0 + 1) is never overrun.
template <typename In, typename Out>
int convert_string(const In* text, Out* out, int (*decode)(const In*, uint32_t*),
                   int (*encode)(uint32_t, Out*)) {
  if (text == nullptr) return 0;
  if (out != nullptr && convert_string<In, Out>(text, nullptr, decode, encode) == 0) {
    out[0] = 0;
    return 0;
  }
  int units = 0;
  for (const In* p = text; *p;) {
    uint32_t code = 0;
    const int len = decode(p, &code);
    if (len == 0) return 0;
    const int k = encode(code, out ? out + units : nullptr);
    if (k == 0) return 0;
    units += k;
    p += len;
  }
  if (out != nullptr) out[units] = 0;
  return units;
}

}  // namespace

int utf8_str_To_utf16_str(const char* text, uint16_t* out) {
  return convert_string(text, out, utf8_to_utf32, utf32_to_utf16);
}

int utf16_str_to_utf8_str(const uint16_t* text, char* out) {
  return convert_string(text, out, utf16_to_utf32, utf32_to_utf8);
}

int utf8_to_utf16(const char* src, uint32_t* length, uint16_t* out, uint32_t* outCount) {
  if (src == nullptr || length == nullptr || out == nullptr || outCount == nullptr) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  const uint32_t n = *length;
  uint32_t i = 0, units = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c > 0xEF) {
      // 4-byte and invalid leads: the byte is skipped.
      QZSingleton<QZLog>::get_instance().debug(" ... utf8_to_utf16() error!/n");
      i += 1;
      continue;
    }
    const Utf8Step step = utf8_step(s + i, c < 0x80 ? 1 : c <= 0xDF ? 2 : 3, n - i);
    if (step.kind == Utf8Step::kCut) break;  // cut at the end of the input
    out[units++] = static_cast<uint16_t>(step.code);
    i += static_cast<uint32_t>(step.bytes);
  }
  *length = i;
  *outCount = units;
  return static_cast<int>(units);
}

int utf16_to_utf8(const uint16_t* src, uint32_t* length, char* out, int* outCount) {
  if (src == nullptr || length == nullptr || out == nullptr || outCount == nullptr) return 0;
  const uint32_t units = *length / 2;
  unsigned char* d = reinterpret_cast<unsigned char*>(out);
  uint32_t bytes = 0;
  for (uint32_t i = 0; i < units; ++i) {
    const uint32_t v = src[i];
    const unsigned int need = utf8_bmp_length(v);
    put_utf8_bmp(v, need, d + bytes);
    bytes += need;
  }
  *length = units * 2;
  *outCount = static_cast<int>(bytes);
  return static_cast<int>(bytes);
}

int UTF82UniCode(const char* src, int length, wchar_t* dst, int* count) {
  if (src == nullptr || count == nullptr) return -1;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  const size_t n = length < 0 ? std::strlen(src) + 1 : static_cast<size_t>(length);
  const int capacity = *count;
  int chars = 0;
  for (size_t i = 0; i < n;) {
    if (dst != nullptr && chars >= capacity) {
      *count = chars;
      return 1;
    }
    const unsigned char lead = s[i];
    size_t need;
    if (lead < 0x80)
      need = 1;
    else if ((lead & 0xE0) == 0xC0)
      need = 2;
    else if ((lead & 0xF0) == 0xE0)
      need = 3;
    else
      return -1;
    // Cut by the length, or by a byte that does not continue it (the
    // terminator among them).
    const Utf8Step step = utf8_step(s + i, need, n - i);
    if (step.kind != Utf8Step::kWhole) return -1;
    if (dst != nullptr) dst[chars] = static_cast<wchar_t>(step.code);
    ++chars;
    i += need;
  }
  *count = chars;
  return 0;
}

int UniCode2UTF8(const uint32_t* src, int count, char* dst, int* length) {
  if (src == nullptr || length == nullptr) return -1;
  size_t n;
  if (count < 0) {
    n = 0;
    while (src[n] != 0) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(count);
  }
  const int capacity = *length;
  int bytes = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = src[i] & 0xFFFF;
    const int need = static_cast<int>(utf8_bmp_length(v));
    if (dst != nullptr) {
      if (bytes >= capacity || bytes + need > capacity) {
        *length = bytes;
        return 1;
      }
      put_utf8_bmp(v, static_cast<unsigned int>(need),
                   reinterpret_cast<unsigned char*>(dst + bytes));
    }
    bytes += need;
  }
  *length = bytes;
  return 0;
}
