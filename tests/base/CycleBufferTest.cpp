/*
 * Checks a fixed-size byte ring, first at its edges on one thread and then as a pipe between two
 * threads. The small cases drive the read and write positions to the end of the storage, where
 * equal positions can mean empty or full and a flag has to tell them apart. The threaded case
 * guards each read and write with a mutex, collects the drained chunks in a string and parses
 * length-prefixed records from it through an attached stream buffer.
 */
#include "common/base/QZCycleBuffer.h"
#include "common/base/QZAutoLock.h"
#include "common/base/QZMutex.h"
#include "common/base/QZStreamBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Exposes the positions for the edge cases.
class Ring : public QZCycleBuffer {
 public:
  explicit Ring(int size) : QZCycleBuffer(size) {}
  int read_pos() const { return m_nReadPos; }
  int write_pos() const { return m_nWritePos; }
  // Meant for an empty ring: equal positions without the full flag mean that no data is held.
  void place(int pos) { m_nReadPos = m_nWritePos = pos; }
};

const char kData[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

TEST(QZCycleBuffer, WriteEndingAtTheEndWrapsOnTheNextWrite) {
  Ring r(8);
  EXPECT_EQ(r.write(kData, 8), 8);
  // The position rests at 8, one past the last byte, and is not wrapped yet. full() is therefore
  // still false although length() is already 8, so full() alone does not tell whether a write will
  // fit.
  EXPECT_EQ(r.write_pos(), 8);
  EXPECT_FALSE(r.full());
  EXPECT_EQ(r.length(), 8u);
  // This write stores nothing, but it moves the position to 0, where it meets the read position
  // and sets the full flag.
  EXPECT_EQ(r.write(kData, 1), 0);
  EXPECT_EQ(r.write_pos(), 0);
  EXPECT_TRUE(r.full());
  char out[8];
  EXPECT_EQ(r.read(out, 8), 8);
  EXPECT_EQ(std::string(out, 8), "ABCDEFGH");
  EXPECT_TRUE(r.empty());

  Ring big(8);
  // A request beyond the capacity wraps within the same call: 8 bytes are stored, the last 4 are
  // left to the caller, and the flag is set at once.
  EXPECT_EQ(big.write(kData, 12), 8);
  EXPECT_TRUE(big.full());
}

TEST(QZCycleBuffer, WriteAroundTheEnd) {
  Ring r(8);
  r.place(3);
  // From position 3, five bytes go to 3..7 and three to 0..2, so the write position comes back to
  // 3 and the ring is full.
  EXPECT_EQ(r.write(kData, 8), 8);
  EXPECT_TRUE(r.full());
  char out[8];
  EXPECT_EQ(r.read(out, 8), 8);
  EXPECT_EQ(std::string(out, 8), "ABCDEFGH");

  Ring s(8);
  EXPECT_EQ(s.write(kData, 6), 6);
  char four[4];
  EXPECT_EQ(s.read(four, 4), 4);
  // Two bytes fill 6 and 7 and three go to 0..2. The length is then (8 - 4) + 3 = 7.
  EXPECT_EQ(s.write(kData + 6, 5), 5);
  EXPECT_EQ(s.write_pos(), 3);
  EXPECT_EQ(s.length(), 7u);
  char all[10];
  EXPECT_EQ(s.read(all, 10), 7);
  EXPECT_EQ(std::string(all, 7), "EFGHIJK");
}

TEST(QZCycleBuffer, ReadToTheEndContinuesAtZeroAndSkipAndNulls) {
  Ring r(8);
  r.write(kData, 8);
  r.write(kData, 1);  // wraps the write position, sets full
  char out[8];
  EXPECT_EQ(r.read(out, 8), 8);
  // Unlike a write, a read that reaches the end leaves its position at 0, not at 8.
  EXPECT_EQ(r.read_pos(), 0);

  Ring s(8);
  s.write(kData, 5);
  // A null target consumes nothing, so the five bytes remain.
  EXPECT_EQ(s.read(nullptr, 3), 0);
  EXPECT_EQ(s.length(), 5u);
  EXPECT_EQ(s.write(nullptr, 3), 0);
  EXPECT_EQ(s.write(kData, 0), 0);
  EXPECT_EQ(s.skip(100), 5);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.skip(1), 0);
  s.write(kData, 3);
  s.clear();
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.length(), 0u);
}

