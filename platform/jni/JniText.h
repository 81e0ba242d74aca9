// Text conversion between the engine's UTF-8 and Java's texts, as pure
// functions (no Java machine needed). Java hands texts to native code as
// UTF-16 (GetStringChars) or as "modified UTF-8" (GetStringUTFChars: U+0000
// as C0 80, every character above U+FFFF as two three-byte surrogates);
// NewStringUTF reads the same modified form, so a four-byte UTF-8 sequence
// given to it becomes garbage. The bridge therefore converts through UTF-16.
//
// Invalid input never stops a conversion: each ill-formed sequence (a stray
// continuation byte, a truncated or overlong sequence, an encoded surrogate,
// a value above U+10FFFF, a lone surrogate in UTF-16) becomes one U+FFFD.
#pragma once

#include <cstddef>
#include <string>

namespace engine {
namespace jnitext {

constexpr char16_t kReplacement = 0xFFFD;

// Standard UTF-8 (what the engine keeps) to UTF-16.
std::u16string utf8ToUtf16(const char* szText, size_t nLen);
// UTF-16 to standard UTF-8; a lone surrogate gives U+FFFD.
std::string utf16ToUtf8(const char16_t* pText, size_t nLen);

// Java's modified UTF-8 to UTF-16: C0 80 is U+0000, encoded surrogates
// are kept as the UTF-16 units they stand for (paired or not, as Java does).
std::u16string modifiedUtf8ToUtf16(const char* szText, size_t nLen);
// UTF-16 to modified UTF-8 (every unit on its own: U+0000 as C0 80,
// surrogates as three bytes each).
std::string utf16ToModifiedUtf8(const char16_t* pText, size_t nLen);

}  // namespace jnitext
}  // namespace engine
