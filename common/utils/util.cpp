/*
 * Small, mostly independent helpers that build on each other in layers: the allocation wrappers
 * share one rounding step, the hexadecimal readers grow from one digit to eight, and the nearest
 * power of two is chosen between the lower and the upper search. Text functions edit the caller's
 * buffer, return a pointer into it, or allocate through qz_calloc. The writable state kept here
 * between calls is two thread-local buffers, so threads do not disturb each other's text. The one
 * pairing to preserve is the scrambler: decryption must undo the encryption steps in reverse order
 * with the same key.
 */
#include "common/utils/util.h"

#include "common/log/QZLog.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Counts the terminator, hence the limit of 4,095 characters. format_string and replace_string
// each have their own buffer of this size per thread, so neither overwrites the other's text.
const int kSharedBufferSize = 4096;

// Rounds a size up to a multiple of 4; false for negative sizes and overflow.
bool round4(long long size, size_t& out) {
  if (size < 0) return false;
  const unsigned long long r = (static_cast<unsigned long long>(size) + 3) & ~3ULL;
  // INT_MAX rounds up to 2^31, one more than an int holds, and is still accepted because the
  // result is a size_t.
  if (r > static_cast<unsigned long long>(INT_MAX) + 1) return false;
  out = static_cast<size_t>(r);
  return true;
}

}  // namespace

void* qz_malloc(int size) {
  size_t n;
  if (!round4(size, n)) return nullptr;
  return std::malloc(n);
}

void* qz_calloc(int count, int size) {
  size_t n;
  if (!round4(count, n) || size < 0) return nullptr;
  // The element count is what gets rounded, not the byte total: 5 elements of 4 bytes reserve 8
  // elements, 32 bytes.
  return std::calloc(n, static_cast<size_t>(size));
}

void* qz_realloc(void* block, int size) {
  size_t n;
  // A negative size returns before realloc runs, so the old block stays valid and still belongs to
  // the caller.
  if (!round4(size, n)) return nullptr;
  return std::realloc(block, n);
}

int calc_align(int value, unsigned char alignment) {
  if (alignment == 0) return value;
  // Adding alignment - 1 and clearing the low bits works for powers of two only: 13 with alignment
  // 8 gives 20, then 16.
  return static_cast<int>((static_cast<unsigned>(value) + alignment - 1) &
                          ~(static_cast<unsigned>(alignment) - 1));
}

double qz_round(double x, int digits) {
  const double f = std::pow(10.0, digits);
  double s = x * f;
  // When scaling overflows, x is returned as it came instead of an infinity.
  if (std::isinf(s) || std::isnan(s)) return x;
  const bool negative = s < 0;
  // Working on the magnitude makes halves go away from zero on both sides: -2.5 becomes 2.5, then
  // 3, then -3.
  if (negative) s = -s;
  double c = std::ceil(s);
  // The margin above 0.5 absorbs binary error: 1.005 * 100 is slightly below 100.5, yet the
  // distance to 101 stays under the limit, so two digits give 1.01.
  if (c - s > 0.50000000001) c -= 1;
  return (negative ? -c : c) / f;
}

bool is_power2(int v) {
  // The sign test comes first, so v - 1 is never computed for the smallest int, where it would
  // overflow.
  return v >= 0 && (v & (v - 1)) == 0;
}

bool is_power4(int v) {
  // The mask keeps the even-numbered bits, where powers of four lie: 16 is bit 4 and passes, 8 is
  // bit 3 and fails.
  return v > 0 && (v & (v - 1)) == 0 && (v & 0x55555555) != 0;
}

int next_pow2(int v) {
  // Above 2^30 the next power would be 2^31, which does not fit an int.
  if (v < 1 || v > (1 << 30)) return 0;
  unsigned p = 1;
  while (p < static_cast<unsigned>(v)) p <<= 1;
  return static_cast<int>(p);
}

int pre_pow2(int v) {
  if (v < 1) return 0;
  // Unsigned, so doubling 2^30 gives 2^31, which compares above any int and ends the loop without
  // signed overflow.
  unsigned p = 1;
  while ((p << 1) != 0 && (p << 1) <= static_cast<unsigned>(v)) p <<= 1;
  return static_cast<int>(p);
}

