/*
 * Checks, stores and prints a caption format that is known only at run time. assign lets a text
 * into m_szFormat only after check accepts it, and print relies on that when it passes the stored
 * text to snprintf with two unsigned arguments.
 */
#include "qzgui/value/QZOutputFormat.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "common/log/QZLog.h"

namespace QZGUI {

namespace {

bool isFlag(unsigned char c) {
  return c == '-' || c == '+' || c == ' ' || c == '0';  // '#' is undefined for d, i and u
}

bool isDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// The bounds are tested before the cast because converting an out-of-range double is undefined.
// With INT_MAX as top, 12.9 gives 12 and 3e9 gives 2147483647.
unsigned saturate(double v, double top) {
  if (!(v > 0)) return 0;  // negative and NaN
  if (v >= top) return static_cast<unsigned>(top);
  return static_cast<unsigned>(v);
}

}  // namespace

QZOutputFormat::QZOutputFormat() : m_nConversions(2), m_bSigned{true, true} {
  std::strcpy(m_szFormat, "%d/%d");
}

bool QZOutputFormat::check(const char* text, int* conversions, bool signedKinds[kMaxConversions]) {
  if (text == nullptr) return false;
  int count = 0;
  size_t i = 0;
  for (; text[i] != '\0'; ++i) {
    if (i >= kMaxLength) return false;
    if (text[i] != '%') continue;
    ++i;
    if (text[i] == '%') continue;
    while (isFlag(static_cast<unsigned char>(text[i]))) ++i;
    int digits = 0;
    while (isDigit(static_cast<unsigned char>(text[i]))) {
      // "%100d" passes and "%1000d" is refused.
      if (++digits > kMaxWidthDigits) return false;
      ++i;
    }
    char c = text[i];
    if (c != 'd' && c != 'i' && c != 'u') return false;  // also '*', '.', 'l', "%" at the end
    if (count == kMaxConversions) return false;
    signedKinds[count++] = c != 'u';
  }
  // A conversion moves i past the test at the loop's top: 258 plain characters and "%d" end at 260
  // and are refused here.
  if (i > kMaxLength) return false;
  *conversions = count;
  return true;
}

bool QZOutputFormat::assign(const char* text) {
  int count = 0;
  // check fills the kinds as it goes, even for a text it later refuses, so they go to a local
  // array first.
  bool kinds[kMaxConversions] = {false, false};
  if (!check(text, &count, kinds)) {
    QZSingleton<QZLog>::get_instance().error(
        " ... progress bar output format refused (only text, %%%% and two integer conversions)");
    return false;
  }
  // Fits, since check allows at most 259 bytes and the array has one more for the terminator.
  std::strcpy(m_szFormat, text);
  m_nConversions = count;
  for (int k = 0; k < kMaxConversions; ++k) m_bSigned[k] = kinds[k];
  return true;
}

void QZOutputFormat::print(char* buffer, size_t size, double value, double maximum) const {
  if (buffer == nullptr || size == 0) return;
  // Capped at INT_MAX for d and i, a value reads the same as int or unsigned. If the format has
  // fewer conversions, snprintf ignores the extra arguments.
  unsigned first = saturate(value, m_bSigned[0] ? INT_MAX : UINT_MAX);
  unsigned second = saturate(maximum, m_bSigned[1] ? INT_MAX : UINT_MAX);
  // The format was checked: at most two int-sized conversions.
  if (std::snprintf(buffer, size, m_szFormat, first, second) < 0) buffer[0] = '\0';
}

}  // namespace QZGUI
