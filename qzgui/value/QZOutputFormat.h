#pragma once
// The caption format of a progress bar, given by scripts: literal text,
// "%%" and at most two integer conversions (d, i or u, with flags and a
// width of up to three digits; no "*", precision or length modifier), of
// at most 259 bytes. The first conversion prints the value, the second the
// maximum, each converted to an unsigned integer that saturates (negative
// and NaN give 0; a signed conversion stops at the largest int).
#include <cstddef>

namespace QZGUI {

class QZOutputFormat {
 public:
  static constexpr size_t kMaxLength = 259;
  static constexpr int kMaxConversions = 2;
  static constexpr int kMaxWidthDigits = 3;

  // "%d/%d".
  QZOutputFormat();

  // Whether the text is such a format; the kinds (true: d or i) of its
  // conversions and their count are given back when it is.
  static bool check(const char* text, int* conversions, bool signedKinds[kMaxConversions]);

  // Takes the text when it is a format (true); otherwise keeps the
  // current one and logs a line (false). Null is refused.
  bool assign(const char* text);
  const char* c_str() const { return m_szFormat; }

  // The text for the value and the maximum, cut to the buffer.
  void print(char* buffer, size_t size, double value, double maximum) const;

 private:
  char m_szFormat[kMaxLength + 1];
  int m_nConversions;
  bool m_bSigned[kMaxConversions];
};

}  // namespace QZGUI