int near_pow2(int v) {
  if (is_power2(v)) return v;
  const int lower = pre_pow2(v);
  const int upper = next_pow2(v);
  // Above 2^30 there is no upper candidate, so the lower one wins. Negative values have neither
  // and give 0.
  if (upper == 0) return lower;
  if (lower == 0) return upper;
  // The strict comparison sends ties upward: 6 lies 2 from both 4 and 8 and gives 8, while 5 gives
  // 4.
  return (upper - v > v - lower) ? lower : upper;
}

bool is_odd_number(int v) {
  return (v & 1) != 0;
}

bool is_big_endian() {
  return false;
}

unsigned char reverse_char(unsigned char b) {
  unsigned char r = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (1u << i)) r |= static_cast<unsigned char>(0x80u >> i);
  return r;
}

int reverse_int(int v) {
  // Shifting the unsigned copy brings in zeros, where a negative int would smear its sign:
  // 0x12345678 becomes 0x78563412.
  const uint32_t u = static_cast<uint32_t>(v);
  return static_cast<int>((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

unsigned bin_to_gray(unsigned v) {
  return v ^ (v >> 1);
}

unsigned gray_to_bin(unsigned g) {
  // Each pass doubles the number of higher bits folded into a bit, so five passes cover 32. Gray 7
  // goes to 4, then 5, and stays 5, undoing bin_to_gray(5).
  for (unsigned shift = 1; shift < 32; shift <<= 1) g ^= g >> shift;
  return g;
}

char V2H(int v) {
  if (v >= 0 && v <= 9) return static_cast<char>('0' + v);
  if (v >= 10 && v <= 15) return static_cast<char>('A' + v - 10);
  return '0';
}

unsigned char H2V(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 55);
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 87);
  return static_cast<unsigned char>(c - 48);
}

unsigned char H2B(const char* p) {
  return static_cast<unsigned char>(16 * H2V(p[0]) + H2V(p[1]));
}

uint16_t H2W(const char* p) {
  return static_cast<uint16_t>(256 * H2B(p) + H2B(p + 2));
}

uint32_t H2DW(const char* p) {
  return (static_cast<uint32_t>(H2W(p)) << 16) + H2W(p + 4);
}

unsigned HEX2BIN(const char* text, unsigned length, char* out, unsigned capacity) {
  if (text == nullptr || out == nullptr) return 0;
  if (length == static_cast<unsigned>(-1)) length = static_cast<unsigned>(std::strlen(text));
  // An odd last digit is dropped: "ABC" yields the single byte 0xAB.
  unsigned limit = length / 2;
  if (limit > capacity) limit = capacity;
  unsigned n = 0;
  for (; n < limit; ++n) {
    const unsigned char a = static_cast<unsigned char>(text[2 * n]);
    const unsigned char b = static_cast<unsigned char>(text[2 * n + 1]);
    if (!std::isxdigit(a) || !std::isxdigit(b)) break;
    out[n] = static_cast<char>(H2B(text + 2 * n));
  }
  return n;
}

// out must hold 2 * length bytes; the high half of each byte comes first, so 0x1F gives "1F".
void bin_to_hex(char* out, const char* data, int length) {
  static const char digits[] = "0123456789ABCDEF";
  if (out == nullptr || data == nullptr) return;
  for (int i = 0; i < length; ++i) {
    const unsigned char b = static_cast<unsigned char>(data[i]);
    out[2 * i] = digits[b >> 4];
    out[2 * i + 1] = digits[b & 15];
  }
}

void hex_to_bin(char* out, const char* text, int length) {
  if (out == nullptr || text == nullptr || length <= 0 || (length & 1) != 0) return;
  auto value = [](char c) { return (c >= '0' && c <= '9') ? c - '0' : c - 55; };
  // Byte i is written after digits 2i and 2i + 1 are read, and later digits lie further on, so out
  // may be the same buffer as text.
  for (int i = 0; i < length / 2; ++i)
    out[i] = static_cast<char>(value(text[2 * i]) * 16 + value(text[2 * i + 1]));
}

unsigned atoix(const char* text, int length) {
  if (text == nullptr) return 0;
  char copy[32];
  // The whole text is measured even when a length is given, so it must be NUL-terminated.
  const size_t available = std::strlen(text);
  size_t n = (length < 0 || static_cast<size_t>(length) > available) ? available
                                                                     : static_cast<size_t>(length);
  if (n > 31) n = 31;
  std::memcpy(copy, text, n);
  copy[n] = 0;
  // The first letter decides the base: none means decimal, x means hexadecimal after it, another
  // letter means hexadecimal from the start. "10" gives 10, while "0x1A" and "1A" both give 26.
  size_t letter = 0;
  while (letter < n && !std::isalpha(static_cast<unsigned char>(copy[letter]))) ++letter;
  if (letter == n) return static_cast<unsigned>(std::atoi(copy));
  size_t from = (copy[letter] == 'x' || copy[letter] == 'X') ? letter + 1 : 0;
  unsigned value = 0;
  for (size_t i = from; i < n; ++i) value = value * 16 + H2V(copy[i]);
  return value;
}

int strcpy_var(char* buf, int size, const char* format, ...) {
  if (buf == nullptr || size < 2 || format == nullptr) {
    if (buf != nullptr && size > 0) buf[0] = 0;
    return 0;
  }
  va_list args;
  va_start(args, format);
  // The bound is size - 1, so the text holds at most size - 2 characters: 8 for a size of 10. The
  // result is the full formatted length, even when the text was cut.
  const int r = std::vsnprintf(buf, static_cast<size_t>(size - 1), format, args);
  va_end(args);
  return r;
}

int strcat_var(char* buf, int size, const char* format, ...) {
  if (buf == nullptr || size < 1 || format == nullptr) return 0;
  const size_t used = strnlen(buf, static_cast<size_t>(size));
  // Leaves at least one byte for the bound below, which would otherwise reach zero or wrap. An
  // unterminated buffer also stops here, since used then equals size.
  if (used + 1 >= static_cast<size_t>(size)) return 0;
  va_list args;
  va_start(args, format);
  const int r = std::vsnprintf(buf + used, static_cast<size_t>(size) - used - 1, format, args);
  va_end(args);
  return r;
}

char* format_string(const char* format, ...) {
  thread_local char scratch[kSharedBufferSize];
  // A null format therefore yields a new empty text, not null.
  scratch[0] = 0;
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(scratch, sizeof scratch, format, args);
    va_end(args);
  }
  const int n = static_cast<int>(std::strlen(scratch));
  char* out = static_cast<char*>(qz_calloc(n + 1, 1));
  if (out != nullptr) std::memcpy(out, scratch, static_cast<size_t>(n) + 1);
  return out;
}

