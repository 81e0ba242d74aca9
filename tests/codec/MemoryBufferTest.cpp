/*
 * Checks a cursor over a block of memory that reads and writes little-endian numbers and
 * zero-terminated strings. Each read or write moves a shared position, so the order of calls
 * within a test matters. At the end of the block, operations are cut short instead of running
 * over: reads fill up with zeros or return less, and writes store what fits and report false.
 * Buffers made from const data refuse to write.
 */
#include "common/utils/MemoryBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(MemoryBuffer, NullDataAndEmptyVectorGiveSizeZero) {
  // The stated size of 100 is ignored for a null pointer, so later reads find nothing instead of
  // following the pointer.
  MemoryBuffer null(static_cast<void*>(nullptr), 100);
  EXPECT_EQ(null.get_size(), 0u);
  unsigned char out[4] = {9, 9, 9, 9};
  EXPECT_EQ(null.read(out, 4), 0u);
  EXPECT_EQ(null.read_uint(), 0u);
  EXPECT_EQ(null.read_string(), "");
  EXPECT_EQ(null.get_position(), 0u);
  // The marker survives, as a read of 0 bytes leaves the target untouched.
  EXPECT_EQ(out[0], 9);

  std::vector<unsigned char> empty;
  MemoryBuffer fromVector(empty);
  EXPECT_EQ(fromVector.get_size(), 0u);
  EXPECT_EQ(fromVector.read_int(), 0);
  EXPECT_FALSE(fromVector.write_byte(1));
  const std::vector<unsigned char> constEmpty;
  EXPECT_EQ(MemoryBuffer(constEmpty).get_size(), 0u);
}

// When a value runs over the end, the bytes present become its low part and the missing ones count
// as zero. Callers cannot tell this from a real value except by the position or size.
TEST(MemoryBuffer, ShortValuesReadAsZeroHighBytes) {
  const unsigned char two[] = {0x34, 0x12};
  MemoryBuffer a(static_cast<const void*>(two), 2);
  EXPECT_EQ(a.read_uint(), 0x1234u);
  EXPECT_EQ(a.get_position(), 2u);
  EXPECT_EQ(a.read_uint(), 0u);

  const unsigned char ff[] = {0xFF};
  // The same single byte 0xFF is -1 as a signed byte but 255 in the wider types, since their
  // missing high byte is zero and no sign is carried up.
  struct {
    int (*read)(MemoryBuffer&);
    int expected;
  } cases[] = {
      {[](MemoryBuffer& b) { return b.read_byte(); }, -1},
      {[](MemoryBuffer& b) { return int(b.read_ushort()); }, 0x00FF},
      {[](MemoryBuffer& b) { return int(b.read_short()); }, 0x00FF},
      {[](MemoryBuffer& b) { return int(b.read_int()); }, 0x00FF},
  };
  for (const auto& c : cases) {
    MemoryBuffer b(static_cast<const void*>(ff), 1);
    EXPECT_EQ(c.read(b), c.expected);
    EXPECT_EQ(b.get_position(), 1u);
  }

  const unsigned char le[] = {0x01, 0x02, 0x03, 0x84, 0xFE, 0xFF};
  MemoryBuffer b(static_cast<const void*>(le), sizeof(le));
  // The first byte is the lowest. The next two, FE FF, form 0xFFFE, which is -2 as a short.
  EXPECT_EQ(b.read_uint(), 0x84030201u);
  EXPECT_EQ(b.read_short(), -2);
}

TEST(MemoryBuffer, SeekAndCurrentPosition) {
  unsigned char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  MemoryBuffer b(data, sizeof(data));
  EXPECT_EQ(b.seek(4), 4u);
  EXPECT_EQ(*b.get_current_position(), 4);
  // A target behind the end is pulled back to the size, and the return value is the position
  // really reached.
  EXPECT_EQ(b.seek(1000), 10u);
  EXPECT_EQ(b.get_position(), 10u);
  unsigned char out[4];
  EXPECT_EQ(b.read(out, 4), 0u);
  b.seek(8);
  // Only bytes 8 and 9 remain, so the count returned is 2 and the rest of the target is not
  // filled.
  EXPECT_EQ(b.read(out, 4), 2u);
  EXPECT_EQ(out[1], 9);
}

