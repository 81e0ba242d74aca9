#pragma once
// Conversions among GBK (code page 936), UTF-8, UTF-16 and wide-character
// arrays (one code point per wchar_t, 32 bits here).
//
// Conventions of the functions that take a length or a count:
//  - a length of -1 (as unsigned: 0xFFFFFFFF) means up to and including the
//    terminating NUL, so the terminator is converted too;
//  - a null destination asks for a count only: nothing is written.
// The wide-array conversions produce and consume code points up to U+FFFF
// (the low 16 bits of wider values). Texts that a function allocates are
// released by the caller with free.
#include <cstdint>
#include <cwchar>

// Number of entries of the GBK table, and the table itself: the code point
// of the double-byte code (lead, trail) at
// (lead - 0x81) * 190 + (trail - 0x40), less 1 when trail >= 0x80.
extern const unsigned int g_uUnicodeSize;
extern const uint16_t g_uUnicodeTable[];

// Lead 0x81-0xFE and trail 0x40-0xFE other than 0x7F.
bool is_valid_gb2312(unsigned char lead, unsigned char trail);

// GBK to wide characters; returns the number of code points produced. A byte
// that starts no valid pair stands for itself (0x80 gives U+0080).
unsigned int gb2312_to_unicode(const char* src, unsigned int length, wchar_t* dst,
                               unsigned int capacity);

// Wide characters to GBK; returns the number of bytes produced. A character
// outside the table is skipped with a warning in the log.
unsigned int unicode_to_gb2312(const wchar_t* src, unsigned int count, char* dst,
                               unsigned int capacity);

// New NUL-terminated texts, null on failure.
char* gbk_to_utf8(const char* text, int length);
char* utf8_to_gbk(const char* text, int length);

// UTF-8 (1 to 3 bytes per character) to wide characters; a sequence cut by
// the length or the terminator ends the conversion. A sequence broken by a
// byte that is no continuation byte gives U+FFFD, and that byte is read
// afresh. A zero follows the code points when the count is below the
// capacity.
unsigned int utf8_to_unicode(const char* src, unsigned int length, wchar_t* dst,
                             unsigned int capacity);

// Wide characters to UTF-8 (low 16 bits, 1 to 3 bytes); stops before a
// character that does not fit. A zero byte follows when the count is below
// the capacity.
unsigned int unicode_to_utf8(const wchar_t* src, unsigned int count, char* dst,
                             unsigned int capacity);

// True when the text is well-formed multi-byte UTF-8 with at least one byte
// of 0x80 or above (plain ASCII gives false).
bool is_utf8_string(const char* text);

// Single code points in the extended UTF-8 forms of up to 6 bytes.
int utf8_to_utf32(const char* src, uint32_t* out);
int utf32_to_utf8(uint32_t code, char* out);
int utf32_to_utf16(uint32_t code, uint16_t* out);
int utf16_to_utf32(const uint16_t* src, uint32_t* out);

// Whole NUL-terminated texts; the result counts units without the
// terminator, 0 when any sequence fails. A null out counts only.
int utf8_str_To_utf16_str(const char* text, uint16_t* out);
int utf16_str_to_utf8_str(const uint16_t* text, char* out);

// Buffers with counts. *length is the input in bytes on entry and the bytes
// consumed on return. A broken sequence becomes U+FFFD as in utf8_to_unicode.
int utf8_to_utf16(const char* src, uint32_t* length, uint16_t* out, uint32_t* outCount);
int utf16_to_utf8(const uint16_t* src, uint32_t* length, char* out, int* outCount);

// Counting (null dst) or converting with *count as the capacity; returns 0
// when done, 1 when the capacity was reached first, -1 on a bad sequence (a
// lead that starts no 1- to 3-byte form, a sequence cut by the length or
// broken by a byte that does not continue it).
int UTF82UniCode(const char* src, int length, wchar_t* dst, int* count);
int UniCode2UTF8(const uint32_t* src, int count, char* dst, int* length);
