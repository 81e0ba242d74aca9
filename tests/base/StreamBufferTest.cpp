/*
 * Tests a byte buffer that serves as a message stream, together with the block pool it is recycled
 * through. Writers append at the end and readers consume from the front, with numbers in
 * little-endian order and strings as a 16-bit length, the text and a zero. An owned buffer grows
 * and frees its memory, while an attached one reads foreign memory in place and must not grow or
 * free it. Switching between these modes and returning blocks to the pool depend on call order,
 * which the later tests follow step by step.
 */
#include "common/base/QZQueuedBlocks.h"
#include "common/base/QZStreamBuffer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies the unread bytes without consuming them, so a test can look at the encoding and still
// read it back.
std::vector<unsigned char> bytes_of(const QZStreamBuffer& b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(b.get_data_ptr());
  return std::vector<unsigned char>(p, p + b.get_data_size());
}

// A pooled buffer handed back at the end of the test.
struct Pooled {
  explicit Pooled(int size) : b(QZStreamBuffer::alloc_buffer(size)) {}
  ~Pooled() { b->release(); }
  QZStreamBuffer* b;
};

TEST(QZStreamBuffer, AllocBufferCapacities) {
  // Hold every free block, so that the pool hands out the one given here.
  auto& pool = QZStreamBuffer::m_BuffPool;
  // These blocks are kept aside and given back at the end, because the pool is static and shared
  // with the other tests.
  std::vector<QZStreamBuffer*> held;
  while (QZStreamBuffer* x = pool.get_from_queue()) held.push_back(x);
  QZStreamBuffer* fresh = new QZStreamBuffer;
  pool.release(fresh);

  QZStreamBuffer* a = QZStreamBuffer::alloc_buffer(0);
  ASSERT_EQ(a, fresh);
  // A request for 0 bytes still gets the minimum of 1024.
  EXPECT_EQ(a->get_buffer_size(), 1024);
  a->append("abc", 3);
  a->release();
  a = QZStreamBuffer::alloc_buffer(4000);
  ASSERT_EQ(a, fresh);
  EXPECT_EQ(a->get_buffer_size(), 4000);
  // The capacity grew to the request, and the three bytes from the previous use are gone.
  EXPECT_EQ(a->get_data_size(), 0);
  a->release();
  a = QZStreamBuffer::alloc_buffer(100);
  ASSERT_EQ(a, fresh);
  // A smaller request does not shrink the block: capacity gained once stays with it.
  EXPECT_EQ(a->get_buffer_size(), 4000);
  a->release();

  // The pool never deletes blocks it did not create.
  EXPECT_EQ(pool.get_from_queue(), fresh);
  delete fresh;
  for (QZStreamBuffer* x : held) pool.release(x);
}

TEST(QZQueuedBlocks, ReuseKeepsCapacityAndHandsOutLowestAddress) {
  struct Block {
    int cleared = 0;
    void clear() { ++cleared; }
  };
  QZQueuedBlocks<Block> pool(3);
  EXPECT_EQ(pool.free_count(), 3u);
  Block* a = pool.get();
  Block* b = pool.get();
  Block* c = pool.get();
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  Block* d = pool.get();  // none free: a new one
  EXPECT_EQ(pool.block_count(), 4u);
  pool.release(c);
  pool.release(a);
  pool.release(a);  // twice: kept once
  pool.release(nullptr);
  EXPECT_EQ(pool.free_count(), 2u);
  // With a and c free, the lower address comes first, whatever the order in which they were
  // released.
  EXPECT_EQ(pool.get(), a);
  EXPECT_EQ(pool.get(), c);
  // get() makes a new block when none is free; get_from_queue() returns null instead.
  EXPECT_EQ(pool.get_from_queue(), nullptr);
  (void)d;
}

TEST(QZStreamBuffer, PooledBufferKeepsItsMemory) {
  QZStreamBuffer* a = QZStreamBuffer::alloc_buffer(4000);
  ASSERT_NE(a, nullptr);
  ASSERT_GE(a->get_buffer_size(), 4000);
  a->append("xyz", 3);
  const int capacity = a->get_buffer_size();
  a->release();
  QZStreamBuffer* b = QZStreamBuffer::alloc_buffer(100);
  ASSERT_NE(b, nullptr);
  // Other free blocks may be in the pool, so getting the same one back is not certain, and the
  // capacity is compared only then.
  if (b == a) {
    EXPECT_EQ(b->get_buffer_size(), capacity);
  }
  EXPECT_EQ(b->get_data_size(), 0);
  b->release();
}

