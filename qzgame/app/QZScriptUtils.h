#pragma once
// Small native helpers for the scripts: LuaJIT has doubles only, no bit
// operations and no digests. The game module exposes each under its name.
#include <string>

#include "platform/engine/Types.h"

// Colour 0xRRGGBB as the engine's RGB triple.
engine::Color3B toColor3B(int colour);

// Shifts count by count mod 256: bitLeft gives 0 for shifts of 32 and more,
// bitRight shifts arithmetically and treats 32 to 255 as 31.
int bitLeft(int value, int count);
int bitRight(int value, int count);
int bitAnd(int a, int b);
int bitOr(int a, int b);
int bitNot(int a);

// Fields of width 1 to 8 bits packed little-endian (bit 0 of byte 0 first)
// in a byte string of `length` bytes; field `index` covers bits
// width * index to width * (index + 1) - 1. A field that does not lie
// wholly inside the string reads 0 and is not written (setStringBit then
// returns 0). No byte outside the string is touched.
unsigned char getStringBit(const unsigned char* bytes, unsigned int length, unsigned int width,
                           unsigned int index);
int setStringBit(unsigned char* bytes, unsigned int length, unsigned int width, unsigned int index,
                 unsigned char value);

// `length` bytes from `data` as a text, zero bytes included. A null pointer
// or a length of 0 gives the empty text, a negative length too (logged).
std::string dataToString(const void* data, int length);

// The MD5 digest of `length` bytes as 32 lower-case hexadecimal characters
// (a negative length counts as 0, logged).
std::string toMD5(const void* bytes, int length);

// Does nothing: a place for a native breakpoint the scripts can reach.
void BreakPoint(const char* text);