// A producer thread fills a 64 KiB ring with length-prefixed records while
// this thread drains it and parses each record in attached mode.
TEST(QZCycleBuffer, ProducerAndConsumerThreadsKeepRecordsByteExact) {
  const int kRecords = 20000;
  QZCycleBuffer ring(65536);
  QZMutex lock;
  std::atomic<bool> done{false};

  // The content depends on the index alone, so the consumer can rebuild the expected record
  // without sharing data. Lengths run from 1 to 3000: record 0 has 1 byte, record 1 has 1 + 7919 %
  // 3000 = 1920.
  auto record_of = [](int i) {
    std::string body(static_cast<size_t>(1 + (i * 7919) % 3000), '\0');
    for (size_t k = 0; k < body.size(); ++k)
      body[k] = static_cast<char>((i + static_cast<int>(k) * 31) & 0xFF);
    return body;
  };

  std::thread producer([&] {
    for (int i = 0; i < kRecords; ++i) {
      const std::string body = record_of(i);
      std::string rec(4, '\0');
      const uint32_t n = static_cast<uint32_t>(body.size());
      std::memcpy(&rec[0], &n, 4);
      rec += body;
      size_t sent = 0;
      // write() may take part of a record, so the rest is offered again. The lock is released
      // between tries, or the consumer could never make room.
      while (sent < rec.size()) {
        int w;
        {
          QZAutoLock guard(&lock);
          w = ring.write(rec.data() + sent, static_cast<int>(rec.size() - sent));
        }
        sent += static_cast<size_t>(w);
        if (w == 0) std::this_thread::yield();
      }
    }
    done = true;
  });

  std::string pending;
  std::vector<char> chunk(4096);
  int parsed = 0;
  bool exact = true;
  while (parsed < kRecords) {
    int r;
    {
      QZAutoLock guard(&lock);
      r = ring.read(chunk.data(), static_cast<int>(chunk.size()));
    }
    if (r == 0) {
      // done is tested before empty(), so the unlocked look at the ring happens after the
      // producer's last write. With less than a length prefix pending, no further record can come,
      // and the loop ends instead of spinning.
      if (done && ring.empty() && pending.size() < 4) break;
      std::this_thread::yield();
      continue;
    }
    pending.append(chunk.data(), static_cast<size_t>(r));
    size_t offset = 0;
    for (;;) {
      if (pending.size() - offset < 4) break;
      uint32_t n;
      std::memcpy(&n, pending.data() + offset, 4);
      // The record is not complete yet; its bytes stay in pending until another chunk arrives.
      if (pending.size() - offset - 4 < n) break;
      // The view reads pending in place, so the string must not change while the view exists.
      QZStreamBuffer* view = QZStreamBuffer::attach(&pending[offset], static_cast<int>(n + 4));
      const uint32_t length = static_cast<uint32_t>(view->readInt());
      std::string body(view->get_data_ptr(), static_cast<size_t>(view->get_data_size()));
      view->skip_data(static_cast<int>(length));
      exact = exact && length == n && body == record_of(parsed) && view->get_data_size() == 0;
      // Detaching first keeps the delete from freeing memory that belongs to the string.
      view->detach();
      delete view;
      ++parsed;
      offset += 4 + n;
    }
    // Parsed records are removed once per chunk, which avoids shifting the string after each
    // record.
    pending.erase(0, offset);
  }
  producer.join();
  EXPECT_TRUE(exact);
  EXPECT_EQ(parsed, kRecords);
  EXPECT_TRUE(pending.empty());
}

}  // namespace
