/*
 * Stateless helpers for colours, 32-bit operations, packed bit fields, byte texts and digests.
 * getStringBit and setStringBit both let placeField locate and bounds-check the field, then work
 * on a 16-bit word built from two neighbouring bytes, since a field of at most 8 bits never spans
 * more.
 */
#include "qzgame/app/QZScriptUtils.h"

#include <cstdint>

#include "common/encrypt/md5.h"
#include "common/log/QZLog.h"

engine::Color3B toColor3B(int colour) {
  const uint32_t c = static_cast<uint32_t>(colour);
  // Bits above the lowest 24 are ignored: 0x01FF8000 gives 255, 128, 0.
  return engine::Color3B((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

int bitLeft(int value, int count) {
  const unsigned int shift = static_cast<unsigned int>(count) & 0xFF;
  // C++ leaves shifts by 32 or more undefined, so they are answered here. A count of -1 becomes
  // 255 and gives 0.
  if (shift >= 32) return 0;
  return static_cast<int>(static_cast<uint32_t>(value) << shift);
}

int bitRight(int value, int count) {
  unsigned int shift = static_cast<unsigned int>(count) & 0xFF;
  // At 31 only copies of the sign remain: -8 shifted by 40 gives -1, and 8 gives 0.
  if (shift > 31) shift = 31;
  return value >> shift;  // arithmetic on every compiler we build with
}

int bitAnd(int a, int b) {
  return a & b;
}
int bitOr(int a, int b) {
  return a | b;
}
int bitNot(int a) {
  return ~a;
}

namespace {

// Where a field lies: its first bit and the bytes holding its first and last
// bit. In 64 bits so that a large index cannot wrap past the length check.
struct FieldPlace {
  uint64_t firstBit;
  uint64_t firstByte;
  uint64_t lastByte;
};

bool placeField(unsigned int length, unsigned int width, unsigned int index, FieldPlace* place) {
  // A width of 0 wraps to a huge number, so one comparison refuses both 0 and widths above 8.
  if (width - 1u > 7u) return false;
  place->firstBit = static_cast<uint64_t>(width) * index;
  place->firstByte = place->firstBit / 8;
  // Width 3 and index 5 give first bit 15, first byte 1 and last byte 17 / 8 = 2.
  place->lastByte = (place->firstBit + width - 1) / 8;
  return place->firstByte < length && place->lastByte < length;
}

}  // namespace

unsigned char getStringBit(const unsigned char* bytes, unsigned int length, unsigned int width,
                           unsigned int index) {
  FieldPlace place;
  if (!bytes || !placeField(length, width, index, &place)) return 0;
  const unsigned int low = bytes[place.firstByte];
  const unsigned int high = bytes[place.lastByte];
  // For a field inside one byte, high repeats low, and the mask below drops the copy.
  const unsigned int word = (high << 8) | low;
  return static_cast<unsigned char>((word >> (place.firstBit % 8)) & ((1u << width) - 1u));
}

int setStringBit(unsigned char* bytes, unsigned int length, unsigned int width, unsigned int index,
                 unsigned char value) {
  FieldPlace place;
  if (!bytes || !placeField(length, width, index, &place)) return 0;
  const unsigned int shift = place.firstBit % 8;
  const unsigned int fieldMask = (1u << width) - 1u;
  const unsigned int mask = fieldMask << shift;
  // In the last byte there is no neighbour to load, and placeField has already ensured that the
  // field ends there.
  const bool hasNext = place.firstByte + 1 < length;
  unsigned int word = bytes[place.firstByte];
  if (hasNext) word |= static_cast<unsigned int>(bytes[place.firstByte + 1]) << 8;
  // Writing 5 at width 3 and index 5 uses shift 7 and mask 0x380. The value becomes 0x280, which
  // sets the top bit of byte 1 and puts 10 in the low two bits of byte 2.
  word = (word & ~mask) | ((value & fieldMask) << shift);
  bytes[place.firstByte] = static_cast<unsigned char>(word & 0xFF);
  if (hasNext) bytes[place.firstByte + 1] = static_cast<unsigned char>(word >> 8);
  return 1;
}

std::string dataToString(const void* data, int length) {
  if (length < 0) {
    QZSingleton<QZLog>::get_instance().error(" ... dataToString: negative length %d", length);
    return std::string();
  }
  if (!data || length == 0) return std::string();
  return std::string(static_cast<const char*>(data), static_cast<size_t>(length));
}

std::string toMD5(const void* bytes, int length) {
  if (length < 0) {
    QZSingleton<QZLog>::get_instance().error(" ... toMD5: negative length %d", length);
    length = 0;
  }
  static const unsigned char kNone = 0;
  if (!bytes) {
    // A null pointer gives the digest of the empty message, whatever the length says.
    bytes = &kNone;
    length = 0;
  }
  char out[33];
  MD5Encode(out, bytes, static_cast<unsigned int>(length));
  return std::string(out, 32);
}

void BreakPoint(const char* text) {
  (void)text;
}