TEST(MemoryBuffer, Strings) {
  const char block[] = "ab\0cde\0fgh";  // the last string has no zero before the end
  // Ten bytes leave out the literal's own terminator, so "fgh" is ended by the buffer's size
  // alone.
  MemoryBuffer b(static_cast<const void*>(block), 10);
  EXPECT_EQ(b.read_string(), "ab");
  std::string kept = "xy";
  // This form appends to the string it is given instead of replacing it.
  EXPECT_EQ(b.read_string(kept), 0);
  EXPECT_EQ(kept, "xycde");
  EXPECT_EQ(b.read_string(), "fgh");
  EXPECT_EQ(b.get_position(), 10u);
  EXPECT_EQ(b.read_string(), "");
}

TEST(MemoryBuffer, CharacterFieldIsBoundedByItsWidth) {
  // A 200-character name into a 128-byte field keeps 127 characters and the
  // next read starts behind the name's zero byte.
  std::vector<unsigned char> block(200, 'n');
  block.push_back(0);
  const char next[] = "next";
  block.insert(block.end(), next, next + 5);
  MemoryBuffer b(block);

  struct {
    char name[128];
    char guard[8];
  } field;
  std::memset(field.name, 0, sizeof(field.name));
  std::memset(field.guard, 'G', sizeof(field.guard));
  EXPECT_EQ(b.read_string(field.name), 0);
  // strnlen keeps the check itself inside the field should the terminator be missing.
  EXPECT_EQ(strnlen(field.name, sizeof(field.name)), 127u);
  EXPECT_EQ(field.guard[0], 'G');
  // All 200 characters and the zero are consumed although only 127 were kept; otherwise the next
  // read would begin inside the name.
  EXPECT_EQ(b.get_position(), 201u);

  char small[64] = {};
  b.read_string(small, sizeof(small));
  EXPECT_STREQ(small, "next");
  EXPECT_EQ(b.get_position(), b.get_size());
}

TEST(MemoryBuffer, WritesAreCutAtTheEnd) {
  unsigned char data[7] = {};
  MemoryBuffer b(data, sizeof(data));
  EXPECT_TRUE(b.write_ushort(0xBEEF));
  EXPECT_TRUE(b.write_short(-2));
  // The low bytes 44 33 22 are stored and 0x11 is lost. False therefore means incomplete, not
  // untouched, and the position still moves to the end.
  EXPECT_FALSE(b.write_uint(0x11223344));  // only 3 bytes left
  const unsigned char expected[] = {0xEF, 0xBE, 0xFE, 0xFF, 0x44, 0x33, 0x22};
  EXPECT_EQ(std::memcmp(data, expected, sizeof(data)), 0);
  EXPECT_EQ(b.get_position(), 7u);

  unsigned char text[8] = {};
  MemoryBuffer t(text, sizeof(text));
  EXPECT_TRUE(t.write_string("abc"));
  EXPECT_TRUE(t.write_byte(-1));
  // Three letters, their zero and the single byte: a string is written with its terminator.
  EXPECT_EQ(t.get_position(), 5u);
  // Five bytes are needed and three are left, so "lon" is stored without a terminator.
  EXPECT_FALSE(t.write_string("long"));
  EXPECT_EQ(std::memcmp(text, "abc\0\xFFlon", 8), 0);
}

TEST(MemoryBuffer, ReadOnlyBuffersStoreNothing) {
  unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The cast to const void* selects the read-only form, even though the array itself could be
  // changed.
  MemoryBuffer ro(static_cast<const void*>(data), sizeof(data));
  EXPECT_EQ(ro.write("zz", 2), 0u);
  EXPECT_FALSE(ro.write_byte(0));
  EXPECT_FALSE(ro.write_ushort(0));
  EXPECT_FALSE(ro.write_short(0));
  EXPECT_FALSE(ro.write_uint(0));
  EXPECT_FALSE(ro.write_int(0));
  EXPECT_FALSE(ro.write_string("x"));
  const std::vector<unsigned char> v(data, data + 8);
  MemoryBuffer roVector(v);
  EXPECT_FALSE(roVector.write_int(0));
  // Refused writes do not move the position either, so reading could go on from the same place.
  EXPECT_EQ(ro.get_position(), 0u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(data[i], i + 1);
}

}  // namespace