TEST(QZStreamBuffer, GrowthIn512ByteSteps) {
  QZStreamBuffer b;
  char data[700] = {0};
  EXPECT_EQ(b.append(data, 10), 10);
  EXPECT_EQ(b.get_buffer_size(), 512);

  QZStreamBuffer c;
  ASSERT_TRUE(c.alloc_memory(1024));
  c.append(data, 500);
  // 500 + 600 = 1100 bytes do not fit into 1024, so the capacity rises to 1536, the next multiple
  // of 512.
  c.append(data, 600);
  EXPECT_EQ(c.get_buffer_size(), 1536);
  c.append(data, 436);  // exactly fills: no growth
  EXPECT_EQ(c.get_buffer_size(), 1536);
  EXPECT_EQ(c.get_data_size(), 1536);
}

TEST(QZStreamBuffer, AppendRefusesNonPositiveAndAttached) {
  QZStreamBuffer b;
  EXPECT_EQ(b.append("abc", 0), 0);
  EXPECT_EQ(b.append("abc", -5), 0);
  // A negative size must not pass as fitting, nor cause an allocation, as the capacity of 0 shows.
  EXPECT_FALSE(b.check_append_able(-5));
  EXPECT_EQ(b.get_buffer_size(), 0);

  char ext[4] = {1, 2, 3, 4};
  QZStreamBuffer* a = QZStreamBuffer::attach(ext, 4);
  EXPECT_EQ(a->append("x", 1), 0);
  EXPECT_FALSE(a->check_append_able(1));
  EXPECT_EQ(a->get_data_size(), 4);
  {
    QZLogCapture capture;
    *a << 5;  // dropped, with a log line
    EXPECT_TRUE(capture.contains("ANDROID_E", "could not be appended"));
  }
  EXPECT_EQ(a->get_data_size(), 4);
  a->detach();
  delete a;
}

TEST(QZStreamBuffer, NumbersRoundTripLittleEndianWithWireWidths) {
  QZStreamBuffer b;
  // The widths are 1, 2, 4, 4, 8 and 4 bytes, and the single byte below makes 24. An unsigned long
  // is cut to its low half, so 0xFFFFFFFF12345678 arrives as 0x12345678 whatever the platform's
  // width.
  b << static_cast<unsigned char>(0xAB) << static_cast<unsigned short>(0x1234) << -2 << 0x89ABCDEFu
    << 0x0102030405060708ULL << 0xFFFFFFFF12345678ul;
  b.writeUnsignedChar(7);
  const std::vector<unsigned char> expect = {
      0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 8,
      7,    6,    5,    4,    3,    2,    1,    0x78, 0x56, 0x34, 0x12,  // unsigned long: 4 bytes
      7};
  EXPECT_EQ(bytes_of(b), expect);

  unsigned char uc = 0;
  unsigned short us = 0;
  int i = 0;
  unsigned u = 0;
  unsigned long long ull = 0;
  b >> uc >> us >> i >> u >> ull;
  EXPECT_EQ(uc, 0xAB);
  EXPECT_EQ(us, 0x1234);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(u, 0x89ABCDEFu);
  EXPECT_EQ(ull, 0x0102030405060708ULL);
  // The unsigned long took four bytes on the wire, so it is read back as an int.
  EXPECT_EQ(static_cast<uint32_t>(b.readInt()), 0x12345678u);
  EXPECT_EQ(b.readUnsignedChar(), 7);
  EXPECT_EQ(b.get_data_size(), 0);
}