int float_to_str(char* buf, int size, double v) {
  if (buf == nullptr || size < 2) return 0;
  strcpy_var(buf, size, "%lf", v);
  const int n = static_cast<int>(std::strlen(buf));
  // Without a point the zeros are significant, so they are kept. With one, 2.500000 becomes 2.5
  // and 3.000000 becomes 3.
  if (std::strchr(buf, '.') != nullptr) {
    int end = n;
    while (end > 0 && buf[end - 1] == '0') --end;
    if (end > 0 && buf[end - 1] == '.') --end;
    buf[end] = 0;
  }
  return n;
}

bool is_all_digit(const char* text, int count) {
  if (text == nullptr || text[0] == 0) return false;
  // The sign is passed over before counting, so count covers the characters after it: "-12" goes
  // with 2.
  if (*text == '-' || *text == '+') ++text;
  for (int i = 0; i < count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

char* wchar_to_char(const wchar_t* text) {
  if (text == nullptr || text[0] == 0) return nullptr;
  // The first pass only measures, under the current C locale; a character that the locale cannot
  // express gives -1 and so null.
  const size_t n = std::wcstombs(nullptr, text, 0);
  if (n == static_cast<size_t>(-1) || n >= INT_MAX) return nullptr;
  char* out = static_cast<char*>(qz_calloc(static_cast<int>(n + 1), 1));
  if (out != nullptr) std::wcstombs(out, text, n + 1);
  return out;
}

wchar_t* char_to_wchar(const char* text) {
  if (text == nullptr || text[0] == 0) return nullptr;
  const size_t n = std::mbstowcs(nullptr, text, 0);
  if (n == static_cast<size_t>(-1) || n >= INT_MAX / sizeof(wchar_t)) return nullptr;
  wchar_t* out = static_cast<wchar_t*>(qz_calloc(static_cast<int>(n + 1), sizeof(wchar_t)));
  if (out != nullptr) std::mbstowcs(out, text, n + 1);
  return out;
}

char* trim_space(char* text) {
  if (text == nullptr) return nullptr;
  bool quoted = false;
  char* to = text;
  for (char* from = text; *from != 0; ++from) {
    // Either quote character flips the same flag, and the quotes themselves are kept: a 'b c' d
    // becomes a'b c'd.
    if (*from == '\'' || *from == '"') quoted = !quoted;
    if (!quoted && std::isspace(static_cast<unsigned char>(*from))) continue;
    *to++ = *from;
  }
  *to = 0;
  return text;
}

void rigth_trim(char* text, int length) {
  if (text == nullptr || length <= 0) return;
  int end = static_cast<int>(strnlen(text, static_cast<size_t>(length)));
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  // A text longer than length is cut there, so the buffer needs length + 1 bytes when no
  // terminator comes earlier.
  text[end] = 0;
}

const char* left_trim(const char* text, int length) {
  if (text == nullptr) return nullptr;
  int i = 0;
  while (i < length && text[i] != 0 && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return text + i;
}

int get_token_count(const char* text, char separator) {
  if (text == nullptr) return 0;
  // A zero separator counts every character as a token. Otherwise empty tokens count too: "a,,b"
  // gives 3 and an empty text gives 1.
  if (separator == 0) return static_cast<int>(std::strlen(text));
  int count = 1;
  for (const char* p = text; *p != 0; ++p)
    if (*p == separator) ++count;
  return count;
}

const char* replace_string(const char* text, const char* pattern, const char* replacement) {
  // Filled while text is still being read, so text must not be a pointer returned by an earlier
  // call on this thread.
  thread_local char result[kSharedBufferSize];
  if (text == nullptr || pattern == nullptr || pattern[0] == 0) return text;
  if (replacement == nullptr) replacement = "";
  const char* hit = std::strstr(text, pattern);
  if (hit == nullptr) return text;
  const size_t plen = std::strlen(pattern);
  const size_t rlen = std::strlen(replacement);
  size_t used = 0;
  const char* from = text;
  while (hit != nullptr) {
    const size_t head = static_cast<size_t>(hit - from);
    // Leaving with hit still set is how the check after the loop learns that the result did not
    // fit.
    if (used + head + rlen >= sizeof result) break;
    std::memcpy(result + used, from, head);
    used += head;
    std::memcpy(result + used, replacement, rlen);
    used += rlen;
    // The search goes on in the source, so a replacement that contains the pattern is not replaced
    // again.
    from = hit + plen;
    hit = std::strstr(from, pattern);
  }
  const size_t tail = std::strlen(from);
  if (hit != nullptr || used + tail >= sizeof result) {
    QZSingleton<QZLog>::get_instance().warn(
        " ... replace_string: result longer than %d bytes, text left unchanged.",
        kSharedBufferSize - 1);
    return text;
  }
  std::memcpy(result + used, from, tail + 1);
  return result;
}

int skip_remark(const char* source, const char* target) {
  FILE* in = source ? std::fopen(source, "rb") : nullptr;
  if (in == nullptr) {
    std::fprintf(stderr, "can't open source file %s \n", source ? source : "");
    return -1;
  }
  // Opening truncates the target, so it must not be the source file.
  FILE* out = target ? std::fopen(target, "wb") : nullptr;
  if (out == nullptr) {
    std::fprintf(stderr, "can't create destination file %s \n", target ? target : "");
    std::fclose(in);
    return -1;
  }
  // One character is held back, so that a comment's first '/' can be
  // dropped once the second character shows what it starts.
  int held = ' ';
  int before = 0;  // the character before the held one
  bool in_string = false;
  enum { CODE, LINE, BLOCK } state = CODE;
  int c;
  while ((c = std::fgetc(in)) != EOF) {
    if (state == LINE) {
      if (c == '\n') {
        state = CODE;
        // The newline that ends a line comment is kept, so the following line stays separate.
        held = c;
        before = 0;
      }
      continue;
    }
    if (state == BLOCK) {
      if (held == '*' && c == '/') {
        state = CODE;
        held = ' ';
        before = 0;
      } else {
        held = c;
      }
      continue;
    }
    if (!in_string && held == '/' && c == '/') {
      state = LINE;
      held = 0;
      continue;
    }
    if (!in_string && held == '/' && c == '*') {
      state = BLOCK;
      held = 0;
      continue;
    }
    // The quote is judged as it leaves held, when both neighbours are known; a quote between
    // apostrophes is a character constant and opens no string.
    if (held == '"' && !(before == '\'' && c == '\'')) in_string = !in_string;
    if (held != 0) std::fputc(held, out);
    before = held;
    held = c;
  }
  // Writes the last held character; a file that ends inside a comment has none to write.
  if (state == CODE && held != 0) std::fputc(held, out);
  std::fclose(in);
  std::fclose(out);
  return 0;
}

namespace {

// Its own inverse, which is why both directions use it; with an odd length the last byte stays in
// place.
void swap_pairs(char* s, size_t n) {
  for (size_t i = 0; i + 1 < n; i += 2) {
    const char t = s[i];
    s[i] = s[i + 1];
    s[i + 1] = t;
  }
}

void mix_with_key(char* out, const char* in, size_t n, const char* key, size_t m) {
  size_t j = 0;
  for (size_t i = 0; i < n; ++i) {
    // XOR of equal bytes would give zero and end the text early, so such a byte is kept. Decoding
    // stays unambiguous, because only a zero byte could otherwise turn into the key byte. With key
    // 'k' (0x6B), 'a' (0x61) gives 0x0A and back, and 'k' stays 'k'.
    out[i] = (in[i] == key[j]) ? key[j] : static_cast<char>(in[i] ^ key[j]);
    j = (j + 1 == m) ? 0 : j + 1;
  }
}

}  // namespace

void string_encrypt(char* out, const char* text, const char* key) {
  if (out == nullptr) return;
  if (text == nullptr) {
    out[0] = 0;
    return;
  }
  const size_t n = std::strlen(text);
  const size_t m = key ? std::strlen(key) : 0;
  if (m == 0) {
    std::memmove(out, text, n + 1);
    return;
  }
  mix_with_key(out, text, n, key, m);
  // Swapping comes after mixing, so key positions follow the original order: "ab" with key "k"
  // gives 0x0A 0x09, stored as 0x09 0x0A.
  swap_pairs(out, n);
  out[n] = 0;
}

void string_decrypt(char* out, const char* text, const char* key) {
  if (out == nullptr) return;
  // Gives null and refused texts an empty result. It happens before text is read, so text must lie
  // in another buffer.
  out[0] = 0;
  if (text == nullptr) return;
  char work[256];
  const size_t n = strnlen(text, sizeof work);
  if (n >= sizeof work) {
    QZSingleton<QZLog>::get_instance().warn(
        " ... string_decrypt: text longer than %d bytes refused.",
        static_cast<int>(sizeof work - 1));
    return;
  }
  const size_t m = key ? std::strlen(key) : 0;
  if (m == 0) {
    std::memmove(out, text, n + 1);
    return;
  }
  std::memcpy(work, text, n);
  // Restores the original positions first, so that each byte meets the key byte it was mixed with.
  swap_pairs(work, n);
  mix_with_key(out, work, n, key, m);
  out[n] = 0;
}

// The cast to unsigned char matters here and in str_to_upper: bytes from 0x80 may be negative as
// char, which the character functions do not accept.
char* str_to_lower(char* text) {
  if (text != nullptr)
    for (char* p = text; *p != 0; ++p)
      *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return text;
}

char* str_to_upper(char* text) {
  if (text != nullptr)
    for (char* p = text; *p != 0; ++p)
      *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return text;
}

// Writes into the path itself, so a string literal must not be passed; the length stays the same
// and null comes back as null.
char* internal_path(char* path) {
  if (path != nullptr)
    for (char* p = path; *p != 0; ++p)
      if (*p == '\\') *p = '/';
  return path;
}
