#pragma once
// Plain helpers of the foundation: memory, numbers, hexadecimal text,
// formatted text, trimming, a comment stripper and a reversible string
// scrambler. They report through their results, never through exceptions;
// a text that a function allocates is released by the caller with free().
#include <cstdint>
#include <cwchar>

// Memory. The size is raised to the next multiple of 4; release with free().
// Negative sizes, or sizes whose rounding overflows, give null.
void* qz_malloc(int size);
void* qz_calloc(int count, int size);
void* qz_realloc(void* block, int size);
// value rounded up to a multiple of alignment (a power of two, 1 to 128).
int calc_align(int value, unsigned char alignment);

// Numbers.
double qz_round(double x, int digits);  // halves away from zero
bool is_power2(int v);                  // 0 counts as a power of two
bool is_power4(int v);                  // 1, 4, 16, 64, ...
int next_pow2(int v);                   // 0 for v < 1 and v > 2^30
int pre_pow2(int v);                    // 0 for v < 1
int near_pow2(int v);                   // the higher one on a tie
bool is_odd_number(int v);
bool is_big_endian();                         // always false
unsigned char reverse_char(unsigned char b);  // bit order reversed
int reverse_int(int v);                       // byte order reversed
unsigned bin_to_gray(unsigned v);
unsigned gray_to_bin(unsigned g);

// Hexadecimal text.
char V2H(int v);                   // '0'-'9', 'A'-'F'; '0' above 15
unsigned char H2V(char c);         // no validation
unsigned char H2B(const char* p);  // two digits
uint16_t H2W(const char* p);       // four digits
uint32_t H2DW(const char* p);      // eight digits
// Digit pairs to bytes, at most min(length / 2, capacity), stopping at the
// first pair that is not two hex digits; length (unsigned)-1 means strlen.
unsigned HEX2BIN(const char* text, unsigned length, char* out, unsigned capacity);
void bin_to_hex(char* out, const char* data, int length);  // no terminator
void hex_to_bin(char* out, const char* text, int length);  // upper-case digits
// A decimal number, or a hexadecimal one ("0x1A", "1A", "ff"); length -1
// means the whole text. At most 31 characters are looked at.
unsigned atoix(const char* text, int length);

// Formatted and plain text.
int strcpy_var(char* buf, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int strcat_var(char* buf, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// A new text (cut at 4,095 characters); the caller frees it.
char* format_string(const char* format, ...) __attribute__((format(printf, 1, 2)));
int float_to_str(char* buf, int size, double v);
bool is_all_digit(const char* text, int count);
char* wchar_to_char(const wchar_t* text);  // new text, or null
wchar_t* char_to_wchar(const char* text);  // new text, or null
char* trim_space(char* text);              // white space outside quotes removed
void rigth_trim(char* text, int length);
// The first character within length that is not white space (the text is
// not changed); null for a null text.
const char* left_trim(const char* text, int length);
int get_token_count(const char* text, char separator);
// text itself when the pattern does not occur, is empty, or the result
// would exceed 4,095 bytes (with a log line); otherwise a buffer of the
// calling thread, valid until its next call.
const char* replace_string(const char* text, const char* pattern, const char* replacement);

// Copies a source text to a target without its // and /* */ comments.
// 0, or -1 when a file cannot be opened.
int skip_remark(const char* source, const char* target);

// Reversible scrambler; the output has the text's length plus a NUL. An empty
// key copies the text unchanged. string_decrypt refuses texts over 255 bytes
// (empty output and a log line).
void string_encrypt(char* out, const char* text, const char* key);
void string_decrypt(char* out, const char* text, const char* key);

// Case and separators, in place.
char* str_to_lower(char* text);
char* str_to_upper(char* text);
char* internal_path(char* path);  // every '\' becomes '/'