TEST(QZStreamBuffer, ShortReadsAndSignedness) {
  QZStreamBuffer b;
  const char two[2] = {0x34, 0x12};
  b.append(two, 2);
  int v = static_cast<int>(0xAAAAAAAA);
  b >> v;
  // Two bytes were there for a four-byte read. They replace the low half, 34 12 giving 0x1234,
  // while the upper half keeps its old AAAA. A short read is thus not reported and can leave a
  // mixed value.
  EXPECT_EQ(static_cast<uint32_t>(v), 0xAAAA1234u);
  EXPECT_EQ(b.get_data_size(), 0);
  b >> v;  // nothing left: unchanged
  EXPECT_EQ(static_cast<uint32_t>(v), 0xAAAA1234u);
  // Unlike the operator, which leaves its target alone, readInt() has no old value to keep and
  // gives 0.
  EXPECT_EQ(b.readInt(), 0);

  const char ff[3] = {'\xFF', '\xFF', '\xFF'};
  b.append(ff, 3);
  // A single byte comes back unsigned, as 0 to 255, but the two-byte read is signed, so FF FF
  // becomes -1.
  EXPECT_EQ(b.readChar(), 255);
  EXPECT_EQ(b.readShort(), -1);

  double d = 0;
  bool flag = false;
  const double pi = 3.25;
  b.append(reinterpret_cast<const char*>(&pi), 8);
  b.append("\x01", 1);
  b >> d >> flag;
  EXPECT_EQ(d, 3.25);
  EXPECT_TRUE(flag);
  b.append("\xE6\x00", 2);  // any non-zero byte is true
  b >> flag;
  EXPECT_TRUE(flag);
  b >> flag;
  EXPECT_FALSE(flag);
}

TEST(QZStreamBuffer, StringRecords) {
  QZStreamBuffer b;
  b.writeString("abc");
  // A record takes 2 length bytes, the text and a closing zero, here 2 + 3 + 1 = 6.
  EXPECT_EQ(bytes_of(b), (std::vector<unsigned char>{3, 0, 'a', 'b', 'c', 0}));
  std::string s;
  b >> s;
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(b.get_data_size(), 0);

  b.writeString("");
  EXPECT_EQ(bytes_of(b), (std::vector<unsigned char>{0, 0, 0}));
  s = "keep";
  b >> s;
  // An empty record is consumed but does not clear the target, so a caller who reuses a string
  // sees the old text.
  EXPECT_EQ(s, "keep");
  EXPECT_EQ(b.get_data_size(), 0);

  // A length beyond the data: two length bytes and one more are consumed.
  const char bad[6] = {50, 0, 'x', 'y', 'z', 'w'};
  b.append(bad, 6);
  b >> s;
  EXPECT_EQ(s, "keep");
  // Three of the six bytes are gone, so after a bad length the stream no longer stands at the
  // start of a record.
  EXPECT_EQ(b.get_data_size(), 3);
}

TEST(QZStreamBuffer, StringReadStopsAtItsLengthWhenNoZeroFollows) {
  // An attached record whose terminator is not 0 and which is followed by
  // more non-zero bytes: the text is the 3 bytes, 4 bytes are consumed.
  char raw[] = {3, 0, 'a', 'b', 'c', 'X', 'Y', 'Z'};
  QZStreamBuffer* a = QZStreamBuffer::attach(raw, sizeof raw);
  std::string s;
  *a >> s;
  EXPECT_EQ(s, "abc");
  // The record takes 2 + 3 + 1 = 6 of the 8 bytes. The byte in the terminator's place is skipped
  // whatever its value.
  EXPECT_EQ(a->get_data_size(), 2);
  EXPECT_EQ(a->get_data_ptr(), raw + 6);
  a->detach();
  delete a;

  // The text ends at a zero inside it.
  QZStreamBuffer b;
  // The length says 4 and all 7 bytes are consumed, though the text itself is cut at the inner
  // zero.
  const char inner[7] = {4, 0, 'a', 0, 'c', 'd', 0};
  b.append(inner, 7);
  b >> s;
  EXPECT_EQ(s, "a");
  EXPECT_EQ(b.get_data_size(), 0);

  // The longest text: 65,535 bytes read back whole.
  QZStreamBuffer big;
  // 65,535 is the largest value that fits the 16-bit length.
  std::string text(65535, 'q');
  ASSERT_TRUE(big.writeString(text.c_str()));
  std::string back;
  big >> back;
  EXPECT_EQ(back, text);
  EXPECT_EQ(big.get_data_size(), 0);
}

TEST(QZStreamBuffer, WriteStringRefusesTextsTooLongForTheRecord) {
  QZLogCapture capture;
  QZStreamBuffer b;
  b << 1;
  std::string text(65536, 'q');
  EXPECT_FALSE(b.writeString(text.c_str()));
  // The text is refused before anything is written: the size is still the 4 bytes of the int, so
  // the stream stays readable.
  EXPECT_EQ(b.get_data_size(), 4);
  EXPECT_TRUE(capture.contains("ANDROID_E", "writeString"));
}

TEST(QZStreamBuffer, SkipAndAttachedReads) {
  char raw[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  QZStreamBuffer* a = QZStreamBuffer::attach(raw, 8);
  EXPECT_EQ(a->readInt(), 1);
  EXPECT_EQ(a->get_data_ptr(), raw + 4);
  // In attached mode a read moves the pointer forward, and the remaining capacity shrinks with it
  // from 8 to 4.
  EXPECT_EQ(a->get_buffer_size(), 4);
  a->skip_data(10);
  EXPECT_EQ(a->get_data_size(), 0);
  EXPECT_EQ(a->get_data_ptr(), raw + 4);                     // does not move
  a->release();                                              // detached, never freeing raw
  QZStreamBuffer* again = QZStreamBuffer::alloc_buffer(16);  // must not touch raw
  ASSERT_NE(again, nullptr);
  again->append("abc", 3);
  again->release();
  EXPECT_EQ(raw[4], 2);

  QZStreamBuffer owned;
  owned.append("abcdef", 6);
  owned.skip_data(2);
  EXPECT_EQ(std::string(owned.get_data_ptr(), 4), "cdef");
  owned.skip_data(0);
  // Zero and negative counts are ignored; a negative one must not bring back skipped bytes.
  owned.skip_data(-3);
  EXPECT_EQ(owned.get_data_size(), 4);
  char out[8];
  EXPECT_EQ(owned.read_data(nullptr, 2), 0);
  // The request is cut to the 4 bytes left, which also shows that the null read above consumed
  // nothing.
  EXPECT_EQ(owned.pop_data(out, 10), 4);
}

TEST(QZStreamBuffer, FreezeAndRestoreAPooledBuffer) {
  Pooled p(64);
  QZStreamBuffer* b = p.b;
  *b << 11 << 22 << 33;
  // The start address and capacity are saved first, because reads in attached mode move both.
  char* saved = b->get_dynamic_data_ptr();
  const int capacity = b->get_buffer_size();
  b->set_status(0);
  EXPECT_EQ(b->readInt(), 11);
  EXPECT_EQ(b->readInt(), 22);
  // Two ints were read, so the pointer stands 8 bytes in, and the bytes before it are still
  // intact.
  EXPECT_EQ(b->get_data_ptr(), saved + 8);
  // The saved start must go back before the buffer owns its memory again, for two reasons:
  // set_stream() works in attached mode alone, and a pointer 8 bytes into the block could not be
  // freed. clear() then drops what was left unread.
  b->set_stream(saved, capacity);
  b->clear();
  b->set_status(1);
  EXPECT_EQ(b->get_data_ptr(), saved);
  *b << 44;
  EXPECT_EQ(b->readInt(), 44);
}

TEST(QZStreamBuffer, SetStreamOnlyInAttachedModeAndLengthIsClamped) {
  QZStreamBuffer b;
  b.append("abcd", 4);
  char other[4];
  b.set_stream(other, 4);
  // An owned buffer ignores set_stream(), which would otherwise lose its own memory.
  EXPECT_NE(b.get_data_ptr(), other);
  b.set_data_length(1 << 20);
  // A length above the capacity is cut to it, and a negative one becomes 0, so the data size stays
  // within the memory.
  EXPECT_EQ(b.get_data_size(), b.get_buffer_size());
  b.set_data_length(-1);
  EXPECT_EQ(b.get_data_size(), 0);
  EXPECT_FALSE(b.alloc_memory(0));
  EXPECT_FALSE(b.realloc_memory(-1));
}

TEST(QZStreamBuffer, AttachedSwitchedToOwnedCopiesBeforeGrowing) {
  char raw[4] = {'a', 'b', 'c', 'd'};
  QZStreamBuffer* a = QZStreamBuffer::attach(raw, 4);
  a->set_status(1);
  // The buffer may now grow, but its memory is still the caller's array, so the 4 bytes move to a
  // new block before the fifth is added.
  EXPECT_EQ(a->append("e", 1), 1);  // copied into memory of its own
  EXPECT_NE(a->get_data_ptr(), raw);
  EXPECT_EQ(std::string(a->get_data_ptr(), 5), "abcde");
  delete a;  // frees its own copy only
}

}  // namespace
